#pragma once
// How many office helper processes a job runs side by side.
namespace quillet {

// QUILLET_OFFICE_JOBS (a whole number from 1 to 16) when it is set. Otherwise
// one helper for every two cores and every 700 MiB of available memory (a
// LibreOffice process with a document takes a few hundred), at least one and
// at most four. Never more than `documents`, and at least one.
int OfficeHelperCount(int documents);

}  // namespace quillet

#pragma once
// How much memory an office helper may hold, and how much it holds.
//
// A document can make LibreOffice grow without end (a table of a million
// cells took one helper to 6 GB); a helper whose resident memory passes its
// limit is stopped and its document fails, so that a job cannot take the
// machine's memory from everything else.
#include <sys/types.h>

#include <cstdint>

namespace quillet {

// The limit of one of `sideBySide` helpers of a job: 2 GiB, or
// QUILLET_OFFICE_MEMORY_MB (a whole number of MiB, at least 1) when set; in
// either case never more than the available memory divided by the helpers.
std::uint64_t OfficeHelperMemoryLimit(int sideBySide);

// The memory that can be had without swapping (MemAvailable), in bytes; 0
// when unknown.
std::uint64_t AvailableMemory();

// The resident memory of process `pid` and every process it started, in
// bytes (pages shared between them count for each).
std::uint64_t ResidentMemoryWithChildren(pid_t pid);

}  // namespace quillet

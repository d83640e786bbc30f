#pragma once
// Writes PDF values as compact PDF syntax: strings in hexadecimal form, names
// and keys with the bytes they were read with, single spaces as separators,
// and numbers without exponent or locale.
#include <string>

#include "pdf/reader/pdf_object.h"

namespace quillet {

// Appends the PDF text of `value` to `out` (never clears it). A value of an
// unknown kind appends nothing.
void SerializeValue(std::string& out, const PdfObject& value);

// The merger's numbers: integral values of magnitude below 1e15 as integers,
// everything else in the shortest fixed notation that reads back as the same
// double, so that a copied value keeps its exact value. Values that are not
// finite are written as 0.
void SerializeNumber(std::string& out, double value);

}  // namespace quillet

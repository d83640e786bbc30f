#pragma once
// The encryption of a merged file that carries restricted inputs. The
// output's objects are written in the clear while the inputs are combined
// (whether the result is restricted is known only once every input is in);
// when it is, each written object is read back, its strings and stream data
// encrypted, and written again, and the objects written around them (catalog,
// page tree, outline, document-wide features) are encrypted as they are
// built. A merge of unrestricted inputs never comes here.
#include <string>

#include "pdf/crypt/output_encryption.h"
#include "pdf/merge/output_objects.h"
#include "pdf/reader/pdf_object.h"

namespace quillet {

// Encrypts every string of `value`, at any depth, and a stream's data, whose
// /Length then gives the encrypted size. False when encryption failed.
bool EncryptObjectValue(PdfObject& value, const OutputEncryption& encryption);

// Rewrites the objects written so far, encrypted, under the same numbers;
// false (and `objects` as it was) when an object cannot be read back or
// encrypted.
bool EncryptOutputObjects(OutputObjects& objects, const OutputEncryption& encryption);

// The /Encrypt dictionary to write (never encrypted itself).
PdfObject EncryptDictionary(const EncryptValues& values);

// The trailer entries that go with it: /Encrypt (object `number`) and /ID.
std::string EncryptTrailerEntries(std::int32_t number, const OutputEncryption& encryption);

}  // namespace quillet

#pragma once
// A signature dictionary's /Contents holds the signature over the file's
// bytes as written, so writers leave it in the clear in an encrypted file:
// it is neither decrypted when read nor encrypted when written.
#include "pdf/reader/pdf_object.h"

namespace quillet {

inline bool KeepsContentsInClear(const PdfObject& dictionary) {
    const PdfObject* type = FindEntry(dictionary, "Type");
    // Only /Sig: document time stamps are encrypted like any string, as qpdf
    // and other readers take them.
    return type && type->kind == PdfObjectKind::Name && type->text == "Sig";
}

}  // namespace quillet

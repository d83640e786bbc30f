#pragma once
// What the user reads when an encrypted input is skipped: the reader's
// "加密PDF不支持" followed by the reason in brackets.
#include <string>

#include "pdf/crypt/crypt_types.h"

namespace quillet {

// The text for a file the security handler did not open (status not Ok).
// A malformed /Encrypt dictionary keeps the plain text.
std::u16string EncryptedFileRefusal(CryptStatus status);

// The text for a file that opened but forbids assembling its pages.
std::u16string AssemblyForbiddenRefusal();

}  // namespace quillet

#pragma once
// What each cryptographic library does beneath crypto.h: nettle in
// nettle_crypto.cpp, CNG in cng_crypto.cpp. crypto_common.cpp checks the
// sizes before it calls these, so they see only arguments that fit: a digest
// buffer of the algorithm's size, an RC4 key of 1 to 256 bytes, AES keys of 16
// or 32 bytes, a one-block IV, and inputs that are not empty, as long as
// their outputs and (for AES) a whole number of blocks.
#include "platform/crypto/crypto.h"

namespace quillet::crypto::backend {

[[nodiscard]] bool DigestPieces(HashAlgorithm algorithm, std::span<const ConstBytes> pieces, MutableBytes out);
[[nodiscard]] bool Rc4Crypt(ConstBytes key, ConstBytes in, MutableBytes out);
[[nodiscard]] bool AesCbcBlocks(ConstBytes key, ConstBytes iv, ConstBytes in, MutableBytes out, bool encrypt);
[[nodiscard]] bool AesEcbBlocks(ConstBytes key, ConstBytes in, MutableBytes out, bool encrypt);

}  // namespace quillet::crypto::backend

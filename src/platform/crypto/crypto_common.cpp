// The parts of crypto.h that are the same whichever library does the work:
// digest sizes, the checks of key, IV and buffer sizes, and the wipe of a
// string. The work itself is the backend's (crypto_backend.h).
#include <string>

#include "platform/crypto/crypto.h"
#include "platform/crypto/crypto_backend.h"

namespace quillet::crypto {
namespace {

bool IsAesKey(ConstBytes key) { return key.size() == 16 || key.size() == 32; }

// Equal sizes and a multiple of 16: 32 bytes pass, 20 do not. Empty buffers pass as well, so the
// callers deal with them next.
bool WholeBlocks(ConstBytes in, MutableBytes out) {
    return in.size() == out.size() && in.size() % kAesBlockSize == 0;
}

bool AesCbc(ConstBytes key, ConstBytes iv, ConstBytes in, MutableBytes out, bool encrypt) {
    if (!IsAesKey(key) || iv.size() != kAesBlockSize || !WholeBlocks(in, out)) return false;
    // Zero blocks succeed without reaching the backend, which is promised input that is not empty.
    // The sizes are checked first, so a bad key or IV fails even here.
    if (in.empty()) return true;
    return backend::AesCbcBlocks(key, iv, in, out, encrypt);
}

bool AesEcb(ConstBytes key, ConstBytes in, MutableBytes out, bool encrypt) {
    if (!IsAesKey(key) || !WholeBlocks(in, out)) return false;
    if (in.empty()) return true;
    return backend::AesEcbBlocks(key, in, out, encrypt);
}

}  // namespace

std::size_t DigestSize(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Md5: return 16;
        case HashAlgorithm::Sha256: return 32;
        case HashAlgorithm::Sha384: return 48;
        case HashAlgorithm::Sha512: return 64;
    }
    // Reached only by a value outside the enumeration, since the switch returns for every
    // enumerator.
    return 0;
}

bool Digest(HashAlgorithm algorithm, std::span<const ConstBytes> pieces, MutableBytes out) {
    // The output must fit exactly: SHA-256 into 20 or 64 bytes fails before anything is hashed.
    // Empty pieces are passed on, because an empty message has a digest too.
    if (out.size() != DigestSize(algorithm)) return false;
    return backend::DigestPieces(algorithm, pieces, out);
}

bool Rc4(ConstBytes key, ConstBytes in, MutableBytes out) {
    if (key.empty() || key.size() > 256 || in.size() != out.size()) return false;
    if (in.empty()) return true;
    return backend::Rc4Crypt(key, in, out);
}

bool AesCbcEncrypt(ConstBytes key, ConstBytes iv, ConstBytes in, MutableBytes out) {
    return AesCbc(key, iv, in, out, true);
}
bool AesCbcDecrypt(ConstBytes key, ConstBytes iv, ConstBytes in, MutableBytes out) {
    return AesCbc(key, iv, in, out, false);
}
bool AesEcbEncrypt(ConstBytes key, ConstBytes in, MutableBytes out) {
    return AesEcb(key, in, out, true);
}
bool AesEcbDecrypt(ConstBytes key, ConstBytes in, MutableBytes out) {
    return AesEcb(key, in, out, false);
}

void SecureWipe(std::string& text) {
    // Growing to the present capacity does not reallocate, so the wipe covers the very buffer that
    // held the text, including bytes beyond a size that was shortened earlier.
    text.resize(text.capacity());
    SecureWipe(text.data(), text.size());
    text.clear();
}

}  // namespace quillet::crypto

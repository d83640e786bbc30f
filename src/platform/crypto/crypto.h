#pragma once
// The few cryptographic primitives the PDF security handler needs: MD5 and
// SHA-2 digests, RC4, AES in CBC and ECB mode without padding, random bytes
// from the operating system and a wipe that the compiler cannot drop.
//
// Nothing here names a library type, so the Linux build (nettle) and a
// Windows build (CNG) implement the same functions. Buffers are plain byte
// spans that the caller owns and sizes; an output may be the very buffer of
// the input (never a partial overlap). A call that returns false has written
// nothing useful: a size or key length that does not fit, or a failure of
// the underlying library.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quillet::crypto {

using ConstBytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

inline ConstBytes AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline MutableBytes AsWritableBytes(std::string& text) {
    return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

enum class HashAlgorithm { Md5, Sha256, Sha384, Sha512 };

inline constexpr std::size_t kMaxDigestSize = 64;
std::size_t DigestSize(HashAlgorithm algorithm);

// The digest of the pieces taken one after the other, as if concatenated.
// `out` must be exactly DigestSize(algorithm) bytes.
[[nodiscard]] bool Digest(HashAlgorithm algorithm, std::span<const ConstBytes> pieces,
                          MutableBytes out);
[[nodiscard]] inline bool Digest(HashAlgorithm algorithm,
                                 std::initializer_list<ConstBytes> pieces, MutableBytes out) {
    return Digest(algorithm, std::span<const ConstBytes>(pieces.begin(), pieces.size()), out);
}

// RC4 with a key of 1 to 256 bytes; `out` is as long as `in`.
[[nodiscard]] bool Rc4(ConstBytes key, ConstBytes in, MutableBytes out);

inline constexpr std::size_t kAesBlockSize = 16;

// AES-128 or AES-256 (by the key's length, 16 or 32 bytes) over a whole
// number of blocks, without padding. `iv` is one block; `out` is as long as
// `in`.
[[nodiscard]] bool AesCbcEncrypt(ConstBytes key, ConstBytes iv, ConstBytes in, MutableBytes out);
[[nodiscard]] bool AesCbcDecrypt(ConstBytes key, ConstBytes iv, ConstBytes in, MutableBytes out);
[[nodiscard]] bool AesEcbEncrypt(ConstBytes key, ConstBytes in, MutableBytes out);
[[nodiscard]] bool AesEcbDecrypt(ConstBytes key, ConstBytes in, MutableBytes out);

// Fills `out` from the operating system's cryptographic random source.
[[nodiscard]] bool FillSecureRandom(MutableBytes out);

// Overwrites with zeros in a way the optimiser keeps, for key material.
void SecureWipe(void* data, std::size_t size);
inline void SecureWipe(MutableBytes bytes) { SecureWipe(bytes.data(), bytes.size()); }
void SecureWipe(std::string& text);  // the whole capacity, then clears it

}  // namespace quillet::crypto

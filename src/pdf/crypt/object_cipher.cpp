/*
 * Encrypts and decrypts the bytes of single strings and streams. DecryptObjectData settles the
 * methods that need no key, gets the key from ObjectKey, then runs RC4 itself or hands AES data to
 * DecryptAesCbc. EncryptAesCbc writes the layout DecryptAesCbc reads: a 16-byte IV, then the
 * padded ciphertext. Failures come back as a status with no bytes.
 */
#include "pdf/crypt/object_cipher.h"

#include <algorithm>
#include <cstring>

namespace quillet {
namespace {

using crypto::AsBytes;
using crypto::ConstBytes;
using crypto::kAesBlockSize;
using crypto::SecretBytes;

CryptData Failure(CryptStatus status) { return CryptData{status, {}}; }

}  // namespace

SecretBytes ObjectKey(const SecretBytes& fileKey, CryptMethod method, std::int32_t objectNumber,
                      std::int32_t generation) {
    // AESV3 uses the file key for every object, so the object number and generation play no part.
    if (method == CryptMethod::AesV3) return fileKey.Clone();
    if ((method != CryptMethod::Rc4 && method != CryptMethod::AesV2) || fileKey.empty()) return {};
    const std::uint32_t number = static_cast<std::uint32_t>(objectNumber);
    const std::uint32_t gen = static_cast<std::uint32_t>(generation);
    // Three low bytes of the object number, then two of the generation: object 258, generation 0
    // gives 02 01 00 00 00. The four letters after them are hashed for AES only, hence the 9 or 5
    // below.
    const std::uint8_t suffix[9] = {
        static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
        static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(gen),
        static_cast<std::uint8_t>(gen >> 8), 's', 'A', 'l', 'T'};
    const bool aes = method == CryptMethod::AesV2;
    SecretBytes digest(16);
    if (!crypto::Digest(crypto::HashAlgorithm::Md5,
                        {fileKey.bytes(), ConstBytes(suffix, aes ? 9 : 5)}, digest.writable())) {
        return {};
    }
    // An RC4 key is five bytes longer than the file key, up to the digest's 16: 5 bytes give 10,
    // while 16 stay 16.
    return digest.First(aes ? 16 : std::min<std::size_t>(fileKey.size() + 5, 16));
}

CryptData DecryptObjectData(const SecretBytes& fileKey, CryptMethod method,
                            std::int32_t objectNumber, std::int32_t generation,
                            std::string_view data) {
    // Identity returns before any key is made, so it works with an empty file key too.
    switch (method) {
        case CryptMethod::Identity: return CryptData{CryptStatus::Ok, std::string(data)};
        case CryptMethod::Unsupported: return Failure(CryptStatus::UnsupportedMethod);
        case CryptMethod::Rc4:
        case CryptMethod::AesV2:
        case CryptMethod::AesV3: break;
    }
    SecretBytes key = ObjectKey(fileKey, method, objectNumber, generation);
    if (key.empty()) return Failure(CryptStatus::CryptoFailed);
    if (method != CryptMethod::Rc4) return DecryptAesCbc(key.bytes(), data);
    CryptData result{CryptStatus::Ok, std::string(data.size(), '\0')};
    if (!crypto::Rc4(key.bytes(), AsBytes(data), crypto::AsWritableBytes(result.bytes))) {
        return Failure(CryptStatus::CryptoFailed);
    }
    return result;
}

CryptData EncryptAesCbc(ConstBytes key, ConstBytes iv, std::string_view plain) {
    if (iv.size() != kAesBlockSize) return Failure(CryptStatus::CryptoFailed);
    // Padding is added even when the text fills its last block, so that it can always be removed:
    // 20 bytes get 12 more, 16 get a whole block of 16.
    const std::size_t pad = kAesBlockSize - plain.size() % kAesBlockSize;  // 1 to 16
    CryptData result{CryptStatus::Ok, std::string()};
    result.bytes.resize(kAesBlockSize + plain.size() + pad);
    auto out = crypto::AsWritableBytes(result.bytes);
    std::copy(iv.begin(), iv.end(), out.begin());
    std::memcpy(out.data() + kAesBlockSize, plain.data(), plain.size());
    std::memset(out.data() + kAesBlockSize + plain.size(), static_cast<int>(pad), pad);
    auto body = out.subspan(kAesBlockSize);
    // Encrypts in place behind the IV, which stays readable at the front for decryption.
    if (!crypto::AesCbcEncrypt(key, iv, body, body)) return Failure(CryptStatus::CryptoFailed);
    return result;
}

CryptData DecryptAesCbc(ConstBytes key, std::string_view data) {
    // Some writers leave empty strings as they are.
    if (data.empty()) return CryptData{CryptStatus::Ok, {}};
    if (data.size() < kAesBlockSize || data.size() % kAesBlockSize != 0) {
        return Failure(CryptStatus::Malformed);
    }
    // An IV alone is an empty string, written without the padding block.
    if (data.size() == kAesBlockSize) return CryptData{CryptStatus::Ok, {}};
    ConstBytes bytes = AsBytes(data);
    // The returns above leave at least one whole block after the IV, so plain.back() and the
    // padding loop stay within the buffer.
    CryptData result{CryptStatus::Ok, std::string(data.size() - kAesBlockSize, '\0')};
    auto plain = crypto::AsWritableBytes(result.bytes);
    if (!crypto::AesCbcDecrypt(key, bytes.first(kAesBlockSize), bytes.subspan(kAesBlockSize),
                               plain)) {
        return Failure(CryptStatus::CryptoFailed);
    }
    const std::uint8_t pad = plain.back();
    bool padded = pad >= 1 && pad <= kAesBlockSize;
    // Each of the last pad bytes must hold the value pad: a final 4 needs four 4s. A mismatch is
    // reported as Malformed, not returned as text.
    for (std::size_t i = 0; padded && i < pad; ++i) padded = plain[plain.size() - 1 - i] == pad;
    if (!padded) return Failure(CryptStatus::Malformed);
    // A single block made up of sixteen 16s shrinks to an empty string.
    result.bytes.resize(result.bytes.size() - pad);
    return result;
}

}  // namespace quillet

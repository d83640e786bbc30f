// The primitives of crypto.h on nettle. Every context holding key schedules
// or hash state is wiped before it goes out of scope.
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

#include <cstring>

#include "platform/crypto/crypto.h"

namespace quillet::crypto {
namespace {

// Wipes a stack object when the scope ends, however it is left.
template <typename T>
struct WipedOnExit {
    T value{};
    ~WipedOnExit() { SecureWipe(&value, sizeof value); }
};

template <typename Context, typename Init, typename Update, typename Final>
bool RunDigest(Init init, Update update, Final final, std::span<const ConstBytes> pieces,
               MutableBytes out) {
    WipedOnExit<Context> context;
    init(&context.value);
    for (ConstBytes piece : pieces) update(&context.value, piece.size(), piece.data());
    final(&context.value, out.size(), out.data());
    return true;
}

bool IsAesKey(ConstBytes key) {
    return key.size() == AES128_KEY_SIZE || key.size() == AES256_KEY_SIZE;
}

bool WholeBlocks(ConstBytes in, MutableBytes out) {
    return in.size() == out.size() && in.size() % kAesBlockSize == 0;
}

// Block functions of the exact type nettle's CBC helper calls, so no
// function is ever called through a pointer of another type.
void Aes128Encrypt(const void* context, size_t length, uint8_t* dst, const uint8_t* src) {
    aes128_encrypt(static_cast<const aes128_ctx*>(context), length, dst, src);
}
void Aes128Decrypt(const void* context, size_t length, uint8_t* dst, const uint8_t* src) {
    aes128_decrypt(static_cast<const aes128_ctx*>(context), length, dst, src);
}
void Aes256Encrypt(const void* context, size_t length, uint8_t* dst, const uint8_t* src) {
    aes256_encrypt(static_cast<const aes256_ctx*>(context), length, dst, src);
}
void Aes256Decrypt(const void* context, size_t length, uint8_t* dst, const uint8_t* src) {
    aes256_decrypt(static_cast<const aes256_ctx*>(context), length, dst, src);
}

// Runs `body` with a block function and its context, set up for the key's
// size and the direction.
template <typename Body>
bool WithAes(ConstBytes key, bool encrypt, Body body) {
    if (key.size() == AES128_KEY_SIZE) {
        WipedOnExit<aes128_ctx> context;
        if (encrypt) {
            aes128_set_encrypt_key(&context.value, key.data());
            body(&context.value, &Aes128Encrypt);
        } else {
            aes128_set_decrypt_key(&context.value, key.data());
            body(&context.value, &Aes128Decrypt);
        }
    } else {
        WipedOnExit<aes256_ctx> context;
        if (encrypt) {
            aes256_set_encrypt_key(&context.value, key.data());
            body(&context.value, &Aes256Encrypt);
        } else {
            aes256_set_decrypt_key(&context.value, key.data());
            body(&context.value, &Aes256Decrypt);
        }
    }
    return true;
}

bool AesCbc(ConstBytes key, ConstBytes iv, ConstBytes in, MutableBytes out, bool encrypt) {
    if (!IsAesKey(key) || iv.size() != kAesBlockSize || !WholeBlocks(in, out)) return false;
    if (in.empty()) return true;
    WipedOnExit<std::uint8_t[kAesBlockSize]> chain;  // nettle advances the IV in place
    std::memcpy(chain.value, iv.data(), kAesBlockSize);
    return WithAes(key, encrypt, [&](const void* context, nettle_cipher_func* f) {
        if (encrypt) {
            cbc_encrypt(context, f, kAesBlockSize, chain.value, in.size(), out.data(), in.data());
        } else {
            cbc_decrypt(context, f, kAesBlockSize, chain.value, in.size(), out.data(), in.data());
        }
    });
}

bool AesEcb(ConstBytes key, ConstBytes in, MutableBytes out, bool encrypt) {
    if (!IsAesKey(key) || !WholeBlocks(in, out)) return false;
    if (in.empty()) return true;
    return WithAes(key, encrypt, [&](const void* context, nettle_cipher_func* f) {
        f(context, in.size(), out.data(), in.data());
    });
}

}  // namespace

std::size_t DigestSize(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Md5: return MD5_DIGEST_SIZE;
        case HashAlgorithm::Sha256: return SHA256_DIGEST_SIZE;
        case HashAlgorithm::Sha384: return SHA384_DIGEST_SIZE;
        case HashAlgorithm::Sha512: return SHA512_DIGEST_SIZE;
    }
    return 0;
}

bool Digest(HashAlgorithm algorithm, std::span<const ConstBytes> pieces, MutableBytes out) {
    if (out.size() != DigestSize(algorithm)) return false;
    switch (algorithm) {
        case HashAlgorithm::Md5:
            return RunDigest<md5_ctx>(md5_init, md5_update, md5_digest, pieces, out);
        case HashAlgorithm::Sha256:
            return RunDigest<sha256_ctx>(sha256_init, sha256_update, sha256_digest, pieces, out);
        case HashAlgorithm::Sha384:
            return RunDigest<sha384_ctx>(sha384_init, sha384_update, sha384_digest, pieces, out);
        case HashAlgorithm::Sha512:
            return RunDigest<sha512_ctx>(sha512_init, sha512_update, sha512_digest, pieces, out);
    }
    return false;
}

bool Rc4(ConstBytes key, ConstBytes in, MutableBytes out) {
    if (key.size() < ARCFOUR_MIN_KEY_SIZE || key.size() > ARCFOUR_MAX_KEY_SIZE) return false;
    if (in.size() != out.size()) return false;
    WipedOnExit<arcfour_ctx> context;
    arcfour_set_key(&context.value, key.size(), key.data());
    if (!in.empty()) arcfour_crypt(&context.value, in.size(), out.data(), in.data());
    return true;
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

}  // namespace quillet::crypto

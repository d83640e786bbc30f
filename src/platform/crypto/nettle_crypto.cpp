// The work beneath crypto.h on nettle (crypto_backend.h). Every context
// holding key schedules or hash state is wiped before it goes out of scope.
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

#include <cstring>

#include "platform/crypto/crypto_backend.h"

namespace quillet::crypto::backend {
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

}  // namespace

// nettle's sizes are the ones crypto_common.cpp states.
static_assert(MD5_DIGEST_SIZE == 16 && SHA256_DIGEST_SIZE == 32 && SHA384_DIGEST_SIZE == 48 &&
              SHA512_DIGEST_SIZE == 64 && AES128_KEY_SIZE == 16 && AES256_KEY_SIZE == 32 &&
              ARCFOUR_MIN_KEY_SIZE == 1 && ARCFOUR_MAX_KEY_SIZE == 256);

bool DigestPieces(HashAlgorithm algorithm, std::span<const ConstBytes> pieces, MutableBytes out) {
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

bool Rc4Crypt(ConstBytes key, ConstBytes in, MutableBytes out) {
    WipedOnExit<arcfour_ctx> context;
    arcfour_set_key(&context.value, key.size(), key.data());
    arcfour_crypt(&context.value, in.size(), out.data(), in.data());
    return true;
}

bool AesCbcBlocks(ConstBytes key, ConstBytes iv, ConstBytes in, MutableBytes out, bool encrypt) {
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

bool AesEcbBlocks(ConstBytes key, ConstBytes in, MutableBytes out, bool encrypt) {
    return WithAes(key, encrypt, [&](const void* context, nettle_cipher_func* f) {
        f(context, in.size(), out.data(), in.data());
    });
}

}  // namespace quillet::crypto::backend

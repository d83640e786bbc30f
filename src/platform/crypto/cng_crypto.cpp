// The work beneath crypto.h on Windows CNG (bcrypt; crypto_backend.h).
// Algorithm providers are opened once per process and kept; hash objects and
// key objects live in buffers of ours, which are wiped before they are freed.
//
// RC4: CNG's provider where the system has it; where it has none (Wine has
// none) or the key is longer than it takes, advapi32's own RC4 routine,
// which every Windows has as well.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/crypto/crypto_backend.h"

namespace quillet::crypto::backend {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

// An algorithm provider, opened on first use and kept for the process.
class Provider {
public:
    Provider(const wchar_t* algorithm, const wchar_t* chainingMode = nullptr)
        : algorithm_(algorithm), chainingMode_(chainingMode) {}
    BCRYPT_ALG_HANDLE Get() {
        std::call_once(once_, [this] {
            BCRYPT_ALG_HANDLE handle = nullptr;
            if (!Succeeded(::BCryptOpenAlgorithmProvider(&handle, algorithm_, nullptr, 0))) return;
            if (chainingMode_ &&
                !Succeeded(::BCryptSetProperty(handle, BCRYPT_CHAINING_MODE,
                                               reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(chainingMode_)),
                                               static_cast<ULONG>((std::wcslen(chainingMode_) + 1) * sizeof(wchar_t)),
                                               0))) {
                ::BCryptCloseAlgorithmProvider(handle, 0);
                return;
            }
            handle_ = handle;
        });
        return handle_;
    }

private:
    const wchar_t* algorithm_;
    const wchar_t* chainingMode_;
    std::once_flag once_;
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

Provider& HashProvider(HashAlgorithm algorithm) {
    static Provider md5(BCRYPT_MD5_ALGORITHM), sha256(BCRYPT_SHA256_ALGORITHM), sha384(BCRYPT_SHA384_ALGORITHM),
        sha512(BCRYPT_SHA512_ALGORITHM);
    switch (algorithm) {
        case HashAlgorithm::Md5: return md5;
        case HashAlgorithm::Sha256: return sha256;
        case HashAlgorithm::Sha384: return sha384;
        case HashAlgorithm::Sha512: return sha512;
    }
    return md5;
}

Provider& AesProvider(bool cbc) {
    static Provider aesCbc(BCRYPT_AES_ALGORITHM, BCRYPT_CHAIN_MODE_CBC), aesEcb(BCRYPT_AES_ALGORITHM, BCRYPT_CHAIN_MODE_ECB);
    return cbc ? aesCbc : aesEcb;
}

Provider& Rc4Provider() {
    static Provider rc4(BCRYPT_RC4_ALGORITHM);
    return rc4;
}

// The size of the object buffer a provider asks for (hash or key state).
bool ObjectLength(BCRYPT_ALG_HANDLE provider, ULONG& length) {
    ULONG written = 0;
    return Succeeded(::BCryptGetProperty(provider, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&length),
                                         sizeof length, &written, 0));
}

// Memory for CNG's own state, wiped when it is given back.
struct WipedBuffer {
    std::vector<UCHAR> bytes;
    explicit WipedBuffer(std::size_t size) : bytes(size) {}
    ~WipedBuffer() { SecureWipe(bytes.data(), bytes.size()); }
};

// Runs `body` with a key object for `key` (destroyed afterwards).
template <typename Body>
bool WithKey(BCRYPT_ALG_HANDLE provider, ConstBytes key, Body body) {
    ULONG objectLength = 0;
    if (!provider || !ObjectLength(provider, objectLength)) return false;
    WipedBuffer object(objectLength);
    BCRYPT_KEY_HANDLE handle = nullptr;
    if (!Succeeded(::BCryptGenerateSymmetricKey(provider, &handle, object.bytes.data(), objectLength,
                                                const_cast<PUCHAR>(key.data()), static_cast<ULONG>(key.size()), 0)))
        return false;
    bool ok = body(handle);
    ::BCryptDestroyKey(handle);
    return ok;
}

bool RunCipher(BCRYPT_KEY_HANDLE key, bool encrypt, ConstBytes in, MutableBytes out, PUCHAR iv, ULONG ivLength) {
    // CNG takes the input as writable; when the output is the input itself it
    // works in place.
    PUCHAR input = const_cast<PUCHAR>(in.data());
    ULONG done = 0;
    NTSTATUS status = encrypt ? ::BCryptEncrypt(key, input, static_cast<ULONG>(in.size()), nullptr, iv, ivLength,
                                                out.data(), static_cast<ULONG>(out.size()), &done, 0)
                              : ::BCryptDecrypt(key, input, static_cast<ULONG>(in.size()), nullptr, iv, ivLength,
                                                out.data(), static_cast<ULONG>(out.size()), &done, 0);
    return Succeeded(status) && done == out.size();
}

// advapi32's RC4 (exported as SystemFunction032): encrypts `data` in place.
struct Rc4Buffer {
    DWORD length;
    DWORD maximumLength;
    UCHAR* buffer;
};
using SystemRc4 = LONG(WINAPI*)(Rc4Buffer* data, const Rc4Buffer* key);

SystemRc4 SystemRc4Routine() {
    static const SystemRc4 routine = [] {
        HMODULE advapi = ::LoadLibraryExW(L"advapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return advapi ? reinterpret_cast<SystemRc4>(
                            reinterpret_cast<void*>(::GetProcAddress(advapi, "SystemFunction032")))
                      : nullptr;
    }();
    return routine;
}

}  // namespace

bool DigestPieces(HashAlgorithm algorithm, std::span<const ConstBytes> pieces, MutableBytes out) {
    BCRYPT_ALG_HANDLE provider = HashProvider(algorithm).Get();
    ULONG objectLength = 0;
    if (!provider || !ObjectLength(provider, objectLength)) return false;
    WipedBuffer object(objectLength);
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!Succeeded(::BCryptCreateHash(provider, &hash, object.bytes.data(), objectLength, nullptr, 0, 0)))
        return false;
    bool ok = true;
    for (ConstBytes piece : pieces) {
        // One call takes at most 4 GiB; longer pieces go in parts.
        for (std::size_t at = 0; ok && at < piece.size();) {
            ULONG length = static_cast<ULONG>(std::min<std::size_t>(piece.size() - at, ULONG{1} << 30));
            ok = Succeeded(::BCryptHashData(hash, const_cast<PUCHAR>(piece.data() + at), length, 0));
            at += length;
        }
    }
    ok = ok && Succeeded(::BCryptFinishHash(hash, out.data(), static_cast<ULONG>(out.size()), 0));
    ::BCryptDestroyHash(hash);
    return ok;
}

bool Rc4Crypt(ConstBytes key, ConstBytes in, MutableBytes out) {
    // CNG takes keys of up to 64 bytes; longer ones go to the system routine.
    if (BCRYPT_ALG_HANDLE provider = Rc4Provider().Get();
        provider && WithKey(provider, key, [&](BCRYPT_KEY_HANDLE handle) {
            return RunCipher(handle, true, in, out, nullptr, 0);
        }))
        return true;
    SystemRc4 routine = SystemRc4Routine();
    if (!routine || in.size() > MAXDWORD) return false;
    if (out.data() != in.data()) std::memcpy(out.data(), in.data(), in.size());
    Rc4Buffer data{static_cast<DWORD>(out.size()), static_cast<DWORD>(out.size()), out.data()};
    Rc4Buffer keyBuffer{static_cast<DWORD>(key.size()), static_cast<DWORD>(key.size()), const_cast<UCHAR*>(key.data())};
    return routine(&data, &keyBuffer) == 0;
}

bool AesCbcBlocks(ConstBytes key, ConstBytes iv, ConstBytes in, MutableBytes out, bool encrypt) {
    UCHAR chain[kAesBlockSize];  // CNG advances the IV in place
    std::memcpy(chain, iv.data(), kAesBlockSize);
    bool ok = WithKey(AesProvider(true).Get(), key, [&](BCRYPT_KEY_HANDLE handle) {
        return RunCipher(handle, encrypt, in, out, chain, sizeof chain);
    });
    SecureWipe(chain, sizeof chain);
    return ok;
}

bool AesEcbBlocks(ConstBytes key, ConstBytes in, MutableBytes out, bool encrypt) {
    return WithKey(AesProvider(false).Get(), key, [&](BCRYPT_KEY_HANDLE handle) {
        return RunCipher(handle, encrypt, in, out, nullptr, 0);
    });
}

}  // namespace quillet::crypto::backend

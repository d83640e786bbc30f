// Random bytes and wiping from Windows: CNG's system random number generator
// and SecureZeroMemory, which the compiler never drops.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "platform/crypto/crypto.h"

namespace quillet::crypto {

bool FillSecureRandom(MutableBytes out) {
    for (std::size_t done = 0; done < out.size();) {
        ULONG length = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, ULONG{1} << 30));
        if (::BCryptGenRandom(nullptr, out.data() + done, length, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) {
            SecureWipe(out);
            return false;
        }
        done += length;
    }
    return true;
}

void SecureWipe(void* data, std::size_t size) {
    if (data != nullptr && size != 0) ::SecureZeroMemory(data, size);
}

}  // namespace quillet::crypto

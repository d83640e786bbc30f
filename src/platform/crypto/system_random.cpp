// Random bytes and wiping from the C library of a POSIX system.
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "platform/crypto/crypto.h"

namespace quillet::crypto {

bool FillSecureRandom(MutableBytes out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom blocks only until the kernel's pool is first seeded.
        ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            SecureWipe(out);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SecureWipe(void* data, std::size_t size) {
    if (data != nullptr && size != 0) ::explicit_bzero(data, size);
}

}  // namespace quillet::crypto

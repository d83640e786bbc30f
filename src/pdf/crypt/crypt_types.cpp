/*
 * Maps each CryptMethod to a fixed name for diagnostics; a value outside the enumerators leaves
 * the switch and also reads "unsupported".
 */
#include "pdf/crypt/crypt_types.h"

namespace quillet {

std::string_view CryptMethodName(CryptMethod method) {
    switch (method) {
        case CryptMethod::Identity: return "Identity";
        case CryptMethod::Rc4: return "RC4";
        case CryptMethod::AesV2: return "AESV2";
        case CryptMethod::AesV3: return "AESV3";
        case CryptMethod::Unsupported: return "unsupported";
    }
    return "unsupported";
}

}  // namespace quillet

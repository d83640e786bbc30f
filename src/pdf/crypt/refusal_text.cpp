/*
 * Builds both refusals from one shared opening, so they begin with the same words and differ only
 * in the bracketed reason.
 */
#include "pdf/crypt/refusal_text.h"

namespace quillet {
namespace {
constexpr char16_t kEncryptedNotSupported[] = u"加密PDF不支持";
}

std::u16string EncryptedFileRefusal(CryptStatus status) {
    std::u16string text = kEncryptedNotSupported;
    switch (status) {
        case CryptStatus::NeedsPassword: text += u"（需要打开密码）"; break;
        case CryptStatus::UnsupportedMethod: text += u"（不支持的加密方式）"; break;
        // These statuses are listed without a default so that compilers can point out an unhandled
        // one.
        case CryptStatus::Ok:
        case CryptStatus::Malformed:
        case CryptStatus::CryptoFailed: break;
    }
    return text;
}

std::u16string AssemblyForbiddenRefusal() {
    return std::u16string(kEncryptedNotSupported) + u"（文档不允许组合页面）";
}

}  // namespace quillet

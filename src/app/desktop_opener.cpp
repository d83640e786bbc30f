/*
 * Percent-encodes a path's native bytes into a file URL and passes it to Qt's desktop service.
 */
#include "app/desktop_opener.h"

#include <QDesktopServices>

#include "platform/files.h"

namespace quillet {

QUrl LocalFileUrl(const std::u16string& path) {
    const std::string native = NativePath(path);
    // Slashes stay as separators: "/a b" becomes "/a%20b".
    const QByteArray encoded = QByteArray(native.data(), qsizetype(native.size())).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + encoded, QUrl::StrictMode);
}

bool OpenWithDesktop(const std::u16string& path) { return QDesktopServices::openUrl(LocalFileUrl(path)); }

}  // namespace quillet

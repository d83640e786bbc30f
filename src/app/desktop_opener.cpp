/*
 * Opens a path with the desktop after checking that it exists as the expected kind, and tells the
 * user when either step fails. The public functions differ just in the target and the EntryType
 * they hand to Open.
 */
#include "app/desktop_opener.h"

#include <QDesktopServices>

#include "app/message_box.h"
#include "filelist/path_helpers.h"
#include "platform/files.h"

namespace quillet {
namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

void Open(QWidget* owner, const std::u16string& target, EntryType expected) {
    // A folder that has taken the place of a file counts as not found too.
    if (GetEntryType(target) != expected) {
        ShowMessage(owner, QMessageBox::Warning, QStringLiteral("提示"),
                    Q(FormatText(u"找不到：\n%s", {target})));
        return;
    }
    if (!QDesktopServices::openUrl(LocalFileUrl(target))) {
        ShowMessage(owner, QMessageBox::Warning, QStringLiteral("提示"),
                    Q(FormatText(u"没有能打开它的程序：\n%s", {target})));
    }
}

}  // namespace

QUrl LocalFileUrl(const std::u16string& path) {
    const std::string native = NativePath(path);
    const QByteArray encoded = QByteArray(native.data(), qsizetype(native.size())).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + encoded, QUrl::StrictMode);
}

void OpenWithDesktop(QWidget* owner, const std::u16string& path) { Open(owner, path, EntryType::File); }

void OpenFolder(QWidget* owner, const std::u16string& folder) { Open(owner, folder, EntryType::Directory); }

void OpenContainingFolder(QWidget* owner, const std::u16string& path) { OpenFolder(owner, PathParent(path)); }

}  // namespace quillet

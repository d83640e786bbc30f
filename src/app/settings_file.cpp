/*
 * Loads and saves the window position, the options and the file list in an INI file under the
 * user's configuration folder. Both directions walk the same option tables, so a key is written
 * and read under one name. Numbers and texts pass through lenient readers, which turn missing or
 * odd values into defaults instead of failing. Paths that are not valid UTF-8 are stored as raw
 * bytes and decoded again on loading. The file's path is determined once per run and shared by
 * LoadSettings and SaveSettings.
 */
#include "window/settings_file.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Numbered from 1, so the first file of the list is File1.
QString FileKey(int n) { return QStringLiteral("Files/File%1").arg(n); }

QString OptionKey(std::u16string_view key) {
    return QStringLiteral("Options/") + QString::fromUtf16(key.data(), qsizetype(key.size()));
}

// An integer value, read leniently: optional blanks and sign, then the
// leading digits ("12px" is 12); anything else gives the default. Values
// beyond the 32-bit range saturate.
int ProfileInt(const QSettings& settings, const QString& key, int fallback) {
    const QVariant value = settings.value(key);
    if (!value.isValid()) return fallback;
    const QString text = value.toString().trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    // A sign with no digit after it, such as "-", also gives the default.
    if (i >= text.size() || text[i].unicode() < u'0' || text[i].unicode() > u'9') return fallback;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i) {
        // Capping at every digit keeps the product far from 64-bit overflow however long the text
        // is. The cap, 4294967296, lies beyond both int limits, so the clamp still saturates:
        // "99999999999" stops at the cap and becomes 2147483647, and with a minus sign
        // -2147483648.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i].unicode() - u'0'), INT64_C(1) << 32);
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<std::int64_t>(signedValue, INT32_MIN, INT32_MAX));
}

// A text value. Raw bytes come back through the file-name decoding; a value
// that the INI reader split at its commas is joined again.
std::u16string ProfileText(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (!value.isValid()) return {};
    // The form WriteText uses for names that are not UTF-8.
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return PathFromNative(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',').toStdU16String();
    return value.toString().toStdU16String();
}

// True when a surrogate stands without its partner. A high one followed by a low one is a proper
// pair and both are skipped: D83D DE00 passes, while D83D alone, or DE00 first, is reported.
bool HasLoneSurrogate(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// UTF-8 text, except for a path whose name holds bytes that are not UTF-8:
// those are written as the raw bytes so that they come back unchanged.
void WriteText(QSettings& settings, const QString& key, const std::u16string& text) {
    if (HasLoneSurrogate(text)) {
        const std::string bytes = NativePath(text);
        settings.setValue(key, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    } else {
        settings.setValue(key, Q(text));
    }
}

// "File%d" with n >= 1 and no leading zero; 0 for any other key.
long FileKeyNumber(const QString& key) {
    // Five to 14 characters means one to ten digits, so n stays at or below 9999999999 and fits a
    // 64-bit long. "File12" gives 12; "File0", "File1x" and "Count" give 0.
    if (!key.startsWith(u"File") || key.size() < 5 || key.size() > 14 || key[4] == u'0') return 0;
    long n = 0;
    for (qsizetype i = 4; i < key.size(); ++i) {
        if (key[i].unicode() < u'0' || key[i].unicode() > u'9') return 0;
        n = n * 10 + (key[i].unicode() - u'0');
    }
    return n;
}

// A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask. Without a usable HOME the password
// database supplies the home folder, and if that fails too the result is "/.config".
std::u16string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return PathFromNative(xdg);
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    return PathFromNative(home ? home : "") + u"/.config";
}

}  // namespace

bool EnsureFolder(const std::u16string& path) {
    if (path.empty()) return false;
    if (GetEntryType(path) == EntryType::Directory) return true;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(NativePath(path)), error);
    // The answer comes from looking again, not from the error code, so a folder that another
    // process created in the meantime counts as success.
    return GetEntryType(path) == EntryType::Directory;
}

std::u16string SettingsFilePath() {
    static std::once_flag once;
    static std::u16string path;
    // Runs once even with several threads calling; later changes to the environment have no effect
    // on the path.
    std::call_once(once, [] {
        const std::u16string folder = ConfigHome() + u"/OrvelData";
        EnsureFolder(folder);
        path = folder + u"/Quillet.ini";
    });
    return path;
}

AppSettings LoadSettings() { return LoadSettingsFrom(SettingsFilePath()); }

void SaveSettings(const SettingsSnapshot& state) { SaveSettingsTo(SettingsFilePath(), state); }

AppSettings LoadSettingsFrom(const std::u16string& file) {
    AppSettings result;
    // Without a file the defaults are returned, and main() then restores no position.
    if (!PathPresent(file)) return result;
    const QSettings settings(Q(file), QSettings::IniFormat);

    result.valid = ProfileInt(settings, QStringLiteral("Window/Valid"), 0) != 0;
    result.left = ProfileInt(settings, QStringLiteral("Window/Left"), 0);
    result.top = ProfileInt(settings, QStringLiteral("Window/Top"), 0);
    for (const FlagOption& option : kFlagOptions) {
        result.options.*option.value = ProfileInt(settings, OptionKey(option.settingsKey), 0) != 0;
    }
    result.alwaysOnTop = ProfileInt(settings, QStringLiteral("Options/AlwaysOnTop"), 0) != 0;
    for (const TextOption& option : kTextOptions) {
        const QString key = OptionKey(option.settingsKey);
        std::u16string value = settings.contains(key) ? ProfileText(settings, key) : std::u16string(option.fallback);
        value = LimitText(std::move(value), option.maxLength);
        // A stored but empty text is treated like a missing one and gets the fallback.
        result.options.*option.value = value.empty() ? std::u16string(option.fallback) : value;
    }
    for (const ChoiceOption& option : kChoiceOptions) {
        const std::optional<PaperSize> value = ChoiceNamed(option, ProfileText(settings, OptionKey(option.settingsKey)));
        // A missing or unknown word selects the first choice of the table.
        result.options.*option.value = value.value_or(option.choices.front().value);
    }
    for (const FolderOption& option : kFolderOptions) {
        std::u16string folder = ProfileText(settings, OptionKey(option.settingsKey));
        // A folder that is too long is dropped whole, not cut as texts are, because a shortened
        // path would name a different place.
        if (folder.size() <= option.maxLength) result.options.*option.value = std::move(folder);
    }

    // A negative count reads as no files, and a huge one cannot make the loop run past
    // kMaxSavedFiles.
    const int count = std::clamp(ProfileInt(settings, QStringLiteral("Files/Count"), 0), 0, kMaxSavedFiles);
    for (int n = 1; n <= count; ++n) {
        std::u16string path = ProfileText(settings, FileKey(n));
        if (path.empty()) continue;
        const EntryType type = GetEntryType(path);
        // Files gone since the last run are left out, and the rest keep their order.
        if (type == EntryType::None || type == EntryType::Directory) continue;
        result.files.push_back(std::move(path));
    }
    return result;
}

void SaveSettingsTo(const std::u16string& file, const SettingsSnapshot& state) {
    QSettings settings(Q(file), QSettings::IniFormat);
    if (state.rectValid) {
        settings.setValue(QStringLiteral("Window/Valid"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("Window/Left"), QString::number(state.left));
        settings.setValue(QStringLiteral("Window/Top"), QString::number(state.top));
    }
    const JobOptions options = LimitedOptions(state.options);
    for (const FlagOption& option : kFlagOptions) {
        settings.setValue(OptionKey(option.settingsKey),
                          options.*option.value ? QStringLiteral("1") : QStringLiteral("0"));
    }
    settings.setValue(QStringLiteral("Options/AlwaysOnTop"),
                      state.alwaysOnTop ? QStringLiteral("1") : QStringLiteral("0"));
    for (const TextOption& option : kTextOptions) WriteText(settings, OptionKey(option.settingsKey), options.*option.value);
    for (const ChoiceOption& option : kChoiceOptions)
        settings.setValue(OptionKey(option.settingsKey), Q(ChoiceWord(option, options.*option.value)));
    for (const FolderOption& option : kFolderOptions) WriteText(settings, OptionKey(option.settingsKey), options.*option.value);

    // The minimum is taken before the cast, so a very long list cannot overflow the int.
    const int count = static_cast<int>(std::min<std::size_t>(state.files.size(), kMaxSavedFiles));
    settings.setValue(QStringLiteral("Files/Count"), QString::number(count));
    for (int n = 1; n <= count; ++n) WriteText(settings, FileKey(n), state.files[static_cast<std::size_t>(n - 1)]);

    // Entries beyond the new count are removed, whatever the old count said,
    // so no stale path remains (and an absurd old count costs nothing).
    settings.beginGroup(QStringLiteral("Files"));
    // childKeys() returns its own list, so removing keys inside the loop is fine. The group makes
    // the names relative, as FileKeyNumber expects. With a count of 2, File3 is removed, while
    // File1, File2 and Count (number 0) stay.
    for (const QString& key : settings.childKeys()) {
        if (FileKeyNumber(key) > count) settings.remove(key);
    }
    settings.endGroup();
    settings.sync();
}

}  // namespace quillet

#pragma once
// The settings file "Quillet.ini": where the window was, the two options, the
// merge name and the file list, remembered between runs. It lives in
// $XDG_CONFIG_HOME/OrvelData (~/.config/OrvelData when that is not set), is
// read once at start-up and written once when the window closes. The file is
// INI text in UTF-8; a path whose name is not valid UTF-8 is stored as its
// raw bytes, so every path survives the trip. The Windows build keeps it in
// D:\OrvelData or C:\OrvelData and goes through the profile functions
// (win32/profile_settings.cpp).
//
// No settings problem is ever reported: a missing, unreadable, garbled or
// absurd file gives the defaults for the affected values, and a file that
// cannot be written is left as it is.
#include <string>
#include <vector>

namespace quillet {

inline constexpr int kMaxSavedFiles = 500;
inline constexpr int kMaxMergeNameLength = 511;
inline constexpr char16_t kDefaultMergeName[] = u"转换结果";

struct AppSettings {
    bool valid = false;  // a window position was saved
    int left = 0;        // outer window rectangle, screen coordinates
    int top = 0;
    bool mergePdf = false;
    bool alwaysOnTop = false;
    std::u16string mergeName = kDefaultMergeName;  // never empty after loading
    std::vector<std::u16string> files;             // only files that still exist
};

// What the window hands over when it closes.
struct SettingsSnapshot {
    bool rectValid = false;  // false keeps the saved position as it was
    int left = 0;
    int top = 0;
    bool mergePdf = false;
    bool alwaysOnTop = false;
    std::u16string mergeName;           // as typed; empty is stored empty
    std::vector<std::u16string> files;  // the whole list; the first 500 are kept
};

// The merge name as the job and the settings file take it: at most 511 code
// units, never cutting a surrogate pair in two.
std::u16string LimitMergeName(std::u16string name);

// Creates `path` and its missing parents; true when it is a folder afterwards.
bool EnsureFolder(const std::u16string& path);

// The settings file's path, computed (and its folder created) on the first
// call and the same for the rest of the run.
std::u16string SettingsFilePath();

AppSettings LoadSettings();
void SaveSettings(const SettingsSnapshot& state);

// The same on an explicit file.
AppSettings LoadSettingsFrom(const std::u16string& file);
void SaveSettingsTo(const std::u16string& file, const SettingsSnapshot& state);

}  // namespace quillet

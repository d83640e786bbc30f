#pragma once
// The settings file "Quillet.ini": where the window was, the job's options
// (one key each, from the option table), the always-on-top box and the file
// list, remembered between runs. It lives in
// $XDG_CONFIG_HOME/OrvelData (~/.config/OrvelData when that is not set), is
// read once at start-up and written once when the window closes. The file is
// INI text in UTF-8; a path whose name is not valid UTF-8 is stored as its
// raw bytes, so every path survives the trip. The Windows build keeps it in
// D:\OrvelData or C:\OrvelData and goes through the profile functions
// (app/win32/profile_settings.cpp); the Qt build's is app/settings_file.cpp.
//
// No settings problem is ever reported: a missing, unreadable, garbled or
// absurd file gives the defaults for the affected values, and a file that
// cannot be written is left as it is.
#include <string>
#include <vector>

#include "window/option_table.h"

namespace quillet {

inline constexpr int kMaxSavedFiles = 500;

struct AppSettings {
    bool valid = false;  // a window position was saved
    int left = 0;        // outer window rectangle, screen coordinates
    int top = 0;
    JobOptions options = DefaultOptions();  // each text never empty after loading
    bool alwaysOnTop = false;
    std::vector<std::u16string> files;  // only files that still exist
};

// What the window hands over when it closes.
struct SettingsSnapshot {
    bool rectValid = false;  // false keeps the saved position as it was
    int left = 0;
    int top = 0;
    JobOptions options;  // as typed; an empty text is stored empty
    bool alwaysOnTop = false;
    std::vector<std::u16string> files;  // the whole list; the first 500 are kept
};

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

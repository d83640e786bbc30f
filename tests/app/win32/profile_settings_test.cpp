// The settings file on the Windows profile functions: written and read back
// with the rules of the settings file, and checked key by key through the
// profile functions themselves.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "window/settings_file.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

// Each test gets its own temporary folder and an ini path in it that does not exist until
// something writes it. Tests write with SaveSettingsTo or Put and check with LoadSettingsFrom or
// Raw, so saving and loading are also tested apart from each other.
class ProfileSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-settings-test-");
        // A fatal failure here skips the test body. With an empty folder, ini would be a bare file
        // name, which the profile functions look up in the Windows directory.
        ASSERT_FALSE(folder.empty());
        ini = folder + u"Quillet.ini";
    }
    void TearDown() override { RemoveTree(folder); }

    // Makes a real file, because loading drops listed paths that no longer exist. The path is
    // plain concatenation, so folder has to end in a separator.
    std::u16string File(const std::u16string& name) {
        std::u16string path = folder + name;
        EXPECT_TRUE(WriteNewFile(path, "x"));
        return path;
    }
    std::u16string Raw(const wchar_t* section, const wchar_t* key) {
        wchar_t value[2048];
        DWORD n = ::GetPrivateProfileStringW(section, key, L"<none>", value, 2048, win32::Wide(ini).c_str());
        return win32::FromWide(std::wstring_view(value, n));
    }
    // Writes one key directly, for file contents that a save would not produce.
    void Put(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
        ::WritePrivateProfileStringW(section, key, value, win32::Wide(ini).c_str());
    }

    std::u16string folder;
    std::u16string ini;
};

TEST_F(ProfileSettingsTest, MissingFileGivesTheDefaults) {
    AppSettings s = LoadSettingsFrom(ini);
    EXPECT_FALSE(s.valid);
    EXPECT_EQ(s.left, 0);
    EXPECT_FALSE(s.options.merge);
    EXPECT_FALSE(s.alwaysOnTop);
    EXPECT_EQ(s.options.mergeName, u"转换结果");
    EXPECT_TRUE(s.files.empty());
    EXPECT_FALSE(PathPresent(ini));
}

TEST_F(ProfileSettingsTest, WrittenAsTheFileLayoutSaysAndReadBack) {
    SettingsSnapshot state;
    state.rectValid = true;
    state.left = -8;
    state.top = 40;
    state.options.merge = true;
    // The profile functions store Unicode only in a file that is already UTF-16, so this text
    // would be lost on a system whose ANSI code page lacks it.
    state.options.mergeName = u"季度报告";
    state.options.paperSize = PaperSize::A4;
    state.options.outputFolder = u"D:\\导出\\扫描";
    state.options.oddStart = true;
    state.files = {File(u"b.pdf"), File(u"报告.docx")};
    SaveSettingsTo(ini, state);

    // Key names are checked literally: one renamed in both save and load would still pass the
    // round trip below.
    EXPECT_EQ(Raw(L"Window", L"Valid"), u"1");
    EXPECT_EQ(Raw(L"Window", L"Left"), u"-8");
    EXPECT_EQ(Raw(L"Window", L"Top"), u"40");
    EXPECT_EQ(Raw(L"Options", L"MergePdf"), u"1");
    EXPECT_EQ(Raw(L"Options", L"AlwaysOnTop"), u"0");
    EXPECT_EQ(Raw(L"Options", L"PageSize"), u"a4");
    EXPECT_EQ(Raw(L"Options", L"OutputFolder"), u"D:\\导出\\扫描");
    EXPECT_EQ(Raw(L"Options", L"OddStart"), u"1");
    EXPECT_EQ(Raw(L"Files", L"Count"), u"2");
    // Entries count from 1, so files[0] is stored as File1.
    EXPECT_EQ(Raw(L"Files", L"File1"), state.files[0]);
    EXPECT_EQ(Raw(L"Files", L"File2"), state.files[1]);

    AppSettings s = LoadSettingsFrom(ini);
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.left, -8);
    EXPECT_EQ(s.top, 40);
    EXPECT_TRUE(s.options.merge);
    EXPECT_FALSE(s.alwaysOnTop);
    EXPECT_EQ(s.options.mergeName, u"季度报告");
    EXPECT_EQ(s.options, state.options);
    EXPECT_EQ(s.files, state.files);

    // Without a window rectangle the saved position stays as it was.
    state.rectValid = false;
    // A value different from the stored -8, so an unwanted write would show.
    state.left = 500;
    SaveSettingsTo(ini, state);
    EXPECT_EQ(LoadSettingsFrom(ini).left, -8);
}

TEST_F(ProfileSettingsTest, EmptyMergeNameComesBackAsTheDefault) {
    SettingsSnapshot state;
    state.options.mergeName = u"";
    SaveSettingsTo(ini, state);
    // The empty name is stored as it is; the default is put in only on loading.
    EXPECT_EQ(Raw(L"Options", L"MergeName"), u"");
    EXPECT_EQ(LoadSettingsFrom(ini).options.mergeName, u"转换结果");

    // Of 700 characters the first 511 come back.
    state.options.mergeName = std::u16string(700, u'n');
    SaveSettingsTo(ini, state);
    EXPECT_EQ(LoadSettingsFrom(ini).options.mergeName, std::u16string(511, u'n'));
}

TEST_F(ProfileSettingsTest, AtMostFiveHundredFilesAndNoStaleEntries) {
    std::u16string one = File(u"one.pdf");
    SettingsSnapshot state;
    // One real file repeated is enough, as duplicates are neither merged on saving nor on loading.
    state.files.assign(600, one);
    SaveSettingsTo(ini, state);
    EXPECT_EQ(Raw(L"Files", L"Count"), u"500");
    EXPECT_EQ(Raw(L"Files", L"File500"), one);
    EXPECT_EQ(Raw(L"Files", L"File501"), u"<none>");
    EXPECT_EQ(LoadSettingsFrom(ini).files.size(), 500u);

    // The list shrank to three: the keys of entries 4 and on are removed.
    state.files.assign(3, one);
    SaveSettingsTo(ini, state);
    EXPECT_EQ(Raw(L"Files", L"Count"), u"3");
    EXPECT_EQ(Raw(L"Files", L"File3"), one);
    EXPECT_EQ(Raw(L"Files", L"File4"), u"<none>");
    // The last old entry is checked too, so the removal must reach the end of the former list.
    EXPECT_EQ(Raw(L"Files", L"File500"), u"<none>");
}

TEST_F(ProfileSettingsTest, RestoredListDropsWhatIsGoneOrAFolderAndClampsTheCount) {
    std::u16string kept = File(u"kept.pdf");
    std::u16string sub = MakePrivateFolder(folder, u"sub.jpg");
    ASSERT_FALSE(sub.empty());
    // Entries 1 to 3 are a missing file, a folder and an empty value. Loading must skip them and
    // still reach File4.
    Put(L"Files", L"Count", L"4");
    Put(L"Files", L"File1", win32::Wide(folder + u"gone.pdf").c_str());
    // Cuts the trailing separator, so that the entry looks like a file path and only its type on
    // disk rules it out.
    Put(L"Files", L"File2", win32::Wide(sub.substr(0, sub.size() - 1)).c_str());
    Put(L"Files", L"File3", L"");
    Put(L"Files", L"File4", win32::Wide(kept).c_str());
    EXPECT_EQ(LoadSettingsFrom(ini).files, std::vector<std::u16string>{kept});

    // A negative count gives an empty list although File4 still names a real file.
    Put(L"Files", L"Count", L"-3");
    EXPECT_TRUE(LoadSettingsFrom(ini).files.empty());
    Put(L"Files", L"Count", L"100000");
    EXPECT_EQ(LoadSettingsFrom(ini).files, std::vector<std::u16string>{kept});

    // An absurd count in the file costs a save nothing.
    SettingsSnapshot state;
    SaveSettingsTo(ini, state);
    EXPECT_EQ(Raw(L"Files", L"File4"), u"<none>");
}

TEST_F(ProfileSettingsTest, EnsureFolderMakesParentsButNeverADriveRoot) {
    EXPECT_FALSE(EnsureFolder(u""));
    std::u16string deep = folder + u"a\\b\\c";
    EXPECT_TRUE(EnsureFolder(deep));
    EXPECT_EQ(GetEntryType(deep), EntryType::Directory);
    EXPECT_TRUE(EnsureFolder(deep));  // already there
    std::u16string file = File(u"plain");
    // Success alone does not prove a folder, hence the separate type check above.
    EXPECT_TRUE(EnsureFolder(file));  // exists, as the system reports it
    EXPECT_FALSE(EnsureFolder(file + u"\\x"));
}

TEST_F(ProfileSettingsTest, DataFolderOnDWhenUsableElseOnC) {
    // Values below DRIVE_REMOVABLE mean an unknown drive or no root.
    const bool haveD = ::GetDriveTypeW(L"D:\\") >= DRIVE_REMOVABLE;
    const std::u16string path = SettingsFilePath();
    // Checked after the SettingsFilePath call; a D: drive without the folder by then means C: is
    // expected.
    if (haveD && GetEntryType(u"D:\\OrvelData") == EntryType::Directory) {
        EXPECT_EQ(path, u"D:\\OrvelData\\Quillet.ini");
    } else {
        EXPECT_EQ(path, u"C:\\OrvelData\\Quillet.ini");
    }
    // 12 is the length of "\Quillet.ini", which leaves the folder without a trailing separator.
    EXPECT_EQ(GetEntryType(path.substr(0, path.size() - 12)), EntryType::Directory);
    EXPECT_EQ(SettingsFilePath(), path);  // computed once
}

}  // namespace
}  // namespace quillet

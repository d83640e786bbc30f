// Pictures of the Windows window for the documentation, drawn under Wine:
// at rest with a few Chinese file names in its list (windows-window.png),
// during a job (windows-window-progress.png) and its summary dialog
// (windows-window-summary.png). They go to the folder named by
// QUILLET_SCREENSHOT_DIR (scripts/screenshot.sh sets it), else to the
// test's scratch folder, which goes with the test.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixture_bytes.h"
#include "filelist/path_helpers.h"
#include "platform/utf.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// What `window` shows, frame included, as the system drew it.
bool SaveWindowPicture(HWND window, const std::wstring& path) {
    // A dialog about to become active is not on screen yet.
    if (!::IsWindowVisible(window)) ::ShowWindow(window, SW_SHOWNA);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC source = ::GetWindowDC(window);
    HDC target = ::CreateCompatibleDC(source);
    HBITMAP bitmap = ::CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = ::SelectObject(target, bitmap);
    ::BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY);
    ::SelectObject(target, old);
    bool saved = false;
    {
        Gdiplus::Bitmap picture(bitmap, nullptr);
        UINT count = 0, bytes = 0;
        Gdiplus::GetImageEncodersSize(&count, &bytes);
        std::vector<char> buffer(bytes);
        auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(count, bytes, encoders);
        for (UINT i = 0; i < count; ++i) {
            if (std::wstring(encoders[i].MimeType) == L"image/png")
                saved = picture.Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
        }
    }
    ::DeleteObject(bitmap);
    ::DeleteDC(target);
    ::ReleaseDC(window, source);
    if (saved) std::printf("screenshot written to %ls\n", path.c_str());
    return saved;
}

class WindowScreenshot : public WindowTest {
protected:
    static void SetUpTestSuite() {
        WindowTest::SetUpTestSuite();
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }

    std::wstring ShotPath(const wchar_t* name) {
        wchar_t folder[1024] = {};
        if (::GetEnvironmentVariableW(L"QUILLET_SCREENSHOT_DIR", folder, 1024) == 0)
            return W(this->folder) + name;
        return std::wstring(folder) + L"\\" + name;
    }

    // The demonstration list: made-up paths, restored as saved.
    AppSettings Demo() {
        AppSettings settings;
        settings.files = {u"D:\\资料\\2024年第三季度销售报告.docx", u"D:\\资料\\产品发布会演示文稿.pptx",
                          u"D:\\扫描件\\合同第1页.jpg", u"D:\\扫描件\\合同第2页.jpg",
                          u"D:\\资料\\会议纪要（定稿）.pdf", u"D:\\资料\\说明.txt"};
        settings.options.merge = true;
        settings.options.mergeName = u"季度汇报";
        return settings;
    }

    static inline ULONG_PTR token_ = 0;
};

}  // namespace

TEST_F(WindowScreenshot, AtRest) {
    Open(Demo());
    ::SendMessageW(Control(1001), LB_SETSEL, TRUE, 1);
    Pump();
    EXPECT_TRUE(SaveWindowPicture(window, ShotPath(L"windows-window.png")));
}

// A job of large images and a damaged scan, pictured as its third progress
// report is taken; its summary dialog pictured as it opens.
TEST_F(WindowScreenshot, JobAndSummary) {
    AppSettings settings;
    const std::string image = LargePng(2400, 2400);
    for (int i = 1; i <= 60; ++i) {
        settings.files.push_back(folder + FormatText(u"扫描件第%02d页.png", {i}));
        WriteNewFile(settings.files.back(), image);
    }
    // A damaged scan among them: named in the summary, its merge log behind 详细信息.
    settings.files.insert(settings.files.begin() + 2, folder + u"扫描件（损坏）.pdf");
    WriteNewFile(settings.files[2], "%PDF-1.4\n1 0 obj\n<< /Type /Catalog");
    settings.options.merge = true;
    settings.options.mergeName = u"扫描件汇总";
    win32::MainWindow& main = Open(settings);
    ModalWatcher watcher;
    bool summarySaved = false;
    watcher.onBox = [&](HWND box) { summarySaved = SaveWindowPicture(box, ShotPath(L"windows-window-summary.png")); };
    Click(1013);
    ASSERT_TRUE(PumpUntil([&] { return progressSeen >= 3; }));
    EXPECT_TRUE(SaveWindowPicture(window, ShotPath(L"windows-window-progress.png")));
    ASSERT_TRUE(PumpUntil([&] { return !main.Busy(); }));
    EXPECT_TRUE(summarySaved);
}

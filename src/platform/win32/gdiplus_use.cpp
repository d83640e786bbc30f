/*
 * Counts the live objects that rely on GDI+ under one mutex, so that the step from 0 to 1 starts
 * it and the step from 1 to 0 shuts it down.
 */
#include "platform/win32/gdiplus_use.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <mutex>

namespace quillet::win32 {
namespace {

std::mutex gdiplusMutex;
int gdiplusUsers = 0;  // guarded by gdiplusMutex
ULONG_PTR gdiplusToken = 0;

}  // namespace

GdiplusUse::GdiplusUse() {
    std::lock_guard lock(gdiplusMutex);
    if (gdiplusUsers == 0) {
        Gdiplus::GdiplusStartupInput input;
        input.GdiplusVersion = 1;
        input.DebugEventCallback = nullptr;
        input.SuppressBackgroundThread = FALSE;
        input.SuppressExternalCodecs = FALSE;
        // Returning before the count rises leaves started_ false, so the destructor skips the
        // decrement and a later object tries again.
        if (Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr) != Gdiplus::Ok) return;
    }
    ++gdiplusUsers;
    started_ = true;
}

GdiplusUse::~GdiplusUse() {
    if (!started_) return;
    std::lock_guard lock(gdiplusMutex);
    if (--gdiplusUsers == 0) Gdiplus::GdiplusShutdown(gdiplusToken);
}

}  // namespace quillet::win32

/*
 * Connects OLE drag and drop to the main window. The answer found when a drag enters is kept and
 * repeated while it moves, and it also drives the highlight callback until the drag leaves or
 * drops. A drop copies the paths out of the shell's memory and posts them, so the window handles
 * them after the OLE call has returned. Each target is reference counted: one reference belongs to
 * the registering object, others to OLE.
 */
#include "app/win32/drop_target.h"

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/win32/window_messages.h"

namespace quillet::win32 {
namespace {

// The one format asked for and fetched: a shell file list in global memory.
FORMATETC FileListFormat() { return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// QueryGetData only tests whether the format is on offer; no data is fetched while the drag
// hovers.
bool OffersFileList(IDataObject* data) {
    FORMATETC format = FileListFormat();
    return data && data->QueryGetData(&format) == S_OK;
}

// The paths of a shell file list in its order; entries that cannot be read
// are left out. No length limit: each buffer is as long as its path.
void ReadDroppedPaths(HDROP drop, std::vector<std::u16string>& paths) {
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // With a null buffer the call returns the length without the closing zero, so a path of 10
        // characters needs a buffer of 11.
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        std::wstring buffer(length + 1, L'\0');
        if (::DragQueryFileW(drop, i, buffer.data(), length + 1) == 0) continue;
        paths.emplace_back(reinterpret_cast<const char16_t*>(buffer.c_str()));
    }
}

}  // namespace

OrvelDropTarget::OrvelDropTarget(HWND target, Highlight highlight)
    : target_(target), highlight_(std::move(highlight)) {}

HRESULT OrvelDropTarget::QueryInterface(REFIID id, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        // The pointer handed out carries its own reference, which the caller must release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG OrvelDropTarget::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

ULONG OrvelDropTarget::Release() {
    // The count is kept in a local because the object may be gone by the time it is returned.
    const LONG count = ::InterlockedDecrement(&references_);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

// The answer is stored because DragOver receives no data object and could not test it again.
void OrvelDropTarget::SetAccept(bool accept) {
    accept_ = accept;
    if (highlight_) highlight_(accept);
}

HRESULT OrvelDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    if (!effect) return E_POINTER;
    const bool accept = OffersFileList(data);
    *effect = accept ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    SetAccept(accept);
    return S_OK;
}

HRESULT OrvelDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    if (!effect) return E_POINTER;
    *effect = accept_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT OrvelDropTarget::DragLeave() {
    SetAccept(false);
    return S_OK;
}

HRESULT OrvelDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    if (!effect) return E_POINTER;
    // The tint goes whatever follows.
    SetAccept(false);
    *effect = DROPEFFECT_NONE;
    FORMATETC format = FileListFormat();
    STGMEDIUM medium{};
    if (!OffersFileList(data) || FAILED(data->GetData(&format, &medium))) return S_OK;

    // On the heap because the posted message outlives this call; OnFilesDropped takes ownership at
    // the other end.
    auto paths = std::make_unique<std::vector<std::u16string>>();
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        if (auto drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal))) {
            ReadDroppedPaths(drop, *paths);
            ::GlobalUnlock(medium.hGlobal);
        }
    }
    ::ReleaseStgMedium(&medium);
    // The window expands folders and filters; every path goes to it.
    if (!paths->empty() && PostOwned(target_, WM_APP_FILES_DROPPED, paths.release())) *effect = DROPEFFECT_COPY;
    return S_OK;
}

bool DropTargets::Register(HWND window, HWND listBox, const OrvelDropTarget::Highlight& highlight) {
    auto registered = [&](HWND on) -> OrvelDropTarget* {
        if (!on) return nullptr;
        auto* target = new OrvelDropTarget(window, highlight);
        if (SUCCEEDED(::RegisterDragDrop(on, target))) return target;
        // After a failed registration only the creator's reference is left, so this release
        // deletes the target.
        target->Release();
        return nullptr;
    };
    windowTarget_ = registered(window);
    listBox_ = listBox;
    listTarget_ = registered(listBox);
    return windowTarget_ || listTarget_;
}

void DropTargets::Revoke(HWND window) {
    if (listTarget_) {
        if (listBox_ && ::IsWindow(listBox_)) ::RevokeDragDrop(listBox_);
        // RevokeDragDrop gives up OLE's reference; this gives up the creator's. Setting the
        // pointer to null keeps a later call from releasing twice.
        listTarget_->Release();
        listTarget_ = nullptr;
    }
    if (windowTarget_) {
        if (window && ::IsWindow(window)) ::RevokeDragDrop(window);
        windowTarget_->Release();
        windowTarget_ = nullptr;
    }
}

}  // namespace quillet::win32

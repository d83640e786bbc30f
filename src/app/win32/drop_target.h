#pragma once
// Files and folders dragged from the shell: an OLE drop target that accepts
// only a shell file list (CF_HDROP), tints the list while such a drag hovers,
// and on a drop posts the paths to the main window as WM_APP_FILES_DROPPED.
// It does no file-system work itself. OLE calls it on the thread that
// registered it, the user-interface thread.
#include <windows.h>
#include <ole2.h>

#include <functional>

namespace quillet::win32 {

class OrvelDropTarget : public IDropTarget {
public:
    using Highlight = std::function<void(bool on)>;

    // The count starts at 1, the creator's reference.
    OrvelDropTarget(HWND target, Highlight highlight);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

private:
    virtual ~OrvelDropTarget() = default;  // only Release deletes
    void SetAccept(bool accept);

    LONG references_ = 1;
    HWND target_;
    Highlight highlight_;
    bool accept_ = false;
};

// The two registrations of the main window: one on the window, one on the
// list box, both posting to the window.
class DropTargets {
public:
    // Registers both; an instance whose registration fails is released at
    // once. True when at least one is registered.
    bool Register(HWND window, HWND listBox, const OrvelDropTarget::Highlight& highlight);
    // Revokes and releases what is registered; a second call does nothing.
    void Revoke(HWND window);

    IDropTarget* WindowTarget() const { return windowTarget_; }
    IDropTarget* ListTarget() const { return listTarget_; }

private:
    HWND listBox_ = nullptr;
    OrvelDropTarget* windowTarget_ = nullptr;
    OrvelDropTarget* listTarget_ = nullptr;
};

}  // namespace quillet::win32

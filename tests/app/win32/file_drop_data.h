#pragma once
// Data objects as a drag source hands them to a drop target: a shell file
// list (CF_HDROP in global memory) or plain text only.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace quillet::test {

class DropData : public IDataObject {
public:
    // A shell file list of `paths`, in order.
    static DropData* Files(const std::vector<std::u16string>& paths) { return new DropData(CF_HDROP, FileList(paths)); }
    // Text only, as a browser drags it.
    static DropData* Text(const std::u16string& text) {
        std::string bytes(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
        return new DropData(CF_UNICODETEXT, bytes);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG count = ::InterlockedDecrement(&references_);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }

    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format && format->cfFormat == format_ && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    // A fresh copy each time: the receiver frees it.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        if (refuseData) return E_UNEXPECTED;
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
        if (!memory) return E_OUTOFMEMORY;
        std::memcpy(::GlobalLock(memory), bytes_.data(), bytes_.size());
        ::GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        ++fetched;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    int fetched = 0;          // GetData calls that handed out the data
    bool refuseData = false;  // offers the format, but GetData fails

private:
    DropData(CLIPFORMAT format, std::string bytes) : format_(format), bytes_(std::move(bytes)) {}
    virtual ~DropData() = default;

    // DROPFILES followed by the wide paths, each ended by a zero, and an
    // empty one (two zeros for an empty list, as the shell writes it).
    static std::string FileList(const std::vector<std::u16string>& paths) {
        DROPFILES header{};
        header.pFiles = sizeof header;
        header.fWide = TRUE;
        std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
        for (const std::u16string& path : paths)
            bytes.append(reinterpret_cast<const char*>(path.c_str()), (path.size() + 1) * sizeof(char16_t));
        bytes.append((paths.empty() ? 2 : 1) * sizeof(char16_t), '\0');
        return bytes;
    }

    LONG references_ = 1;
    CLIPFORMAT format_;
    std::string bytes_;
};

}  // namespace quillet::test

// A scripted stand-in for the office applications' automation servers, run
// by COM as a local server:
//
//   fake-automation-server.exe word|powerpoint SCRIPT LOG [-Embedding]
//
// It serves one application object of the kind named, with the members the
// export sequence uses, and writes every call it receives to LOG, one line
// each ("Application.put Visible = false", "Documents.call Open("...")").
// SCRIPT says what fails, one rule a line:
//   refuse-create        creating the application fails
//   unknown NAME         the member NAME does not exist (GetIDsOfNames fails)
//   fail NAME            every call of NAME fails
//   fail NAME CODE       a save or export of NAME with the format code CODE fails
//   half-write NAME      a save or export of NAME writes part of a file, then fails
//   hang NAME SECONDS    every call of NAME first sleeps that long (as a hung
//                        application or an open dialog would keep it)
// A save or export that succeeds writes a one-page PDF at its path. The server
// ends when the application object is released, or, whatever state it is in,
// 5 seconds after the last call it answered (a minute at most in all), so
// that none outlives its test.
#include <windows.h>
#include <oleauto.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The CLSIDs the tests register for the two program identifiers.
const CLSID kWordClsid = {0x6b1f3c0e, 0x7d21, 0x4b7a, {0x9a, 0x51, 0x2e, 0x47, 0x0c, 0x93, 0x5d, 0x11}};
const CLSID kPowerPointClsid = {0x6b1f3c0e, 0x7d21, 0x4b7a, {0x9a, 0x51, 0x2e, 0x47, 0x0c, 0x93, 0x5d, 0x12}};

std::wstring logPath;
std::set<std::wstring> failing, unknown, halfWriting;
std::set<std::pair<std::wstring, long>> failingCodes;
std::map<std::wstring, long> hanging;  // seconds
std::atomic<ULONGLONG> lastCall{0};
bool refuseCreate = false;
DWORD mainThread = 0;
LONG liveObjects = 0;

std::string Utf8(const std::wstring& text) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void Log(const std::wstring& line) {
    if (FILE* out = _wfopen(logPath.c_str(), L"ab")) {
        std::string text = Utf8(line) + "\n";
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }
}

void ReadScript(const std::wstring& path) {
    std::string script;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) script.append(buffer, n);
        fclose(file);
    }
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string rule, name;
        long code = 0;
        words >> rule >> name;
        std::wstring wideName(name.begin(), name.end());
        if (rule == "refuse-create") refuseCreate = true;
        if (rule == "unknown") unknown.insert(wideName);
        if (rule == "half-write") halfWriting.insert(wideName);
        if (rule == "hang" && words >> code) hanging[wideName] = code;
        if (rule == "fail") {
            if (words >> code)
                failingCodes.insert({wideName, code});
            else
                failing.insert(wideName);
        }
    }
}

std::wstring Describe(const VARIANT& v) {
    switch (v.vt) {
        case VT_BSTR: return L"\"" + std::wstring(v.bstrVal ? v.bstrVal : L"") + L"\"";
        case VT_I4: return std::to_wstring(v.lVal);
        case VT_BOOL: return v.boolVal == VARIANT_TRUE ? L"true" : v.boolVal == VARIANT_FALSE ? L"false" : L"bool?";
        default: return L"vt" + std::to_wstring(v.vt);
    }
}

// A valid PDF of one empty A4 page.
std::string OnePagePdf() {
    const char* objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (int k = 0; k < 3; ++k) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

const wchar_t* const kMembers[] = {L"Visible", L"DisplayAlerts", L"AutomationSecurity", L"Documents",
                                   L"Presentations", L"Open", L"ExportAsFixedFormat", L"SaveAs2", L"SaveAs",
                                   L"Close", L"Quit"};

class FakeObject : public IDispatch {
public:
    explicit FakeObject(std::wstring role) : role_(std::move(role)) { ::InterlockedIncrement(&liveObjects); }
    virtual ~FakeObject() {
        Log(role_ + L" released");
        if (::InterlockedDecrement(&liveObjects) == 0) ::PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = ::InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (count != 1) return E_INVALIDARG;
        for (DISPID k = 0; k < static_cast<DISPID>(std::size(kMembers)); ++k) {
            if (_wcsicmp(names[0], kMembers[k]) == 0 && !unknown.count(kMembers[k])) {
                ids[0] = k + 1;
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        if (id < 1 || id > static_cast<DISPID>(std::size(kMembers))) return DISP_E_MEMBERNOTFOUND;
        const std::wstring name = kMembers[id - 1];
        std::vector<VARIANT> arguments(params->rgvarg, params->rgvarg + params->cArgs);
        std::wstring line = role_ + L".";
        if (flags == DISPATCH_PROPERTYPUT) {
            line += L"put " + name + L" = " + (arguments.empty() ? L"?" : Describe(arguments[0]));
            if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) line += L" (unnamed)";
        } else {
            line += (flags == DISPATCH_PROPERTYGET ? L"get " : flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET)
                                                                    ? L"call "
                                                                    : L"flags" + std::to_wstring(flags) + L" ") +
                    name;
            if (flags != DISPATCH_PROPERTYGET) {
                line += L"(";
                for (std::size_t k = arguments.size(); k-- > 0;)  // natural order
                    line += Describe(arguments[k]) + (k ? L", " : L"");
                line += L")";
            }
        }
        Log(line);
        if (auto hang = hanging.find(name); hang != hanging.end()) ::Sleep(static_cast<DWORD>(hang->second * 1000));
        lastCall = ::GetTickCount64();
        if (result) ::VariantInit(result);
        if (failing.count(name)) return DISP_E_EXCEPTION;
        if (name == L"Documents" || name == L"Presentations") return Return(result, name);
        if (name == L"Open") return Return(result, role_ == L"Documents" ? L"Document" : L"Presentation");
        if (name == L"ExportAsFixedFormat" || name == L"SaveAs2" || name == L"SaveAs") {
            if (arguments.size() != 2 || arguments[1].vt != VT_BSTR || arguments[0].vt != VT_I4) return DISP_E_TYPEMISMATCH;
            if (failingCodes.count({name, arguments[0].lVal})) return DISP_E_EXCEPTION;
            const std::string pdf = OnePagePdf();
            const bool half = halfWriting.count(name) > 0;
            if (FILE* file = _wfopen(arguments[1].bstrVal, L"wb")) {
                fwrite(pdf.data(), 1, half ? pdf.size() / 2 : pdf.size(), file);
                fclose(file);
            }
            if (half) return DISP_E_EXCEPTION;
        }
        return S_OK;
    }

private:
    HRESULT Return(VARIANT* result, const std::wstring& role) {
        if (!result) return E_INVALIDARG;
        result->vt = VT_DISPATCH;
        result->pdispVal = new FakeObject(role);
        return S_OK;
    }

    std::wstring role_;
    LONG references_ = 1;
};

class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (refuseCreate) {
            Log(L"create refused");
            ::PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
            return E_FAIL;
        }
        Log(L"Application created");
        auto* application = new FakeObject(L"Application");
        HRESULT hr = application->QueryInterface(iid, out);
        application->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const bool word = std::wstring(argv[1]) == L"word";
    logPath = argv[3];
    ReadScript(argv[2]);
    mainThread = ::GetCurrentThreadId();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static Factory factory;
    DWORD cookie = 0;
    if (FAILED(::CoRegisterClassObject(word ? kWordClsid : kPowerPointClsid, &factory, CLSCTX_LOCAL_SERVER,
                                       REGCLS_SINGLEUSE, &cookie))) {
        return 3;
    }
    // A client that never connects, or one that gave up on a hung call and
    // never releases what it holds, does not keep the server.
    const ULONGLONG started = lastCall = ::GetTickCount64();
    std::thread([started] {
        for (;;) {
            ::Sleep(250);
            const ULONGLONG now = ::GetTickCount64();
            if (now - lastCall > 5000 || now - started > 60000) ::ExitProcess(0);
        }
    }).detach();
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    ::CoRevokeClassObject(cookie);
    ::CoUninitialize();
    return 0;
}

#pragma once
// Late-bound automation calls through IDispatch: every member addressed by
// name (GetIDsOfNames with the user's default locale), arguments positional,
// only the call's success counted (no exception information is asked for).
#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <string_view>

namespace quillet::win32 {

struct DispatchReleaser {
    void operator()(IDispatch* object) const { object->Release(); }
};
// An automation object, released when it goes.
using DispatchPtr = std::unique_ptr<IDispatch, DispatchReleaser>;

// One argument or value, cleared (VariantClear) when it goes.
class Variant {
public:
    Variant() { ::VariantInit(&value_); }
    ~Variant() { ::VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    // A string (a path) as VT_BSTR, allocated with SysAllocStringLen.
    static void Bstr(Variant& out, std::u16string_view text);
    static void Int(Variant& out, LONG number);
    static void Bool(Variant& out, bool value);  // VARIANT_TRUE (-1) or VARIANT_FALSE

    VARIANT& get() { return value_; }
    const VARIANT& get() const { return value_; }

private:
    VARIANT value_;
};

// Invoke with DISPATCH_PROPERTYGET and no arguments; the result must be a
// non-null object.
DispatchPtr GetDispatchProperty(IDispatch* object, const wchar_t* name);
// Invoke with DISPATCH_PROPERTYPUT, the value and the one named argument
// DISPID_PROPERTYPUT. The caller keeps the value.
bool PutDispatchProperty(IDispatch* object, const wchar_t* name, const Variant& value);
// Invoke with DISPATCH_METHOD | DISPATCH_PROPERTYGET and the arguments in
// natural order (handed to Invoke last first, as IDispatch takes them; the
// caller keeps them). With `result` the call succeeds only when it returns a
// non-null object, which `result` then owns.
bool InvokeDispatchMethod(IDispatch* object, const wchar_t* name, const Variant* const* arguments, unsigned count,
                          DispatchPtr* result = nullptr);

}  // namespace quillet::win32

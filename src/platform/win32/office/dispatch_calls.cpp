/*
 * Turns a member name and a list of values into one IDispatch::Invoke, and reduces the answer to a
 * bool or an owned object. The name is looked up afresh for each call, so no DISPID is kept
 * between calls. Arguments stay owned by the caller's Variants, while a returned value is owned
 * here and is either cleared or moved into a DispatchPtr.
 */
#include "platform/win32/office/dispatch_calls.h"

#include <oleauto.h>

#include <vector>

namespace quillet::win32 {
namespace {

bool MemberId(IDispatch* object, const wchar_t* name, DISPID& id) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
}

// The object a successful call returned, or null.
DispatchPtr TakeObject(VARIANT& result) {
    DispatchPtr object;
    // A result of another type, say VT_I4, or a null object pointer gives null. For an object, the
    // type must become VT_EMPTY before VariantClear, which would otherwise release the reference
    // that the DispatchPtr now holds.
    if (result.vt == VT_DISPATCH && result.pdispVal) {
        object.reset(result.pdispVal);
        result.vt = VT_EMPTY;  // the reference moved into `object`
    }
    ::VariantClear(&result);
    return object;
}

}  // namespace

void Variant::Bstr(Variant& out, std::u16string_view text) {
    ::VariantClear(&out.value_);
    out.value_.vt = VT_BSTR;
    out.value_.bstrVal = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
    // After a failed allocation the value is empty, as it is after construction.
    if (!out.value_.bstrVal) out.value_.vt = VT_EMPTY;
}

void Variant::Int(Variant& out, LONG number) {
    ::VariantClear(&out.value_);
    out.value_.vt = VT_I4;
    out.value_.lVal = number;
}

void Variant::Bool(Variant& out, bool value) {
    ::VariantClear(&out.value_);
    out.value_.vt = VT_BOOL;
    out.value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

DispatchPtr GetDispatchProperty(IDispatch* object, const wchar_t* name) {
    DISPID id;
    if (!object || !MemberId(object, name, id)) return nullptr;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    ::VariantInit(&result);
    if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                              nullptr))) {
        ::VariantClear(&result);
        return nullptr;
    }
    return TakeObject(result);
}

bool PutDispatchProperty(IDispatch* object, const wchar_t* name, const Variant& value) {
    DISPID id;
    if (!object || !MemberId(object, name, id)) return false;
    VARIANT argument = value.get();  // a shallow copy: the caller clears the value
    // IDispatch expects the new value of a property put as a named argument with this reserved id.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {&argument, &named, 1, 1};
    return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters, nullptr,
                                    nullptr, nullptr));
}

bool InvokeDispatchMethod(IDispatch* object, const wchar_t* name, const Variant* const* arguments, unsigned count,
                          DispatchPtr* result) {
    // Reset first, so that the caller's pointer is null on each failing path.
    if (result) result->reset();
    DISPID id;
    if (!object || !MemberId(object, name, id)) return false;
    std::vector<VARIANT> reversed(count);  // shallow copies, last argument first
    // With four arguments, argument 0 lands in slot 3 and argument 3 in slot 0. With a count of 0
    // the array is not read and may be null. The copies must not be cleared, as their strings
    // still belong to the caller's Variants.
    for (unsigned k = 0; k < count; ++k) reversed[count - 1 - k] = arguments[k]->get();
    DISPPARAMS parameters = {count ? reversed.data() : nullptr, nullptr, count, 0};
    VARIANT returned;
    ::VariantInit(&returned);
    if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &parameters,
                              &returned, nullptr, nullptr))) {
        ::VariantClear(&returned);
        return false;
    }
    if (!result) {
        ::VariantClear(&returned);
        return true;
    }
    *result = TakeObject(returned);
    return *result != nullptr;
}

}  // namespace quillet::win32

/*
 * Each call works in two steps: GetIDsOfNames turns the member name into an id, then Invoke uses
 * that id with the flags for a get, a put or a method. A name that does not resolve fails before
 * anything is invoked. Returned objects pass through TakeObject, which moves the pointer out and
 * clears the variant.
 */
#include "convert/dispatch_calls.h"

#include <vector>

namespace quillet {
namespace {

bool TakeObject(Variant& value, std::shared_ptr<Dispatch>& result) {
    // An Object variant holding a null pointer fails as well; `result` is written only on success.
    if (value.type != VariantType::Object || !value.objectValue) {
        value.Clear();
        return false;
    }
    result = std::move(value.objectValue);
    value.Clear();
    return true;
}

}  // namespace

bool GetDispatchProperty(Dispatch& object, std::u16string_view name,
                         std::shared_ptr<Dispatch>& result) {
    DispId id = 0;
    if (!object.GetIDsOfNames(name, id)) return false;
    Variant value;
    if (!object.Invoke(id, kDispatchPropertyGet, DispatchParams{}, &value)) {
        value.Clear();
        return false;
    }
    return TakeObject(value, result);
}

bool PutDispatchProperty(Dispatch& object, std::u16string_view name, const Variant& value) {
    DispId id = 0;
    if (!object.GetIDsOfNames(name, id)) return false;
    // Automation expects the new value of a property put as a named argument under this id.
    static const DispId named[] = {kDispIdPropertyPut};
    DispatchParams params{&value, 1, named, 1};
    return object.Invoke(id, kDispatchPropertyPut, params, nullptr);
}

bool InvokeDispatchMethod(Dispatch& object, std::u16string_view name, const Variant* args,
                          unsigned argCount, std::shared_ptr<Dispatch>* result) {
    DispId id = 0;
    if (!object.GetIDsOfNames(name, id)) return false;
    // Automation expects the arguments last to first.
    std::vector<Variant> reversed;
    reversed.reserve(argCount);
    // Arguments (a, b, c) are pushed as c, b, a. Reading at i - 1 lets the unsigned counter stop
    // at 0, and an argCount of 0 gives an empty list.
    for (unsigned i = argCount; i > 0; --i) reversed.push_back(args[i - 1]);
    DispatchParams params{reversed.data(), argCount, nullptr, 0};
    Variant value;
    if (!object.Invoke(id, kDispatchMethod | kDispatchPropertyGet, params, &value)) {
        value.Clear();
        return false;
    }
    // A caller that wants no object succeeds whatever type came back.
    if (!result) {
        value.Clear();
        return true;
    }
    return TakeObject(value, *result);
}

}  // namespace quillet

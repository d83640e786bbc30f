#pragma once
// The three calls the office export makes on automation objects, each by
// member name: read an object property, set a property, call a method.
#include <initializer_list>
#include <memory>
#include <string_view>

#include "platform/office/automation.h"

namespace quillet {

// Reads the property `name`; succeeds only with a non-null object, which the
// caller then owns.
bool GetDispatchProperty(Dispatch& object, std::u16string_view name,
                         std::shared_ptr<Dispatch>& result);

// Sets the property `name` to `value`; the value stays the caller's.
bool PutDispatchProperty(Dispatch& object, std::u16string_view name, const Variant& value);

// Calls the method `name` with `args` in natural order (shallow copies; the
// caller keeps and clears its variants). With `result` given, succeeds only
// when the method returned a non-null object.
bool InvokeDispatchMethod(Dispatch& object, std::u16string_view name, const Variant* args,
                          unsigned argCount, std::shared_ptr<Dispatch>* result = nullptr);

}  // namespace quillet

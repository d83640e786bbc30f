/*
 * Each factory starts from an empty Variant and sets the type tag with its one matching field; the
 * others keep their defaults, so readers must go by the type.
 */
#include "platform/office/automation.h"

namespace quillet {

Variant Variant::String(std::u16string_view text) {
    Variant v;
    v.type = VariantType::String;
    v.stringValue.assign(text);
    return v;
}

Variant Variant::Int32(std::int32_t value) {
    Variant v;
    v.type = VariantType::Int32;
    v.intValue = value;
    return v;
}

Variant Variant::Bool(bool value) {
    Variant v;
    v.type = VariantType::Bool;
    v.boolValue = value;
    return v;
}

Variant Variant::Object(std::shared_ptr<Dispatch> object) {
    Variant v;
    v.type = VariantType::Object;
    // Takes over the caller's reference; a null pointer still yields type Object.
    v.objectValue = std::move(object);
    return v;
}

}  // namespace quillet

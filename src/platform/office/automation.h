#pragma once
// The automation interface through which the office export talks to an office
// application: objects addressed by member name, called with variant
// arguments, answering only with success or failure.
//
// It mirrors late-bound automation: a member's name is first resolved to a
// number (GetIDsOfNames), then the member is invoked by number with its
// arguments in reverse order (the last argument first). A property put carries
// one named argument, kDispIdPropertyPut.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillet {

class Dispatch;

enum class VariantType { Empty, String, Int32, Bool, Object };

// One argument or result. Copies are shallow for objects (they share the
// object); Clear releases what the variant holds.
struct Variant {
    VariantType type = VariantType::Empty;
    std::u16string stringValue;
    std::int32_t intValue = 0;
    bool boolValue = false;
    std::shared_ptr<Dispatch> objectValue;

    static Variant String(std::u16string_view text);
    static Variant Int32(std::int32_t value);
    static Variant Bool(bool value);
    static Variant Object(std::shared_ptr<Dispatch> object);
    void Clear() { *this = Variant(); }
};

using DispId = std::int32_t;
inline constexpr DispId kDispIdPropertyPut = -3;

// Invoke flags; a method call may also be a property get (both bits set).
inline constexpr std::uint16_t kDispatchMethod = 1;
inline constexpr std::uint16_t kDispatchPropertyGet = 2;
inline constexpr std::uint16_t kDispatchPropertyPut = 4;

struct DispatchParams {
    const Variant* args = nullptr;  // the last argument first
    unsigned argCount = 0;
    const DispId* namedArgs = nullptr;
    unsigned namedArgCount = 0;
};

class Dispatch {
public:
    virtual ~Dispatch() = default;
    // Resolves one member name; false when the object has no such member.
    virtual bool GetIDsOfNames(std::u16string_view name, DispId& id) = 0;
    // Calls the member; false when the call failed. `result` may be null.
    virtual bool Invoke(DispId id, std::uint16_t flags, const DispatchParams& params,
                        Variant* result) = 0;
};

}  // namespace quillet

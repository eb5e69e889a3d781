#pragma once
// The base of each component type by name, so a lookup by name ("Renderer") also finds a
// component of a derived type (MeshRenderer). Filled once at start-up by whoever declares the
// types (the Lua class binder registers every bound class with its base); read on lookups.
#include <string>
#include <string_view>

namespace bv {

class ComponentTypeNames {
public:
    // Records that `type` derives directly from `base`; a later call for the same type wins.
    static void RegisterBase(std::string_view type, std::string_view base);
    // The direct base's name, empty when none is known.
    static std::string BaseOf(std::string_view type);
    // True when some registered type derives directly from `name`, so a miss on any other name
    // costs one look-up instead of a walk per component.
    static bool IsBase(std::string_view name);
    // True when `type` is `name` or derives from it through registered bases.
    static bool IsA(std::string_view type, std::string_view name);
};

}  // namespace bv

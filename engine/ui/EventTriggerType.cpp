/*
 * Converts event kinds to and from names and integers, with one name table behind every text
 * conversion. Input that matches no kind gives an empty optional, or "Unknown" when printed.
 */
#include "engine/ui/EventTriggerType.h"

#include <array>
#include <string>

namespace bv {

namespace {

// Indexed by the enum's value, so the order must follow the enum: Drag is 5 and kNames[5] is
// "Drag".
constexpr std::array<std::string_view, kEventTriggerTypeCount> kNames{
    "PointerEnter", "PointerExit", "PointerDown", "PointerUp",   "PointerClick",
    "Drag",         "Drop",        "Scroll",      "UpdateSelected", "Select",
    "Deselect",     "Move",        "InitializePotentialDrag", "BeginDrag", "EndDrag",
    "Submit",       "Cancel"};

}  // namespace

std::string_view ToString(EventTriggerType type) {
    int i = int(type);
    return i >= 0 && i < kEventTriggerTypeCount ? kNames[size_t(i)] : std::string_view("Unknown");
}

std::optional<EventTriggerType> EventTriggerTypeFromName(std::string_view name) {
    // The match is exact, including case.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return EventTriggerType(int(i));
    return std::nullopt;
}

std::optional<EventTriggerType> EventTriggerTypeFromInt(int value) {
    if (value < 0 || value >= kEventTriggerTypeCount) return std::nullopt;
    return EventTriggerType(value);
}

std::string_view EventTriggerTypeNames() {
    // Built on the first call and kept static, so the returned view stays valid after the return.
    static const std::string all = [] {
        std::string s;
        for (auto n : kNames) s += (s.empty() ? "" : ", ") + std::string(n);
        return s;
    }();
    return all;
}

}  // namespace bv

#pragma once
// The UI event kinds. The numbers are fixed: scripts and event-trigger entries in templates store
// them, and a forwarding receiver takes them as plain integers.
#include <optional>
#include <string_view>

namespace bv {

enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

inline constexpr int kEventTriggerTypeCount = 17;

std::string_view ToString(EventTriggerType type);
std::optional<EventTriggerType> EventTriggerTypeFromName(std::string_view name);
// Any number outside 0..16 is no kind.
std::optional<EventTriggerType> EventTriggerTypeFromInt(int value);
// "PointerEnter, PointerExit, ..." for error messages.
std::string_view EventTriggerTypeNames();

}  // namespace bv

#pragma once
// Keys and typed text waiting for the UI's event system, from a window, an input script or a
// test. Producers push, the event system drains once per frame and offers the frame's keys and
// text to the selected control (an input field reads them in its UpdateSelected handler).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

enum class KeyCode {
    None = 0,
    Return,
    KeypadEnter,
    Escape,
    Tab,
    Backspace,
    Delete,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Home,
    End,
};

std::string_view ToString(KeyCode key);
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// "Return, KeypadEnter, ..." for error messages.
std::string_view KeyCodeNames();

class KeyInput {
public:
    struct Pending {
        std::vector<KeyCode> keys;  // pressed, oldest first
        std::string text;           // typed, UTF-8
    };

    static void PushKey(KeyCode key);
    static void PushText(std::string_view utf8);
    static Pending Drain();
    static bool hasPending();
};

}  // namespace bv

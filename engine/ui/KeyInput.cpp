/*
 * Holds the one queue of keys and typed text that producers fill and Drain empties, and translates
 * between key codes and their names. Keys and text are kept apart, so their order relative to each
 * other is not recorded.
 */
#include "engine/ui/KeyInput.h"

#include <array>
#include <string>
#include <utility>

namespace bv {

namespace {

// All three name functions read this table. A new KeyCode needs a row here and a larger array
// size; without one ToString answers "None" and scripts cannot name the key.
constexpr std::array<std::pair<std::string_view, KeyCode>, 12> kKeys{{
    {"Return", KeyCode::Return},
    {"KeypadEnter", KeyCode::KeypadEnter},
    {"Escape", KeyCode::Escape},
    {"Tab", KeyCode::Tab},
    {"Backspace", KeyCode::Backspace},
    {"Delete", KeyCode::Delete},
    {"LeftArrow", KeyCode::LeftArrow},
    {"RightArrow", KeyCode::RightArrow},
    {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow},
    {"Home", KeyCode::Home},
    {"End", KeyCode::End},
}};

// Main thread only, like the rest of the UI.
KeyInput::Pending& Queue() {
    static KeyInput::Pending pending;
    return pending;
}

}  // namespace

std::string_view ToString(KeyCode key) {
    for (auto& [name, k] : kKeys)
        if (k == key) return name;
    return "None";
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (auto& [n, k] : kKeys)
        if (n == name) return k;
    return std::nullopt;
}

std::string_view KeyCodeNames() {
    static const std::string all = [] {
        std::string s;
        for (auto& [n, k] : kKeys) s += (s.empty() ? "" : ", ") + std::string(n);
        return s;
    }();
    return all;
}

void KeyInput::PushKey(KeyCode key) {
    if (key != KeyCode::None) Queue().keys.push_back(key);
}

void KeyInput::PushText(std::string_view utf8) { Queue().text += utf8; }

KeyInput::Pending KeyInput::Drain() {
    Pending out;
    // Swapping with an empty Pending hands over everything and leaves the queue empty in one step.
    std::swap(out, Queue());
    return out;
}

bool KeyInput::hasPending() { return !Queue().keys.empty() || !Queue().text.empty(); }

}  // namespace bv

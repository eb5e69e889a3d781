#pragma once
// A recorded input session for headless runs: timed pointer, scroll, key and text lines (format
// in docs/input.md). Parsing checks every line before anything plays, so a bad script fails with
// its file, line and reason instead of halfway through a run. Played through the event system:
// each frame the entries that are due are pushed to PointerInput / KeyInput.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/PointerInput.h"

namespace bv {

class EventSystem;

class InputScript {
public:
    enum class Kind { Pointer, Scroll, Key, Text, TapOn, Wait, Until };
    struct Entry {
        double time = 0;  // seconds after the start of playback, or after the last wait
        Kind kind = Kind::Pointer;
        PointerPhase phase = PointerPhase::Down;
        int pointerId = 0;
        // Screen pixels, or fractions of the screen when the line used percentages.
        Vector2 position;
        bool xFraction = false, yFraction = false;
        Vector2 scrollDelta;
        KeyCode key = KeyCode::None;
        std::string text;  // typed text, or the object path of tapon, wait and until
        double timeout = 0;  // until: seconds the object may take to appear
        int line = 0;
        std::string source;  // the line as written, for the log
        bool quiet = false;  // the second half of a tap: the line is logged once
    };

    // Nullopt with "file:line: reason" in error.
    static std::optional<InputScript> Parse(std::string_view text, std::string_view fileName, std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);

    const std::vector<Entry>& entries() const { return m_Entries; }

    // Starts playing a copy at the current unscaled time through the event system (each line is
    // logged as "input: line N: ..."); the copy tells how far it got.
    static std::shared_ptr<const InputScript> Play(EventSystem& system, InputScript script, bool logEntries = true);

    // Pushes the entries due at unscaled time now (playback began at start); returns how many are
    // left.
    size_t Feed(double start, double now, bool logEntries);
    size_t remaining() const { return m_Entries.size() - m_Next; }
    bool finished() const { return remaining() == 0; }
    // An until line timed out: playback stopped there, and the run should fail with this
    // "file:line: reason".
    bool failed() const { return !m_Failure.empty(); }
    const std::string& failure() const { return m_Failure; }

    // Seconds a wait line waits before it warns that its object has not appeared.
    static constexpr double kWaitWarningSeconds = 10;

private:
    bool play(const Entry& e, bool logEntries);

    std::vector<Entry> m_Entries;
    std::string m_FileName;
    std::string m_Failure;
    size_t m_Next = 0;
    double m_SectionStart = -1;  // when the current section (after the last wait) began
    double m_WaitingSince = -1;
    bool m_Warned = false;
};

}  // namespace bv

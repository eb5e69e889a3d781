/*
 * Turns the text of an input script into timed entries and replays them against a running clock.
 * Parse reads line by line, using LineParser and the small parsing helpers, and gives up at the
 * first bad line; Load feeds it a whole file. Play registers an input source with the event system
 * that calls Feed until nothing is left or an until line has failed. Feed walks m_Entries in order
 * through m_Next, deals with the waiting lines itself and hands the due ones to play, which pushes
 * them to the pointer and key queues. Times count from m_SectionStart, which moves forward
 * whenever a wait ends.
 */
#include "engine/ui/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransformUtility.h"

namespace bv {

namespace {

// The words are views into s, so the line must outlive them. A first word that starts with '#' is
// kept, which lets Parse recognise a line that is only a comment; a '#' inside a word, as in a#b,
// is ordinary text.
std::vector<std::string_view> SplitWords(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        // A word starting with '#' begins a comment.
        if (i > start && s[start] == '#' && !words.empty()) break;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Succeeds only when the whole word is a number, so "5x" fails. from_chars also accepts "inf" and
// "nan", which the isfinite test turns away.
bool ParseNumber(std::string_view word, double& out) {
    if (word.empty()) return false;
    // from_chars has no leading '+'.
    if (word.front() == '+') word.remove_prefix(1);
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

// "540" pixels or "50%" of the screen.
bool ParseCoordinate(std::string_view word, float& out, bool& fraction) {
    // "50%" gives out = 0.5 with fraction set, and play later multiplies it by the screen size. A
    // lone "%" leaves an empty word, which ParseNumber refuses.
    fraction = !word.empty() && word.back() == '%';
    if (fraction) word.remove_suffix(1);
    double v = 0;
    if (!ParseNumber(word, v)) return false;
    out = float(fraction ? v / 100.0 : v);
    return true;
}

// Text after the verb: verbatim, or a quoted string with \n \t \" \\ escapes.
bool ParseText(std::string_view rest, std::string& out, std::string& why) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // Unquoted text runs to the end of the line, including trailing blanks and any '#'. Quotes are
    // needed for leading blanks or escapes.
    if (rest.empty() || rest.front() != '"') {
        out = std::string(rest);
        if (out.empty()) why = "text needs something to type";
        return !out.empty();
    }
    out.clear();
    for (size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '"') {
            // Only blanks may follow the closing quote.
            std::string_view tail = rest.substr(i + 1);
            if (tail.find_first_not_of(" \t") != std::string_view::npos) {
                why = "unexpected text after the closing quote";
                return false;
            }
            return true;
        }
        // A backslash at the very end of the line has nothing to escape; it is added as it stands
        // and the line then fails for lack of a closing quote.
        if (c == '\\' && i + 1 < rest.size()) {
            char e = rest[++i];
            if (e == 'n') out += '\n';
            else if (e == 't') out += '\t';
            else if (e == '"' || e == '\\') out += e;
            else {
                why = std::string("unknown escape \\") + e;
                return false;
            }
            continue;
        }
        out += c;
    }
    why = "the quoted text has no closing quote";
    return false;
}

// A cursor over one line's words. point and options start at next and advance it, so they must be
// called in the order the words appear; on failure they leave the reason in why for Parse to
// report.
struct LineParser {
    std::vector<std::string_view> words;
    size_t next = 0;
    std::string why;

    bool point(InputScript::Entry& e) {
        if (next + 2 > words.size()) return fail("needs x and y");
        if (!ParseCoordinate(words[next], e.position.x, e.xFraction)) return fail("bad x '" + std::string(words[next]) + "'");
        if (!ParseCoordinate(words[next + 1], e.position.y, e.yFraction))
            return fail("bad y '" + std::string(words[next + 1]) + "'");
        next += 2;
        return true;
    }
    bool options(InputScript::Entry& e) {
        for (; next < words.size(); ++next) {
            std::string_view w = words[next];
            if (!w.starts_with("id=")) return fail("unexpected '" + std::string(w) + "'");
            // The id is read as a double so that a fraction such as 1.5 is recognised and refused,
            // and the range is checked before the cast to int.
            double id = 0;
            if (!ParseNumber(w.substr(3), id) || id != std::floor(id) || id < -3 || id > 1000)
                return fail("bad pointer id '" + std::string(w.substr(3)) + "' (-3..-1 mouse buttons, 0.. touches)");
            e.pointerId = int(id);
        }
        return true;
    }
    bool fail(std::string reason) {
        why = std::move(reason);
        return false;
    }
};

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view fileName, std::string& error) {
    InputScript script;
    script.m_FileName = std::string(fileName);
    double last = 0;
    int lineNo = 0;
    size_t pos = 0;
    // Using <= lets the last line through when it has no newline: for "a\nb" pos goes 0, 2, 4 and
    // stops past size 3. A closing newline adds one empty line, which is skipped below.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto fail = [&](const std::string& why) {
            error = std::string(fileName) + ":" + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        LineParser p;
        p.words = SplitWords(line);
        // Skipped lines have already been counted, so the line numbers in messages match the file.
        if (p.words.empty() || p.words[0].starts_with("#")) continue;
        if (p.words.size() < 2) return fail("expected '<time> <action> ...'");

        Entry e;
        e.line = lineNo;
        e.source = std::string(line.substr(line.find_first_not_of(" \t")));
        std::string_view t = p.words[0];
        double time = 0;
        // After a line at 2 s, "+0.5" means 2.5 s, while a plain "0.5" is refused as going
        // backwards. ParseNumber drops the '+', so it has to be noticed here.
        bool relative = t.starts_with("+");
        if (!ParseNumber(t, time) || time < 0) return fail("bad time '" + std::string(t) + "' (seconds, or +seconds after the line before)");
        e.time = relative ? last + time : time;
        // The slack absorbs rounding: 0.1 followed by +0.2 sums to slightly more than 0.3, and a
        // next line at 0.3 must still pass.
        if (e.time + 1e-9 < last) return fail("time " + std::string(t) + " is before the line before");
        last = e.time;

        std::string_view verb = p.words[1];
        p.next = 2;
        bool ok = true;
        if (verb == "down" || verb == "move" || verb == "up" || verb == "cancel" || verb == "tap") {
            e.kind = Kind::Pointer;
            e.phase = verb == "down" ? PointerPhase::Down
                    : verb == "move" ? PointerPhase::Move
                    : verb == "cancel" ? PointerPhase::Cancel
                                       : PointerPhase::Up;
            ok = p.point(e) && p.options(e);
            // A tap becomes two entries with the same time and place. The Down copy is stored
            // here, and e itself, already given the Up phase above, follows at the end of the
            // loop.
            if (ok && verb == "tap") {
                Entry down = e;
                down.phase = PointerPhase::Down;
                script.m_Entries.push_back(down);
                e.quiet = true;
            }
        } else if (verb == "scroll") {
            e.kind = Kind::Scroll;
            e.pointerId = -1;
            ok = p.point(e);
            double dx = 0, dy = 0;
            // Exactly two words must remain after the point, so scroll takes no id option.
            if (ok && (p.next + 2 != p.words.size() || !ParseNumber(p.words[p.next], dx) || !ParseNumber(p.words[p.next + 1], dy)))
                ok = p.fail("scroll needs x y dx dy");
            e.scrollDelta = {float(dx), float(dy)};
        } else if (verb == "key") {
            e.kind = Kind::Key;
            if (p.words.size() != 3) {
                ok = p.fail("key needs one key name (" + std::string(KeyCodeNames()) + ")");
            } else if (auto key = KeyCodeFromName(p.words[2])) {
                e.key = *key;
            } else {
                ok = p.fail("unknown key '" + std::string(p.words[2]) + "' (one of: " + std::string(KeyCodeNames()) + ")");
            }
        } else if (verb == "tapon" || verb == "wait") {
            e.kind = verb == "wait" ? Kind::Wait : Kind::TapOn;
            // The path is cut from the line, not taken from the words, so object names may contain
            // spaces: "1 tapon Menu/Play Button # go" yields "Menu/Play Button". The time has
            // already parsed as a number, so the first match of the verb is the verb itself.
            size_t at = line.find(verb) + verb.size();
            std::string_view rest = line.substr(at);
            if (size_t hash = rest.find(" #"); hash != std::string_view::npos) rest = rest.substr(0, hash);
            size_t first = rest.find_first_not_of(" \t");
            size_t lastChar = rest.find_last_not_of(" \t");
            if (first == std::string_view::npos) ok = p.fail(std::string(verb) + " needs an object path, e.g. LobbyPanel/Back");
            else e.text = std::string(rest.substr(first, lastChar - first + 1));
        } else if (verb == "until") {
            // until <seconds> <object path>: a wait that fails the run when the object is late.
            e.kind = Kind::Until;
            if (p.words.size() < 4) {
                ok = p.fail("until needs seconds and an object path, e.g. until 20 UI/LobbyPanel");
            } else if (!ParseNumber(p.words[2], e.timeout) || e.timeout <= 0 || p.words[2].front() == '+') {
                ok = p.fail("bad timeout '" + std::string(p.words[2]) + "' (seconds above 0)");
            } else {
                // words[2] is a view into line, so pointer arithmetic finds where it ends.
                // Searching for its text could hit the time instead, as in "20 until 20
                // UI/LobbyPanel".
                std::string_view rest = line.substr(size_t(p.words[2].data() + p.words[2].size() - line.data()));
                if (size_t hash = rest.find(" #"); hash != std::string_view::npos) rest = rest.substr(0, hash);
                size_t first = rest.find_first_not_of(" \t");
                size_t lastChar = rest.find_last_not_of(" \t");
                if (first == std::string_view::npos) ok = p.fail("until needs an object path after its seconds");
                else e.text = std::string(rest.substr(first, lastChar - first + 1));
            }
        } else if (verb == "text") {
            e.kind = Kind::Text;
            size_t at = line.find("text") + 4;
            ok = ParseText(line.substr(at), e.text, p.why);
        } else {
            ok = p.fail("unknown action '" + std::string(verb) +
                        "' (down, move, up, cancel, tap, tapon, scroll, key, text, wait, until)");
        }
        if (!ok) return fail(p.why);
        // Lines after a wait count from the moment it ended.
        if (e.kind == Kind::Wait || e.kind == Kind::Until) last = 0;
        script.m_Entries.push_back(std::move(e));
    }
    return script;
}

// Binary mode keeps the bytes as they are on disk; Parse strips the '\r' of Windows line ends. The
// path also serves as the file name in messages.
std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the input script";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path, error);
}

namespace {

// The centre of an active UI object's rectangle on the screen.
std::optional<Vector2> ScreenCentre(const std::string& path) {
    // The path is looked up when the tap plays, so the tap lands where the object is at that
    // moment. The centre goes from local to world space, then to the screen through the camera of
    // the enclosing canvas.
    GameObject* obj = GameObject::Find(path);
    RectTransform* rt = obj ? obj->rectTransform() : nullptr;
    if (!rt) return std::nullopt;
    Vector2 c = rt->rect().center();
    Vector3 world = rt->TransformPoint({c.x, c.y, 0});
    Canvas* canvas = obj->GetComponentInParent<Canvas>();
    return RectTransformUtility::WorldToScreenPoint(RectTransformUtility::EventCamera(canvas), world);
}

}  // namespace

bool InputScript::play(const Entry& e, bool logEntries) {
    const float w = float(Screen::width()), h = float(Screen::height());
    // Fractions are resolved against the screen size at the moment of playing: 50% of a 1080 pixel
    // width is 540.
    Vector2 p{e.xFraction ? e.position.x * w : e.position.x, e.yFraction ? e.position.y * h : e.position.y};
    if (logEntries && !e.quiet) Log::Info("input: line " + std::to_string(e.line) + ": " + e.source);
    const double now = Time::unscaledTime();
    switch (e.kind) {
        case Kind::Pointer: PointerInput::Push({e.pointerId, e.phase, p, now}); break;
        case Kind::Scroll: {
            PointerInput::Push({-1, PointerPhase::Scroll, p, now, e.scrollDelta});
            break;
        }
        case Kind::Key: KeyInput::PushKey(e.key); break;
        case Kind::Text: KeyInput::PushText(e.text); break;
        // A missing object is logged as an error but does not set m_Failure, so the script carries
        // on with the next line.
        case Kind::TapOn:
            if (auto centre = ScreenCentre(e.text)) {
                PointerInput::Push({e.pointerId, PointerPhase::Down, *centre, now});
                PointerInput::Push({e.pointerId, PointerPhase::Up, *centre, now});
            } else {
                Log::Error("input: line " + std::to_string(e.line) + ": no active UI object '" + e.text + "' to tap");
            }
            break;
        case Kind::Wait:
        case Kind::Until: break;
    }
    return true;
}

// Plays entries strictly in order and stops at the first one not yet due. With start = 10, a line
// at 2 is due at 12; if a wait then ends at 15, a following line at 0.5 is due at 15.5.
size_t InputScript::Feed(double start, double now, bool logEntries) {
    if (m_SectionStart < 0) m_SectionStart = start;
    while (m_Next < m_Entries.size() && !failed()) {
        const Entry& e = m_Entries[m_Next];
        if (e.time > now - m_SectionStart + 1e-9) break;
        if (e.kind == Kind::Wait || e.kind == Kind::Until) {
            // The clock of a wait starts when its line is first reached, not when the section
            // began: "until 20" reached at 12 fails from 32 on.
            if (m_WaitingSince < 0) m_WaitingSince = now;
            // The object is looked for before the timeout is tested, so one that shows up right at
            // the deadline still counts.
            if (!GameObject::Find(e.text)) {
                if (e.kind == Kind::Until && now - m_WaitingSince >= e.timeout - 1e-9) {
                    std::ostringstream why;
                    why << m_FileName << ":" << e.line << ": '" << e.text << "' did not appear within " << e.timeout << " s";
                    // Setting the failure ends this loop and keeps later calls out of it. m_Next
                    // stays on the failed line, so remaining() does not reach 0.
                    m_Failure = why.str();
                    Log::Error("input: " + m_Failure);
                    break;
                }
                if (e.kind == Kind::Wait && !m_Warned && now - m_WaitingSince >= kWaitWarningSeconds) {
                    Log::Warning("input: line " + std::to_string(e.line) + ": still waiting for '" + e.text + "'");
                    m_Warned = true;
                }
                break;
            }
            if (logEntries) Log::Info("input: line " + std::to_string(e.line) + ": " + e.source);
            // The new section starts now, and the waiting state is cleared for the next wait. The
            // loop goes on, so lines at time 0 after the wait play in this same call.
            m_SectionStart = now;
            m_WaitingSince = -1;
            m_Warned = false;
            ++m_Next;
            continue;
        }
        play(e, logEntries);
        ++m_Next;
    }
    return remaining();
}

std::shared_ptr<const InputScript> InputScript::Play(EventSystem& system, InputScript script, bool logEntries) {
    // The callback and the caller share this one copy, which is how the caller sees its progress
    // and failure.
    auto state = std::make_shared<InputScript>(std::move(script));
    double start = Time::unscaledTime();
    // The callback needs its own id to remove itself, but the id exists only once addInputSource
    // has returned, hence the shared box that is filled in afterwards.
    auto id = std::make_shared<int>(0);
    *id = system.addInputSource([state, start, id, logEntries, &system] {
        const size_t left = state->Feed(start, Time::unscaledTime(), logEntries);
        if (left == 0 || state->failed()) {
            if (logEntries && left == 0) Log::Info("input: script finished");
            system.removeInputSource(*id);
        }
    });
    return state;
}

}  // namespace bv

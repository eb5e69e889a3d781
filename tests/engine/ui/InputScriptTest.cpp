/*
 * Checks a small text language for timed input, from reading its lines to playing them against
 * live UI objects. Parse turns text into a list of entries, or gives back an empty result and an
 * error that names file, line and reason. Play takes the event system and a parsed script and
 * returns a handle that tells whether the run has finished or failed. Playing advances with engine
 * frames, so the tests start it, run the engine for a set time, and then look at recorded clicks,
 * events and log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputScript.h"
#include "tests/engine/ui/UiEventRecorder.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

class InputScriptTest : public EngineTest {};

TEST_F(InputScriptTest, MalformedLinesFailWithFileLineAndReason) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0.5 tap 10\n", "login.input:1: needs x and y"},
        {"# header\n\n0.5 tap 10 20\nsoon tap 1 2\n", "login.input:4: bad time 'soon'"},
        {"1 tap 1 2\n0.5 tap 1 2\n", "login.input:2: time 0.5 is before the line before"},
        {"1 poke 1 2\n", "login.input:1: unknown action 'poke' (down, move, up, cancel, tap, tapon, scroll, key, text, wait, until)"},
        {"1 until\n", "login.input:1: until needs seconds and an object path"},
        {"1 until 20\n", "login.input:1: until needs seconds and an object path"},
        {"1 until UI/LobbyPanel/Back\n", "login.input:1: until needs seconds and an object path"},
        {"1 until soon UI/LobbyPanel\n", "login.input:1: bad timeout 'soon' (seconds above 0)"},
        {"1 until 0 UI/LobbyPanel\n", "login.input:1: bad timeout '0'"},
        {"1 until -5 UI/LobbyPanel\n", "login.input:1: bad timeout '-5'"},
        {"1 until +5 UI/LobbyPanel\n", "login.input:1: bad timeout '+5'"},
        {"1 until 5   # the lobby\n", "login.input:1: until needs seconds and an object path"},
        {"1 down 1 2 id=x\n", "login.input:1: bad pointer id 'x'"},
        {"1 down 1 2 finger\n", "login.input:1: unexpected 'finger'"},
        {"1 key Enter\n", "login.input:1: unknown key 'Enter' (one of: Return, KeypadEnter"},
        {"1 text \"open\n", "login.input:1: the quoted text has no closing quote"},
        {"1 text\n", "login.input:1: text needs something to type"},
        {"1 scroll 1 2 3\n", "login.input:1: scroll needs x y dx dy"},
        {"-1 tap 1 2\n", "login.input:1: bad time '-1'"},
        {"1\n", "login.input:1: expected '<time> <action> ...'"},
        {"1 tap 1x 2\n", "login.input:1: bad x '1x'"},
        {"1 tapon   \n", "login.input:1: tapon needs an object path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "login.input", error));
        // rfind with position 0 can match at the very start or not at all, which makes it a prefix
        // test. It lets a case leave out a long tail, such as the list of key names.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::string error;
    // A file that cannot be read is reported the same way as a bad line: an empty result with the
    // reason in the error text.
    EXPECT_FALSE(InputScript::Load("/nonexistent/x.input", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST_F(InputScriptTest, LinesReadAsWritten) {
    std::string error;
    // The text mixes line endings and forms of value on purpose: a carriage return on the first
    // line, percentages, relative times, a negative pointer id, quoted and bare text, and a
    // comment after an action.
    auto script = InputScript::Parse(
        "# login, then type a name\r\n"
        "0.5 tap 50% 25%\n"
        "+0.25 down 100 200 id=-1\n"
        "+0 move 110.5 200 id=-1\n"
        "1.0 up 110.5 200 id=-1\n"
        "1.5 text \"Ann \\\"A\\\"\\n\"\n"
        "1.5 text plain words  here\n"
        "2 key Escape\n"
        "2 scroll 10 20 0 -2   # wheel down\n",
        "s.input", error);
    ASSERT_TRUE(script) << error;
    const auto& e = script->entries();
    ASSERT_EQ(e.size(), 9u);  // tap is a down and an up
    EXPECT_EQ(e[0].phase, PointerPhase::Down);
    EXPECT_EQ(e[1].phase, PointerPhase::Up);
    EXPECT_TRUE(e[0].xFraction && e[0].yFraction);
    // Relative times add to the line before: 0.5 + 0.25 = 0.75, and "+0" stays at 0.75. The
    // entries hold the resulting absolute times.
    EXPECT_DOUBLE_EQ(e[2].time, 0.75);
    EXPECT_DOUBLE_EQ(e[3].time, 0.75);
    EXPECT_EQ(e[3].pointerId, -1);
    EXPECT_FLOAT_EQ(e[3].position.x, 110.5f);
    // Quoted text has its escapes resolved, here inner quotes and a line break. Bare text is taken
    // as it stands, so the double space inside it survives.
    EXPECT_EQ(e[5].text, "Ann \"A\"\n");
    EXPECT_EQ(e[6].text, "plain words  here");
    EXPECT_EQ(e[7].key, KeyCode::Escape);
    EXPECT_EQ(e[8].scrollDelta.y, -2);
    EXPECT_EQ(e[8].line, 9);
}

TEST_F(InputScriptTest, PlaysThroughTheEventSystemOnTime) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeRect("Login", canvas->transform(), {200, 100});
    rt->gameObject()->AddComponent<Image>();
    auto* button = rt->gameObject()->AddComponent<Button>();
    std::vector<double> clicks;
    // The listener writes to a local vector by reference, so that vector has to stay alive for as
    // long as the engine runs in this test.
    button->onClick().AddListener([&] { clicks.push_back(Time::unscaledTime()); });
    std::vector<std::string> typed;

    std::string error;
    auto script = InputScript::Parse("0.5 tap 50% 50%\n1.0 down 540 960\n1.2 up 540 960\n1.3 text hi\n", "s.input", error);
    ASSERT_TRUE(script) << error;
    EventSystem* es = EventSystem::current();
    auto playing = InputScript::Play(*es, *script);
    // The run stops between the release at 1.2 and the text line at 1.3, so both clicks are in
    // while the script still has a line to play.
    engine().runFor(1.25);
    EXPECT_FALSE(playing->finished());
    ASSERT_EQ(clicks.size(), 2u);
    // Handled in the first frame at or after the line's time (frames are 1/30 s).
    EXPECT_NEAR(clicks[0], 0.5, 1.0 / 30 + 1e-6);
    // The tolerance above would also accept a click that came too early. This bound rules that
    // out, with a tiny allowance for rounding in the summed frame times.
    EXPECT_GE(clicks[0], 0.5 - 1e-9);
    EXPECT_NEAR(clicks[1], 1.2, 1.0 / 30 + 1e-6);
    // The time is now about 1.45 s, past the last line at 1.3, so that line has been played and
    // logged and the script counts as finished.
    engine().runFor(0.2);
    EXPECT_TRUE(log().contains("input: line 4: 1.3 text hi"));
    EXPECT_TRUE(log().contains("input: script finished"));
    EXPECT_TRUE(playing->finished());
}

TEST_F(InputScriptTest, LinesOfOneFrameKeepTheirOrder) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeRect("List", canvas->transform(), {400, 400});
    rt->gameObject()->AddComponent<Image>();
    std::vector<std::string> journal;
    rt->gameObject()->AddComponent<UiEventRecorder>(&journal);
    std::string error;
    // Three lines share the time 0.1 and fall into the same frame. The scroll must reach the
    // object between press and release; handling pointers and scrolls in separate batches would
    // move it in the journal below.
    auto script = InputScript::Parse("0.1 down 540 960 id=-1\n0.1 scroll 540 960 0 -1\n0.1 up 540 960 id=-1\n", "s.input", error);
    ASSERT_TRUE(script) << error;
    InputScript::Play(*EventSystem::current(), *script);
    engine().runFor(0.2);
    EXPECT_EQ(journal, (std::vector<std::string>{"List.PointerEnter", "List.PointerDown", "List.InitializePotentialDrag",
                                                 "List.Scroll", "List.PointerUp", "List.PointerClick"}));
}

TEST_F(InputScriptTest, WaitHoldsTheLinesAfterItUntilTheObjectIsThere) {
    Canvas* canvas = MakeCanvas();
    std::vector<double> clicks;
    std::string error;
    auto script = InputScript::Parse("0.1 wait Canvas/Lobby/Back  # the lobby is up\n0.5 tapon Canvas/Lobby/Back\n0.6 tapon Canvas/Nowhere\n",
                                     "s.input", error);
    ASSERT_TRUE(script) << error;
    auto playing = InputScript::Play(*EventSystem::current(), *script);
    // Both later lines are long past their written times by now, yet the wait, which has no time
    // limit, still holds them back. It logs a warning and does not fail the script.
    engine().runFor(12);
    EXPECT_TRUE(log().contains(LogType::Warning, "input: line 1: still waiting for 'Canvas/Lobby/Back'"));

    // The lobby opens with its back button somewhere off-centre.
    RectTransform* lobby = MakeRect("Lobby", canvas->transform(), {1080, 1920});
    RectTransform* back = MakeRect("Back", lobby, {120, 80});
    // The button sits well away from the centre, so a tap by path has to work out where the object
    // is.
    back->setAnchoredPosition({-400, 800});
    back->gameObject()->AddComponent<Image>();
    back->gameObject()->AddComponent<Button>()->onClick().AddListener([&] { clicks.push_back(Time::unscaledTime()); });
    double opened = Time::unscaledTime();
    engine().runFor(1);
    ASSERT_EQ(clicks.size(), 1u);
    // The times after a wait count from the moment it is met. The tap written at 0.5 comes 0.5 s
    // after the lobby opens, not the 0.4 s that separates it from the wait's own 0.1; that would
    // fall outside the tolerance of 2 / 30, about 0.067.
    EXPECT_NEAR(clicks[0] - opened, 0.5, 2.0 / 30);
    // A tap on a missing object is logged as an error and the script goes on to its end, unlike an
    // until that runs out.
    EXPECT_TRUE(log().contains(LogType::Error, "input: line 3: no active UI object 'Canvas/Nowhere' to tap"));
    EXPECT_TRUE(playing->finished());
}

TEST_F(InputScriptTest, UntilHoldsTheLinesAfterItAndFailsTheSessionWhenItsObjectIsLate) {
    Canvas* canvas = MakeCanvas();
    int clicks = 0;
    std::string error;
    auto script = InputScript::Parse("0 until 2 Canvas/Lobby/Back   # the lobby is up\n"
                                     "+0.5 tapon Canvas/Lobby/Back\n"
                                     "+0 until 1.5 Canvas/Battle Panel\n"
                                     "+0.1 tapon Canvas/Lobby/Back\n",
                                     "lobby.input", error);
    ASSERT_TRUE(script) << error;
    // The path contains a space, so it must not be cut at the first word, while the trailing
    // comment on the first line must go.
    ASSERT_EQ(script->entries()[2].text, "Canvas/Battle Panel") << "the path is the rest of the line";
    EXPECT_DOUBLE_EQ(script->entries()[2].timeout, 1.5);
    auto playing = InputScript::Play(*EventSystem::current(), *script);
    engine().runFor(1.5);  // within its 2 s

    RectTransform* lobby = MakeRect("Lobby", canvas->transform(), {1080, 1920});
    RectTransform* back = MakeRect("Back", lobby, {120, 80});
    back->gameObject()->AddComponent<Image>();
    back->gameObject()->AddComponent<Button>()->onClick().AddListener([&] { ++clicks; });
    engine().runFor(1);
    EXPECT_EQ(clicks, 1) << "the tap half a second after the lobby came";
    EXPECT_FALSE(playing->failed());

    // No battle panel comes: 1.5 s after that line began waiting (just after the tap, about 0.5 s
    // ago) the session stops there.
    engine().runFor(0.9);
    // About 0.5 s of waiting had passed before this run, so 0.9 more makes 1.4, just short of the
    // limit of 1.5. The next 0.2 s takes it over.
    EXPECT_FALSE(playing->failed());
    engine().runFor(0.2);
    ASSERT_TRUE(playing->failed());
    EXPECT_EQ(playing->failure(), "lobby.input:3: 'Canvas/Battle Panel' did not appear within 1.5 s");
    EXPECT_TRUE(log().contains(LogType::Error, "input: lobby.input:3: 'Canvas/Battle Panel' did not appear within 1.5 s"));
    engine().runFor(1);
    EXPECT_EQ(clicks, 1) << "nothing after the failed line plays";
    // The failed until stays in the count together with the tap after it. The further second that
    // has just run is ample for that tap's 0.1 s delay, so a playing script would have clicked
    // again.
    EXPECT_EQ(playing->remaining(), 2u);
}

}  // namespace
}  // namespace bv::test

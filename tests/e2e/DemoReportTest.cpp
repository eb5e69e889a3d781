// scripts/demo-report judges a played run from its timeline: every stage in order, and the lines
// the game's parts log, each after the stage before its own. A run that lacks one must fail the
// demo, or the demo would pass with the effects or the gestures silently gone.
#include <nlohmann/json.hpp>

#include "tests/e2e/BootFixture.h"

namespace bv::e2e {
namespace {

// The sample's stages and the lines its parts log in a good run, in the order they come.
std::vector<std::string> GoodRun() {
    // The stage lines count up from 1 to 18 with the part lines between them, such as the three
    // effects lines between battle-loading and battle. Positions matter as well as order: the test
    // below inserts a line by index, so adding or removing one among the first twelve moves where
    // it lands.
    return {
        "[lua] stage 1 boot at 0.10 s (frame 3): content 42",
        "[lua] controls: name field ready with 'Guest'",
        "[lua] stage 2 login at 0.43 s (frame 13): panel open",
        "[lua] controls: player name 'Ann'",
        "[lua] stage 3 guest at 1.70 s (frame 51): guest x",
        "[lua] stage 4 clash at 2.07 s (frame 62): error 10",
        "[lua] stage 5 linked at 2.10 s (frame 63): google.com Ann",
        "[lua] stage 6 shared at 2.47 s (frame 74): Shared",
        "[lua] controls: 12 rooms, list scrolled to 0.00",
        "[lua] widgets: rank list of 10000 rows, 10 row objects alive",
        "[lua] widgets: hero preview ready",
        "[lua] stage 7 lobby at 3.13 s (frame 94): scene Lobby",
        "[lua] stage 8 guide at 3.27 s (frame 98): pointing at NoticeButton, listening: true",
        "[lua] events: click NoticeButton",
        "[lua] guide: screen tapped, the guide closes",
        "[lua] stage 9 popup at 3.73 s (frame 112): over the lobby",
        "[lua] popup: closed by a tap outside the card",
        "[lua] stage 10 popup-closed at 4.27 s (frame 128): by a tap outside the card",
        "[lua] controls: room list dragged to 0.34",
        "[lua] widgets: event page 1",
        "[lua] widgets: tab 1 shown",
        "[lua] widgets: reward claimed, the button greys",
        "[lua] lobby: hero turned by -86 degrees",
        "[lua] lobby: rank list moved to row 9",
        "[lua] stage 11 back-to-login at 9.57 s (frame 287): back",
        "[lua] stage 12 lobby-again at 10.13 s (frame 304): scene Lobby",
        "[lua] stage 13 battle-loading at 10.53 s (frame 316): the cover is up, 90%",
        "[lua] effects: bloom over Main Camera",
        "[lua] effects: lightning from Hero to Enemy",
        "[lua] effects: hit pack started on Enemy (2 objects)",
        "[lua] stage 14 battle at 11.03 s (frame 331): scene Battle",
        "[lua] stage 15 battle-server at 11.07 s (frame 332): room battle, Guest_demo says \"attack!\"",
        "[lua] stage 16 language at 11.60 s (frame 348): Indonesian -> English",
        "[lua] effects: hit pack done on Enemy",
        "[lua] effects: lightning done",
        "[lua] stage 17 back-to-lobby at 13.37 s (frame 401): scene Lobby",
        "[lua] stage 18 quit at 13.70 s (frame 411): 17 stages",
    };
}

// Takes the run by value, so the caller's list stays whole. rfind with position 0 matches only at
// the beginning of a line. A prefix that matches nothing changes nothing, while a short one takes
// more: "[lua] stage 1" would also drop stages 10 to 18.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& start) {
    std::erase_if(lines, [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    return lines;
}

// One run and the verdict expected for it. playedByInput adds --input to the command; without it,
// the run that lacks the event page line and both lobby lines is still expected to exit with 0.
struct ReportCase {
    const char* name;
    std::vector<std::string> lines;
    bool playedByInput;
    int exitCode;
    std::vector<std::string> printed;  // each must appear in the report's output
};

// Runs the real script on variations of GoodRun, with the unchanged run as the control. The hit
// pack case expects "NOT every stage reached" although all 18 stage lines are present, so that
// verdict covers the part lines too.
TEST_F(BootTest, TheDemoReportFailsARunThatLacksAPartsLine) {
    // The bloom line arrives before the battle is loading: too early to count for the battle.
    std::vector<std::string> early = Without(GoodRun(), "[lua] effects: bloom");
    // Index 12 is the slot right after the stage 7 lobby line, so the bloom lands before guide
    // instead of after battle-loading. The line removed above stood at index 27, so its removal
    // does not shift this slot.
    early.insert(early.begin() + 12, "[lua] effects: bloom over Main Camera");
    const ReportCase cases[] = {
        {"a good run", GoodRun(), true, 0, {"play: every stage reached (18 stages", "ok: the hit pack on the enemy"}},
        {"no hit pack", Without(GoodRun(), "[lua] effects: hit pack started"), true, 1,
         {"NOT seen: the hit pack on the enemy", "check failed: battle: the hit pack on the enemy",
          "play: NOT every stage reached"}},
        {"no tap outside, played by the input script", Without(GoodRun(), "[lua] popup: closed"), true, 1,
         {"NOT seen: the pop-up closed by a tap outside its card"}},
        {"no gestures, the game played itself", Without(Without(GoodRun(), "[lua] widgets: event page"), "[lua] lobby:"),
         false, 0, {"play: every stage reached"}},
        {"the bloom before its stage", early, true, 1, {"NOT seen: the bloom camera over the arena"}},
        {"a stage missing", Without(GoodRun(), "[lua] stage 8 guide"), true, 1, {"MISSING  guide"}},
    };
    // Numbers a directory for each case, report1 to report6, so a page left by one case cannot
    // satisfy the check of the next.
    int n = 0;
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path work = m_Dir / ("report" + std::to_string(++n));
        fs::create_directories(work);
        // The summary gives exit code 0 in all cases, so a failing verdict has to come from the
        // timeline.
        nlohmann::json play = {{"summary", {{"exitCode", 0}}}, {"script", nlohmann::json::array()}};
        double t = 0;
        // Times rise by 0.1 per line and are independent of those in the text: the good run's last
        // line gets about 3.7, though it says 13.70 s.
        for (const std::string& line : c.lines) play["script"].push_back({{"t", t += 0.1}, {"line", line}});
        test::WriteFile(work / "play.json", play.dump());
        std::vector<std::string> argv{(test::SourceDir() / "scripts/demo-report").string(), work.string()};
        if (c.playedByInput) argv.push_back("--input");
        const fs::path out = work / "report.txt";
        EXPECT_EQ(test::RunProgram(argv, out.string()), c.exitCode) << test::ReadFile(out);
        const std::string text = test::ReadFile(out);
        // A substring search leaves the order and the rest of each line open. The "play: " prefix
        // matters: "play: NOT every stage reached" does not contain "play: every stage reached".
        for (const std::string& p : c.printed) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
        EXPECT_TRUE(fs::exists(work / "index.html")) << "the page is written either way";
    }
}

}  // namespace
}  // namespace bv::e2e

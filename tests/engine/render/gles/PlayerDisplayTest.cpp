/*
 * Checks how display options are parsed, how opening a window fails without a display, and which
 * frames are written to disk. Parsing takes one option per call from an argument vector, and the
 * filled DisplayOptions go to PlayerDisplay::Start, after which running the engine's frames drives
 * the writing. The first two tests do not use the rendering fixture, so they also run where no
 * OpenGL ES device exists; the last is skipped there.
 */
#include "engine/render/gles/PlayerDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/gles/Window.h"
#include "tests/engine/render/gles/RenderFixture.h"
#include "tests/support/TempDir.h"

namespace bv::test {
namespace {

TEST(PlayerDisplayOptions, ParsesScreenshotsAndRefusesBadValues) {
    struct Case {
        std::vector<std::string> args;
        // 1 for an option that was taken, -1 for one with a bad or missing value, 0 for one that
        // ParseOption does not handle.
        int result;
        const char* error;
    } cases[] = {
        {{"--screenshot", "30:boot.png"}, 1, ""},
        {{"--screenshot", "0:boot.png"}, -1, "FRAME:FILE.png"},
        {{"--screenshot", "x:boot.png"}, -1, "FRAME:FILE.png"},
        {{"--screenshot", "30:"}, -1, "FRAME:FILE.png"},
        {{"--screenshot", "30"}, -1, "FRAME:FILE.png"},
        {{"--screenshot"}, -1, "FRAME:FILE.png"},
        {{"--screenshot-every", "10", "shots"}, 1, ""},
        {{"--screenshot-every", "-1", "shots"}, -1, "N DIR"},
        {{"--screenshot-every", "10"}, -1, "N DIR"},
        {{"--window"}, 1, ""},
        {{"--no-draw"}, 1, ""},
        {{"--frames", "3"}, 0, ""},
    };
    for (const Case& c : cases) {
        DisplayOptions o;
        size_t i = 0;
        std::string error;
        EXPECT_EQ(PlayerDisplay::ParseOption(c.args, i, o, &error), c.result) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (c.result == 1) {
            // The index stops on the last argument used, not past it, so the caller's own ++i
            // reaches the next option: "--screenshot-every 10 shots" ends at 2, "--window" stays
            // at 0.
            EXPECT_EQ(i, c.args.size() - 1) << c.args[0];
        }
    }
    DisplayOptions o;
    std::vector<std::string> args = {"--screenshot", "5:a.png", "--screenshot", "9:dir/b.png"};
    for (size_t i = 0; i < args.size(); ++i) ASSERT_EQ(PlayerDisplay::ParseOption(args, i, o, nullptr), 1);
    EXPECT_EQ(o.shots, (std::vector<std::pair<int, std::string>>{{5, "a.png"}, {9, "dir/b.png"}}));
}

TEST(PlayerWindow, WithoutADisplayTheWindowFailsWithAClearMessage) {
    // Copied into strings before unsetenv, because the pointer from getenv may not survive a
    // change to the environment. The values are put back at the end, since later tests share the
    // process.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Engine engine;
    std::string error;
    EXPECT_EQ(Window::Open(&error), nullptr);
    EXPECT_NE(error.find("DISPLAY is not set"), std::string::npos) << error;
    DisplayOptions o;
    o.window = true;
    EXPECT_EQ(PlayerDisplay::Start(o, &error), nullptr);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

class PlayerDisplayRun : public RenderTest {};

TEST_F(PlayerDisplayRun, WritesTheAskedFramesAndTellsWhichWereMissed) {
    TempDir dir;
    DisplayOptions o;
    o.shots = {{2, (dir / "two.png").string()}, {50, (dir / "late.png").string()}};
    o.every = 3;
    o.everyDir = (dir / "every").string();
    std::string error;
    auto display = PlayerDisplay::Start(o, &error);
    ASSERT_TRUE(display) << error;
    // Seven frames reach shot 2 and the periodic shots 3 and 6, which makes three files; frame 50
    // never comes and is reported as missed.
    engine().runFrames(7);
    EXPECT_TRUE(std::filesystem::exists(dir / "two.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "every/frame-000003.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "every/frame-000006.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "every/frame-000004.png"));
    EXPECT_EQ(display->shotsWritten(), 3);
    EXPECT_EQ(display->missedShots(), std::vector<int>{50});
}

}  // namespace
}  // namespace bv::test

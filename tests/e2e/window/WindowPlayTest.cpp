// The player's --window as a person uses it: the packed sample game in a window on a virtual X
// server, its login panel looked at and its guest button clicked with the X pointer, the window
// closed by its close message. What the window shows is compared with the stage pictures the
// headless run draws (tests/e2e/golden), so the window shows exactly what players see.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Texture2D.h"
#include "tests/e2e/window/ChildProcess.h"
#include "tests/e2e/window/XDesktop.h"
#include "tests/e2e/window/XvfbDisplay.h"
#include "tests/support/Loopback.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace bv::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The guest button's centre on the login panel, as fractions of the screen.
constexpr float kGuestX = 0.5f, kGuestY = 0.56f;

// As the stage pictures: a pixel differs beyond kChannel on a channel; a picture fails when more
// than kShare of its pixels do.
constexpr int kChannel = 16;
constexpr double kShare = 0.0005;

bool WaitFor(const std::function<bool()>& ready, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!ready()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The share of pixels of a that differ from b beyond kChannel; 1 when the sizes differ.
double Differs(const Texture2D& a, const Texture2D& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 1;
    auto pa = a.GetRawTextureData(), pb = b.GetRawTextureData();
    size_t bad = 0;
    for (size_t i = 0; i + 3 < pa.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(pa[i + c]) - int(pb[i + c])) > kChannel) {
                ++bad;
                break;
            }
    return double(bad) / double(a.width() * a.height());
}

// The brisvane player as a child process with its own display; stopped by its pid if the test
// ends before it does.
class PlayerProcess {
public:
    PlayerProcess(const std::vector<std::string>& argv, const XvfbDisplay& display, const fs::path& output)
        : m_Output(output) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("XAUTHORITY=", 0) == 0 ||
                entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.push_back("DISPLAY=" + display.name());
        env.push_back("XAUTHORITY=" + display.authority().string());
        m_Pid = SpawnChild(argv, env, output.string());
    }
    ~PlayerProcess() {
        if (!running()) return;
        ::kill(m_Pid, SIGTERM);
        if (!WaitFor([this] { return !running(); }, 3000)) {
            ::kill(m_Pid, SIGKILL);
            WaitFor([this] { return !running(); }, 3000);
        }
    }

    bool running() {
        if (m_Pid <= 0 || m_Exit) return false;
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) != m_Pid) return true;
        m_Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return false;
    }
    // The exit status once it ended, waiting up to ms; -1 while it still runs.
    int exitCode(int ms) {
        WaitFor([this] { return !running(); }, ms);
        return m_Exit.value_or(-1);
    }
    std::string output() const { return fs::exists(m_Output) ? ReadFile(m_Output) : ""; }
    bool printed(const std::string& text) const { return output().find(text) != std::string::npos; }
    // Waits until the output has text, or the player ended, or ms passed.
    bool waitPrinted(const std::string& text, int ms) {
        return WaitFor([&] { return printed(text) || !running(); }, ms) && printed(text);
    }

private:
    fs::path m_Output;
    pid_t m_Pid = -1;
    std::optional<int> m_Exit;
};

struct WindowCase {
    const char* name;
    int desktopWidth, desktopHeight;
    std::string screen;
    int windowWidth, windowHeight;  // what the player opens: the screen scaled to 90 % of the desktop at most
    int resizeWidth, resizeHeight;  // then given this size, as a window manager may (0: kept)
    int pictureX, pictureY, pictureWidth, pictureHeight;  // where the game is drawn in the window then
    bool pictures;                  // the picture is the screen 1:1, so the stage goldens apply
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name << ": a " << c.screen << " screen on a " << c.desktopWidth << "x" << c.desktopHeight << " desktop";
}

// The picture's rectangle (top-left origin) of a capture, as its own texture.
std::shared_ptr<Texture2D> Crop(const Texture2D& from, int x, int y, int w, int h) {
    auto out = Texture2D::Create(w, h);
    out->CopyPixels(from, x, from.height() - y - h, w, h, 0, 0);
    return out;
}

class WindowPlay : public ::testing::TestWithParam<WindowCase> {
protected:
    static void SetUpTestSuite() {
        s_Work = std::make_unique<TempDir>("bv-e2e-window");
        const fs::path bvpack = BinaryDir() / "apps/bvpack/bvpack";
        ASSERT_TRUE(fs::exists(bvpack)) << bvpack << " is missing: build the bvpack target";
        const std::string log = (s_Work->path() / "bvpack.log").string();
        ASSERT_EQ(RunProgram({bvpack.string(), "build", (SourceDir() / "game").string(), "--out",
                              (s_Work->path() / "v1").string(), "--encrypt", "all"},
                             log),
                  0)
            << ReadFile(log);
    }
    static void TearDownTestSuite() { s_Work.reset(); }

    // The window's picture comes to look like the golden one within ms; on failure the last
    // picture is kept in build/golden-actual/.
    ::testing::AssertionResult ShowsGolden(XDesktop& desktop, const XWindowPlace& window, const std::string& golden,
                                           int ms) {
        const WindowCase& c = GetParam();
        std::string error;
        const std::string bytes = ReadFile(SourceDir() / "tests/e2e/golden" / golden);
        auto want = Texture2D::DecodePNG(std::vector<uint8_t>(bytes.begin(), bytes.end()), golden, &error);
        if (!want) return ::testing::AssertionFailure() << golden << ": " << error;
        std::shared_ptr<Texture2D> seen;
        double share = 1;
        bool barsBlack = true;
        WaitFor([&] {
            seen = desktop.Capture(window);
            if (!seen) return false;
            share = Differs(*Crop(*seen, c.pictureX, c.pictureY, c.pictureWidth, c.pictureHeight), *want);
            // The bars beside the picture: one pixel halfway along each.
            barsBlack = true;
            const int midY = seen->height() / 2, midX = seen->width() / 2;
            if (c.pictureX > 0)
                barsBlack = seen->GetPixel(c.pictureX / 2, midY) == Color32(0, 0, 0) &&
                            seen->GetPixel(seen->width() - 1 - c.pictureX / 2, midY) == Color32(0, 0, 0);
            if (c.pictureY > 0)
                barsBlack = barsBlack && seen->GetPixel(midX, c.pictureY / 2) == Color32(0, 0, 0) &&
                            seen->GetPixel(midX, seen->height() - 1 - c.pictureY / 2) == Color32(0, 0, 0);
            return share <= kShare && barsBlack;
        }, ms);
        if (share <= kShare && barsBlack) return ::testing::AssertionSuccess();
        if (!seen) return ::testing::AssertionFailure() << "the window could not be read";
        const fs::path kept = BinaryDir() / "golden-actual" / ("window-" + golden);
        fs::create_directories(kept.parent_path());
        const auto png = seen->EncodeToPNG();
        WriteFile(kept, std::string(png.begin(), png.end()));
        return ::testing::AssertionFailure() << share * 100 << "% of the window's pixels differ from " << golden
                                             << " by more than " << kChannel << (barsBlack ? "" : ", the bars are not black")
                                             << "; the window's picture is in " << kept;
    }

    static inline std::unique_ptr<TempDir> s_Work;
};

TEST_P(WindowPlay, OpensDrawsTheGameTakesAClickAndEndsWithZeroWhenClosed) {
    const WindowCase& c = GetParam();
    XvfbDisplay display(c.desktopWidth, c.desktopHeight);
    if (!display.started()) GTEST_SKIP() << "no virtual X server: " << display.why();
    std::string why;
    auto desktop = XDesktop::Connect(display, &why);
    if (!desktop) GTEST_SKIP() << why;

    TempDir dir("bv-e2e-window-run");
    const fs::path player = BinaryDir() / "apps/brisvane/brisvane";
    // --play-seconds bounds the run should the close never arrive.
    PlayerProcess run({player.string(), "run", (s_Work->path() / "v1/app.apk").string(), "--window", "--screen",
                       c.screen, "--data-root", (dir.path() / "data").string(), "--audio", "none", "--play-seconds",
                       "40", "--set",
                       "DebugUpdateServer=http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/bris/"},
                      display, dir.path() / "out.txt");
    ASSERT_TRUE(run.waitPrinted("[lua] stage 2 login", 20000)) << "exit " << run.exitCode(0) << "\n" << run.output();
    EXPECT_TRUE(run.printed("[Info] window: " + std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight)))
        << run.output();

    XWindowPlace window = desktop->FindWindow("Brisvane", 5000);
    ASSERT_NE(window.id, 0u) << "no window titled Brisvane on " << display.name();
    EXPECT_EQ(window.width, c.windowWidth);
    EXPECT_EQ(window.height, c.windowHeight);
    if (c.resizeWidth > 0) {
        ASSERT_TRUE(desktop->Resize(window, c.resizeWidth, c.resizeHeight, 5000));
    }
    if (c.pictures) {
        EXPECT_TRUE(ShowsGolden(*desktop, window, "02-login.png", 5000));
    }

    desktop->Click(window, c.pictureX + int(kGuestX * float(c.pictureWidth)), c.pictureY + int(kGuestY * float(c.pictureHeight)));
    ASSERT_TRUE(run.waitPrinted("[lua] events: click GuestButton", 10000)) << run.output();
    EXPECT_TRUE(run.waitPrinted("[lua] stage 3 guest", 10000)) << run.output();
    if (c.pictures) {
        EXPECT_TRUE(ShowsGolden(*desktop, window, "03-guest.png", 5000));
    }

    desktop->Close(window);
    EXPECT_EQ(run.exitCode(10000), 0) << run.output();
    EXPECT_FALSE(run.printed("[lua] check failed")) << run.output();
}

INSTANTIATE_TEST_SUITE_P(
    Window, WindowPlay,
    ::testing::Values(WindowCase{"ScreenSized", 640, 720, "270x480", 270, 480, 0, 0, 0, 0, 270, 480, true},
                      // 0.9 x 480 / 1920 of the phone screen: every click is scaled back
                      WindowCase{"ScaledToTheDesktop", 640, 480, "1080x1920", 243, 432, 0, 0, 0, 0, 243, 432, false},
                      // widened after it opened: the picture keeps its shape between two bars
                      WindowCase{"WidenedByTheDesktop", 640, 720, "270x480", 270, 480, 540, 480, 135, 0, 270, 480, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv::test

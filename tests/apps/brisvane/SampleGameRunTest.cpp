// The sample game packed by the built bvpack and played offline by the built player (its own
// autoplay, login to quit) once for the whole program, as a game team runs it: its lobby's motion
// reports through the scripts, and its sound goes to a WAV file with --audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Loopback.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

struct Boot {
    int status = -1;
    std::string output;
    nlohmann::json timeline;
    std::vector<std::string> lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& s : timeline.at("script"))
            if (std::string l = s.at("line"); l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

class SampleGameRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_Dir = std::make_unique<test::TempDir>("bv-sample-run");
        const fs::path dir = s_Dir->path();
        const std::string packLog = (dir / "bvpack.log").string();
        s_PackStatus = test::RunProgram({(test::BinaryDir() / "apps/bvpack/bvpack").string(), "build",
                                         (test::SourceDir() / "game").string(), "--out", (dir / "out").string(),
                                         "--encrypt", "none"},
                                        packLog);
        if (s_PackStatus != 0) return;
        // Played from the login through the lobby and the battle by the game's autoplay.
        const std::string refused = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/bris/";
        s_Boot.status = Run({"--audio", (dir / "boot.wav").string(), "--set", "AuthType=Global", "--set",
                             "GlobalUpdateServer=" + refused, "--deep-link", "brisvane-sample://play?autoplay=1",
                             "--play-seconds", "60"},
                            "boot", &s_Boot);
    }
    static void TearDownTestSuite() { s_Dir.reset(); }

    // Boots the packed game offline (the patch server's port refuses) with extra options.
    static int Run(std::vector<std::string> extra, const std::string& tag, Boot* boot) {
        const fs::path dir = s_Dir->path();
        const std::string refused = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/bris/";
        std::vector<std::string> args{(test::BinaryDir() / "apps/brisvane/brisvane").string(), "run",
                                      (dir / "out/app.apk").string(), "--data-root", (dir / ("data-" + tag)).string(),
                                      "--set", "DebugUpdateServer=" + refused, "--no-draw",
                                      "--timeline", (dir / (tag + ".json")).string(), "--log", (dir / (tag + ".log")).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const fs::path out = dir / (tag + ".txt");
        int status = test::RunProgram(args, out.string());
        if (boot) {
            boot->output = fs::exists(out) ? test::ReadFile(out) : "";
            if (fs::exists(dir / (tag + ".json"))) boot->timeline = nlohmann::json::parse(test::ReadFile(dir / (tag + ".json")));
        }
        return status;
    }
    void SetUp() override {
        ASSERT_EQ(s_PackStatus, 0) << test::ReadFile(s_Dir->path() / "bvpack.log");
        ASSERT_EQ(s_Boot.status, 0) << s_Boot.output;
    }

    static inline std::unique_ptr<test::TempDir> s_Dir;
    static inline int s_PackStatus = -1;
    static inline Boot s_Boot;
};

TEST_F(SampleGameRun, EveryLobbyVisitPlaysTheMotionAndReportsEachEnd) {
    auto count = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    };
    const auto stages = s_Boot.lines("[lua] stage ");
    size_t visits = 0;
    for (const auto& l : stages)
        if (l.find(" lobby at ") != std::string::npos || l.find(" lobby-again at ") != std::string::npos ||
            l.find(" back-to-lobby at ") != std::string::npos)
            ++visits;
    ASSERT_EQ(visits, 3u) << s_Boot.output;
    // One line per completion callback and run of the motion (the order depends on the
    // durations): the game's lobby hook runs it at least on the first visit, at most on each.
    const auto motion = s_Boot.lines("[lua] motion: ");
    for (const char* want : {"[lua] motion: lobby title tween pack done", "[lua] motion: play button pulse done",
                             "[lua] motion: glowing badge pulse done", "[lua] motion: hero clip Wave done",
                             // two frames at 10 a second on the simulated 1/30 s frames: three frames each
                             "[lua] motion: coin frames done (2 frames in 0.20 s)"}) {
        EXPECT_GE(count(motion, want), 1) << want << "\n" << s_Boot.output;
        EXPECT_LE(count(motion, want), long(visits)) << want;
    }
    EXPECT_TRUE(s_Boot.lines("[lua] check failed").empty()) << s_Boot.output;
    // The badge's glow and outline took the shared effect materials from their package.
    const auto& packages = s_Boot.timeline.at("summary").at("packages");
    EXPECT_NE(std::find(packages.begin(), packages.end(), "resourcesdynamic_artres_materials_ui.unity3d"), packages.end())
        << packages.dump();
}

// The RIFF header, read field by field.
struct Wav {
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0, dataBytes = 0;
    std::vector<int16_t> samples;
};

Wav ReadWav(const fs::path& file) {
    std::string b = test::ReadFile(file);
    Wav w;
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, b.data() + at, 2); return v; };
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, b.data() + at, 4); return v; };
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    EXPECT_EQ(u32(4), b.size() - 8) << "RIFF size";
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + u32(at + 4)) {
        const std::string id = b.substr(at, 4);
        if (id == "fmt ") {
            w.format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = u32(at + 12);
            w.bits = u16(at + 22);
        } else if (id == "data") {
            w.dataBytes = u32(at + 4);
            size_t n = std::min<size_t>(w.dataBytes, b.size() - at - 8) / 2;
            w.samples.resize(n);
            std::memcpy(w.samples.data(), b.data() + at + 8, n * 2);
            break;
        }
    }
    return w;
}

TEST_F(SampleGameRun, AudioToAFileHoldsTheWholeRunsMixAndTheLobbyMusic) {
    Wav w = ReadWav(s_Dir->path() / "boot.wav");
    EXPECT_EQ(w.format, 1);  // PCM
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.rate, 48000u);
    // Exactly the frames the simulated clock moved: 1600 stereo frames for each 1/30 s frame.
    const int64_t frames = s_Boot.timeline.at("summary").at("frames");
    EXPECT_EQ(int64_t(w.dataBytes), frames * 1600 * 4);
    ASSERT_EQ(w.samples.size(), size_t(w.dataBytes / 2)) << "the header's size matches what was written";
    // The lobby music starts right after Network.Start: well before the end there is sound.
    int64_t loud = 0;
    for (int16_t s : w.samples) loud += (s > 1000 || s < -1000) ? 1 : 0;
    EXPECT_GT(loud, int64_t(w.samples.size() / 20)) << "mostly silent";
    EXPECT_NE(s_Boot.output.find("OnApplicationQuit"), std::string::npos);
}

TEST_F(SampleGameRun, AudioToAFileThatCannotBeWrittenStopsBeforeTheBoot) {
    Boot boot;
    const fs::path missing = s_Dir->path() / "no-such-dir" / "boot.wav";
    EXPECT_EQ(Run({"--audio", missing.string()}, "unwritable", &boot), 2);
    EXPECT_NE(boot.output.find("--audio"), std::string::npos) << boot.output;
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace bv

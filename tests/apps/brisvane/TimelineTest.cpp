// What the player prints while a boot runs: on a terminal the progress is one line redrawn in
// place, and nothing else may land on that line; a file the update did not install is not
// counted as done.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "apps/brisvane/Timeline.h"

namespace bv::app {
namespace {

class Capture {
public:
    Capture() : m_File(std::tmpfile()) {}
    ~Capture() { std::fclose(m_File); }
    std::FILE* file() { return m_File; }
    std::string text() {
        std::fflush(m_File);
        std::string out;
        std::rewind(m_File);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, m_File)) > 0;) out.append(buf, n);
        return out;
    }

private:
    std::FILE* m_File;
};

TEST(Timeline, EngineLinesNeverShareTheProgressBarsLine) {
    Capture out;
    Timeline t(out.file(), true, out.file());
    t.Progress(0.5f, "lua.unity3d", 2);
    t.EngineLine("[Error] something failed");
    t.Progress(0.75f, "atlas.unity3d", 2);
    const std::string text = out.text();
    // The bar is erased before the line, which ends with its own line break, and drawn again.
    const size_t line = text.find("[Error] something failed\n");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_EQ(text.compare(line - 4, 4, "\r\033[K"), 0) << text;
    EXPECT_NE(text.find("unpack   [", line), std::string::npos) << "bar drawn again after the line:\n" << text;
}

TEST(Timeline, AFileTheUpdateDidNotInstallIsNotCountedAsDone) {
    Capture out;
    Timeline t(out.file(), false, out.file());
    t.Progress(0.2f, "a.unity3d", 1);
    t.Progress(0.5f, "a.unity3d", 1);
    t.Progress(0.6f, "b.unity3d", 1);
    t.FileFailed("b.unity3d", 1);
    t.Progress(1.0f, "c.unity3d", 1);
    t.Finish(nlohmann::json::object());
    const auto& phase = t.json()["phases"].at(0);
    EXPECT_EQ(phase["files"], 2);
    EXPECT_EQ(phase["failedFiles"], nlohmann::json::array({"b.unity3d"}));
    EXPECT_NE(out.text().find("download done: 2 file(s)"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("1 failed or discarded"), std::string::npos) << out.text();
}

}  // namespace
}  // namespace bv::app

// The update on the real clock at 30 frames per second: transfers go on while the frame loop
// waits for its next frame, and the frames still report every file once, in index order.
#include <gtest/gtest.h>

#include "engine/core/EngineTypes.h"
#include "tests/framework/update/UpdateTestFixture.h"

namespace bv::fw::test {
namespace {

class UpdateRealtimeTest : public UpdateTest {
protected:
    EngineOptions options() override {
        EngineOptions o = UpdateTest::options();
        o.clock = ClockMode::Real;
        return o;
    }
};

TEST_F(UpdateRealtimeTest, TransfersRunBetweenFramesAndAreReportedInOrder) {
    WriteApp(41, {});
    std::vector<FileSpec> remote;
    for (int i = 0; i < 60; ++i) remote.push_back({"p/" + std::to_string(i) + ".unity3d", 1, MakePackage(std::to_string(i), 16 << 10)});
    ServeRemote(42, remote);
    // No time inside a frame and two transfers in flight: done within a few frames only if the
    // transfers go on while the loop sleeps between frames.
    UpdateManager::TransferLimits limits;
    limits.frameBudgetSeconds = 0;
    limits.inFlight = 2;
    m_Limits = limits;
    engine().targetFrameRate = 30;
    std::vector<int> reportedAtFrame;
    m_OnProgress = [&](float, const std::string&, int) { reportedAtFrame.push_back(Time::frameCount()); };
    const int startFrame = Time::frameCount();
    ASSERT_TRUE(Run(300));
    EXPECT_EQ(m_Completions, 1);
    EXPECT_EQ(manager()->FailedTasks(), 0);
    EXPECT_LT(Time::frameCount() - startFrame, 15) << "30 files a frame need the time between frames";

    // One completion per file, in index order, each reported inside a frame, progress rising to 1.
    std::vector<std::string> completed;
    float last = 0;
    for (const ProgressCall& call : m_Progress) {
        EXPECT_GE(call.progress, last);
        last = call.progress;
        if (completed.empty() || completed.back() != call.file) completed.push_back(call.file);
    }
    ASSERT_EQ(completed.size(), remote.size());
    for (size_t i = 0; i < remote.size(); ++i) {
        EXPECT_EQ(completed[i], remote[i].name);
        EXPECT_TRUE(SameBytes(updated(remote[i].name), remote[i].bytes)) << remote[i].name;
    }
    EXPECT_FLOAT_EQ(m_Progress.back().progress, 1.0f);
    for (int frame : reportedAtFrame) EXPECT_GT(frame, startFrame);
    EXPECT_TRUE(writtenIndex() != nullptr);
}

// A bad download settled between frames is logged, counted and never installed, like one settled
// in a frame.
TEST_F(UpdateRealtimeTest, AMismatchSettledBetweenFramesIsDiscarded) {
    WriteApp(41, {});
    std::vector<FileSpec> remote;
    for (int i = 0; i < 10; ++i) remote.push_back({std::to_string(i) + ".unity3d", 1, MakePackage(std::to_string(i), 4 << 10)});
    ServeRemote(42, remote);
    std::string tampered = remote[4].bytes;
    tampered[10] ^= 1;
    m_Server->writeFile("bris/Android/42/4.unity3d", tampered);
    WriteFile(updateDir() / "4.unity3d", "previous");
    UpdateManager::TransferLimits limits;
    limits.frameBudgetSeconds = 0;
    m_Limits = limits;
    engine().targetFrameRate = 30;
    ASSERT_TRUE(Run(300));
    EXPECT_EQ(manager()->FailedFiles(), std::vector<std::string>{"4.unity3d"});
    EXPECT_EQ(updated("4.unity3d"), "previous");
    EXPECT_TRUE(log().contains(LogType::Error, "4.unity3d does not match its index entry (MD5 "));
    for (const std::string& name : Tree(updateDir())) EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
}

}  // namespace
}  // namespace bv::fw::test

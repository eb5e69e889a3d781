#include <gtest/gtest.h>

#include "engine/core/EngineTypes.h"
#include "engine/task/Task.h"
#include "engine/task/TaskScheduler.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

class Host : public Behaviour {
public:
    Host() : Behaviour(kUpdate) {}
    void Update() override { ++updates; }
    int updates = 0;
};

class TaskTest : public EngineTest {
protected:
    EngineOptions options() override {
        EngineOptions o;
        o.simulatedFrameSeconds = 0.1;
        return o;
    }
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
    Host* host = nullptr;
    std::vector<std::string> trace;
};

class ManualOp : public AsyncOperation {
public:
    void finish() { complete(); }
};

Task Steps(std::vector<std::string>& trace) {
    trace.push_back("begin@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    trace.push_back("frame@" + std::to_string(Time::frameCount()));
    co_await EndOfFrame{};
    trace.push_back("eof@" + std::to_string(Time::frameCount()));
    co_await WaitFrames{2};
    trace.push_back("frames2@" + std::to_string(Time::frameCount()));
    co_await WaitSeconds{0.25f};
    trace.push_back("seconds@" + std::to_string(Time::frameCount()));
}

TEST_F(TaskTest, WaitsResumeAtTheRightFrames) {
    TaskHandle h = StartTask(host, Steps(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"begin@0"})) << "runs at once up to the first wait";
    engine().runFrames(8);
    EXPECT_EQ(trace, (std::vector<std::string>{"begin@0", "frame@1", "eof@1", "frames2@3", "seconds@6"}));
    EXPECT_FALSE(h.isRunning());
}

TEST_F(TaskTest, ScaledWaitsFollowTimeScaleAndRealtimeWaitsDoNot) {
    Time::setTimeScale(0.5f);
    int scaled = 0, real = 0;
    auto scaledTask = [&]() -> Task { co_await WaitSeconds{0.2f}; scaled = Time::frameCount(); };
    auto realTask = [&]() -> Task { co_await WaitSecondsRealtime{0.2f}; real = Time::frameCount(); };
    StartTask(host, scaledTask());
    StartTask(host, realTask());
    engine().runFrames(6);
    EXPECT_EQ(real, 2);
    EXPECT_EQ(scaled, 4);
}

TEST_F(TaskTest, PredicateOperationAndTaskWaits) {
    bool flag = false;
    auto op = std::make_shared<ManualOp>();
    auto waiter = [&]() -> Task {
        co_await WaitUntil{[&] { return flag; }};
        trace.push_back("flag@" + std::to_string(Time::frameCount()));
        co_await op;
        trace.push_back("op@" + std::to_string(Time::frameCount()));
    };
    TaskHandle first = StartTask(host, waiter());
    auto second = [&]() -> Task {
        co_await first;
        trace.push_back("after-first@" + std::to_string(Time::frameCount()));
    };
    StartTask(host, second());
    engine().runFrames(2);
    flag = true;
    engine().runFrames(2);
    op->finish();
    engine().runFrames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"flag@3", "op@5", "after-first@5"}));
}

Task Child(std::vector<std::string>& trace) {
    trace.push_back("child-start");
    co_await NextFrame{};
    trace.push_back("child-end");
}

Task Parent(std::vector<std::string>& trace) {
    trace.push_back("parent-start");
    co_await Child(trace);
    trace.push_back("parent-end@" + std::to_string(Time::frameCount()));
}

TEST_F(TaskTest, NestedTaskRunsAtOnceAndResumesItsParent) {
    StartTask(host, Parent(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "child-start"}));
    engine().step();
    EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end@1"}));
}

struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

Task Forever(int* destroyed, int* steps) {
    Guard g{destroyed};
    while (true) {
        ++*steps;
        co_await NextFrame{};
    }
}

TEST_F(TaskTest, TasksEndWithTheirOwnerButNotWhenTheComponentIsDisabled) {
    int destroyed = 0, steps = 0;
    TaskHandle h = StartTask(host, Forever(&destroyed, &steps));
    host->setEnabled(false);
    engine().runFrames(3);
    EXPECT_EQ(steps, 4) << "disabling the component keeps its tasks running";
    EXPECT_TRUE(h.isRunning());

    host->gameObject()->SetActive(false);
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(destroyed, 1) << "stopping destroys the coroutine frame";

    host->gameObject()->SetActive(true);
    h = StartTask(host, Forever(&destroyed, &steps));
    Object::DestroyImmediate(host->gameObject());
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(destroyed, 2);
}

TEST_F(TaskTest, StopExplicitlyAndFromInsideItself) {
    int destroyed = 0, steps = 0;
    TaskHandle h = StartTask(host, Forever(&destroyed, &steps));
    StopTask(h);
    EXPECT_EQ(destroyed, 1);

    TaskHandle self;
    auto suicidal = [&]() -> Task {
        Guard g{&destroyed};
        co_await NextFrame{};
        StopTask(self);
        host->gameObject()->SetActive(false);  // both end it; neither may free the running frame
        co_await NextFrame{};
        ADD_FAILURE() << "resumed after stop";
    };
    self = StartTask(host, suicidal());
    engine().runFrames(3);
    EXPECT_FALSE(self.isRunning());
    EXPECT_EQ(destroyed, 2);
}

TEST_F(TaskTest, InactiveOwnerRefusesAndExceptionsAreLogged) {
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(StartTask(host, Steps(trace)).isRunning());
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(log().contains(LogType::Error, "inactive"));

    host->gameObject()->SetActive(true);
    auto failing = []() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    StartTask(host, failing());
    engine().runFrames(2);
    EXPECT_TRUE(log().contains(LogType::Exception, "boom"));
    EXPECT_EQ(host->updates, 2) << "the frame loop goes on";
}

TEST_F(TaskTest, YieldedValuesAreKept) {
    auto producer = []() -> Task {
        co_yield 1;
        co_yield std::string("two");
    };
    TaskHandle h = StartTask(host, producer());
    EXPECT_EQ(std::any_cast<int>(*TaskCurrentValue(h)), 1);
    engine().step();
    EXPECT_EQ(std::any_cast<std::string>(*TaskCurrentValue(h)), "two");
}

}  // namespace
}  // namespace bv::test

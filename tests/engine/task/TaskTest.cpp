/*
 * Drives coroutine tasks through the engine's frame loop and checks when they resume, what ends
 * them and whether their memory is reused. The fixture fixes the frame length and supplies a
 * component that owns tasks; StartTask runs a coroutine to its first wait, and engine().step() or
 * runFrames() takes it further. Coroutines report through a frame-stamped trace, counters, or a
 * local whose destructor counts destroyed frames. They hold references and pointers to those
 * variables, which therefore have to outlive the tasks.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/EngineTypes.h"
#include "engine/task/Task.h"
#include "engine/task/TaskFramePool.h"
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
        // Frames last 0.1 s of simulated time, so waits in seconds turn into fixed frame counts.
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

// Stamps each resume with the frame number. NextFrame moves from frame 0 to 1, EndOfFrame stays in
// 1, WaitFrames{2} leads to 3, and 0.25 s needs three frames of 0.1 s, so the last stamp is 6.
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
    // Scaled time advances 0.05 s a frame, so 0.2 s takes four frames; unscaled time still
    // advances 0.1 s and needs two.
    Time::setTimeScale(0.5f);
    int scaled = 0, real = 0;
    // A coroutine lambda reaches its captures through the lambda object, so the object has to stay
    // alive while the task runs. Keeping it in a named local ensures that; a temporary would be
    // gone at the first resume.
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
        // Waits on the handle of a separately started task rather than nesting it. That task ends
        // in frame 5, and this one resumes in the same frame.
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

// Awaiting a Task directly starts the child inside the parent's own run, up to the child's first
// wait. When the child ends, the parent goes on in the same frame, 1 here.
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

// Lives as a local in a coroutine and counts its destruction, so the counter rises whether the
// coroutine finishes or its frame is destroyed while suspended.
struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

// Has no end of its own, so a raised counter means that something stopped it. steps counts the
// immediate first run as well: one plus three frames gives 4 in the next test.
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

    // No frame runs between this call and the checks: deactivating ends the tasks on the spot. The
    // ended frame is gone, so a new task is started after reactivation.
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

    // Declared ahead of the lambda, which reads it after its first wait. By then StartTask has
    // returned and the handle is assigned; before that wait it would still be empty.
    TaskHandle self;
    auto suicidal = [&]() -> Task {
        Guard g{&destroyed};
        co_await NextFrame{};
        // The coroutine is still executing on its frame here, so destroying it has to wait until
        // it suspends at the next co_await; the failure after that must not be reached.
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

class Other : public Behaviour {};

// Two objects, two components each, two tasks per component: each way of ending tasks ends exactly
// the ones it owns, whatever else runs, and the bookkeeping agrees afterwards.
TEST_F(TaskTest, EachWayOfEndingTasksEndsExactlyItsOwn) {
    struct Case {
        const char* what;
        std::function<void(GameObject* a, Component* a1, Component* a2)> end;
        std::vector<bool> runningAfter;  // a1, a1, a2, a2, b1, b1, b2, b2
    };
    const Case cases[] = {
        {"stop all of a component", [](GameObject*, Component* a1, Component*) { StopAllTasks(a1); },
         {false, false, true, true, true, true, true, true}},
        {"destroy a component", [](GameObject*, Component*, Component* a2) { Object::DestroyImmediate(a2); },
         {true, true, false, false, true, true, true, true}},
        {"deactivate the object", [](GameObject* a, Component*, Component*) { a->SetActive(false); },
         {false, false, false, false, true, true, true, true}},
        {"destroy the object", [](GameObject* a, Component*, Component*) { Object::DestroyImmediate(a); },
         {false, false, false, false, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int destroyed = 0, steps = 0;
        GameObject* a = GameObject::Create("A");
        GameObject* b = GameObject::Create("B");
        Component* owners[] = {a->AddComponent<Host>(), a->AddComponent<Other>(), b->AddComponent<Host>(),
                               b->AddComponent<Other>()};
        std::vector<TaskHandle> tasks;
        for (Component* owner : owners)
            for (int i = 0; i < 2; ++i) tasks.push_back(StartTask(owner, Forever(&destroyed, &steps)));
        auto& scheduler = engine().extension<TaskScheduler>();
        const size_t before = scheduler.runningCount();
        Handle<GameObject> aHandle(a), bHandle(b);  // a case may free a
        c.end(a, owners[0], owners[1]);
        engine().step();
        int stopped = 0;
        for (size_t i = 0; i < tasks.size(); ++i) {
            EXPECT_EQ(tasks[i].isRunning(), c.runningAfter[i]) << "task " << i;
            stopped += !c.runningAfter[i];
        }
        EXPECT_EQ(destroyed, stopped) << "every ended task's frame is gone";
        EXPECT_EQ(scheduler.runningCount(), before - size_t(stopped));
        Object::DestroyImmediate(aHandle.get());
        Object::DestroyImmediate(bHandle.get());
        // Two objects with two components and two tasks each make 8. In the first case 2 end early
        // and this clean-up ends the other 6.
        EXPECT_EQ(destroyed, 8);
        EXPECT_EQ(scheduler.runningCount(), before - 8);
    }
}

// Many tasks awaiting many others, ended in an order unlike their start order: each waiter
// resumes in the frame after its own partner ended, never earlier.
TEST_F(TaskTest, TasksAwaitingTasksWakeWhenTheirOwnPartnerEnds) {
    constexpr int kPairs = 300;
    std::vector<TaskHandle> partners;
    // Sized up front because the waiters keep pointers to its elements, which a reallocation would
    // invalidate.
    std::vector<int> wokeAt(kPairs, -1);
    int destroyed = 0, steps = 0;
    for (int i = 0; i < kPairs; ++i) partners.push_back(StartTask(host, Forever(&destroyed, &steps)));
    auto waiter = [](TaskHandle partner, int* woke) -> Task {
        co_await partner;
        *woke = Time::frameCount();
    };
    for (int i = 0; i < kPairs; ++i) StartTask(host, waiter(partners[size_t(i)], &wokeAt[size_t(i)]));
    engine().step();
    // Frame f (1-based) stops the partners with i % 3 == f - 1, from the back.
    for (int f = 1; f <= 3; ++f) {
        for (int i = kPairs - 1; i >= 0; --i)
            if (i % 3 == f - 1) StopTask(partners[size_t(i)]);
        engine().step();
    }
    // Frame 1 passes with all of them waiting. Partners with i % 3 == 0 are stopped before frame
    // 2, so their waiters wake in 2; remainder 2 is stopped before frame 4 and wakes there.
    for (int i = 0; i < kPairs; ++i) EXPECT_EQ(wokeAt[size_t(i)], 2 + i % 3) << i;
    EXPECT_EQ(engine().extension<TaskScheduler>().runningCount(), 0u);
}

TEST_F(TaskTest, InactiveOwnerRefusesAndExceptionsAreLogged) {
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(StartTask(host, Steps(trace)).isRunning());
    // The body would run at once on a normal start, so an empty trace shows it was not entered.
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
    // No frame ran while the host was inactive, so both updates belong to the two frames above,
    // including the one with the exception.
    EXPECT_EQ(host->updates, 2) << "the frame loop goes on";
}

TEST_F(TaskTest, YieldedValuesAreKept) {
    auto producer = []() -> Task {
        // Each yield suspends the task and leaves its value to be read through the handle. The
        // string is built explicitly because any_cast matches the exact stored type.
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

namespace bv::test {
namespace {

// Tasks of every shape (plain, nested, with large locals) started and ended by every means, twice:
// the second round reuses the first round's memory, and the first round's handles never see the
// second round's tasks that took their slots.
TEST_F(TaskTest, AWarmedSchedulerReusesTaskMemoryAndStaleHandlesStayStale) {
    constexpr int kTasks = 3000;
    auto& scheduler = engine().extension<TaskScheduler>();
    int destroyed = 0, steps = 0;
    // The guard sits in the inner coroutine, so the count is right only if ending the outer task
    // destroys the inner frame too.
    auto nested = [](int* destroyed, int* steps) -> Task { co_await Forever(destroyed, steps); };
    auto large = [](int* destroyed) -> Task {
        Guard g{destroyed};
        // Used across the wait, so it has to live in the coroutine frame and makes that frame
        // larger than a plain task's.
        char scratch[700] = {};
        while (true) {
            scratch[Time::frameCount() % sizeof scratch] ^= 1;
            co_await NextFrame{};
        }
    };
    auto shape = [&](int i) {
        return i % 3 == 0 ? Forever(&destroyed, &steps) : i % 3 == 1 ? nested(&destroyed, &steps) : large(&destroyed);
    };
    auto round = [&](std::vector<TaskHandle>& handles) {
        std::vector<GameObject*> objects;
        for (int i = 0; i < kTasks / 3; ++i) objects.push_back(GameObject::Create("o"));
        for (int i = 0; i < kTasks; ++i) {
            Component* owner = objects[size_t(i / 3)]->GetComponent<Host>();
            if (!owner) owner = objects[size_t(i / 3)]->AddComponent<Host>();
            handles.push_back(StartTask(owner, shape(i)));
        }
        engine().step();
        // A third stopped, a third with their object deactivated, the rest destroyed with it.
        for (int i = 0; i < kTasks; i += 3) StopTask(handles[size_t(i)]);
        // The even objects' pointers dangle after this loop, so the clean-up below visits the odd
        // ones, which were merely deactivated.
        for (size_t o = 0; o < objects.size(); ++o)
            o % 2 ? objects[o]->SetActive(false) : Object::DestroyImmediate(objects[o]);
        engine().step();
        for (size_t o = 1; o < objects.size(); o += 2) Object::DestroyImmediate(objects[o]);
    };
    std::vector<TaskHandle> first, second;
    round(first);
    EXPECT_EQ(destroyed, kTasks);
    EXPECT_EQ(scheduler.runningCount(), 0u);
    // Taken after a round that had all 3000 tasks alive at once, so the same number and shapes
    // should fit in what is already allocated.
    const size_t chunks = TaskFramePool::ChunkCount();
    const size_t records = scheduler.recordCapacity();

    // The second round's tasks keep running while the first round's handles are asked about.
    std::vector<GameObject*> keep;
    for (int i = 0; i < kTasks; ++i) {
        // Six objects are made, each holding 500 Host components; i = 0 creates the first before
        // keep.back() is used.
        if (i % 500 == 0) keep.push_back(GameObject::Create("keep"));
        second.push_back(StartTask(keep.back()->AddComponent<Host>(), shape(i)));
    }
    EXPECT_EQ(TaskFramePool::ChunkCount(), chunks) << "frames come from the warmed pool";
    EXPECT_EQ(scheduler.recordCapacity(), records) << "records are reused";
    for (const TaskHandle& h : first) ASSERT_FALSE(h.isRunning());
    for (const TaskHandle& h : second) ASSERT_TRUE(h.isRunning());
    engine().runFrames(2);
    for (GameObject* go : keep) Object::DestroyImmediate(go);
    EXPECT_EQ(destroyed, 2 * kTasks);
    EXPECT_EQ(scheduler.runningCount(), 0u);
}

}  // namespace
}  // namespace bv::test

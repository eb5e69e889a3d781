/*
 * Tests how work moves between worker threads and the main thread. RunAsync starts workers,
 * RunOnMainThread queues actions with or without a delay, and each engine step drains what is due.
 * The fixture registers the manager with App, and resetting App at the end also ends workers that
 * are still running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/core/App.h"
#include "framework/core/ThreadManager.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw {
namespace {

class ThreadManagerTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::Reset();
        // Global must exist before AddManager, since managers are attached to it.
        GameObject::Create("Global");
        App::Instance().AddManager<ThreadManager>("ThreadManager");
        tm = App::Instance().GetManager<ThreadManager>("ThreadManager");
    }
    void TearDown() override {
        App::Reset();
        EngineTest::TearDown();
    }
    ThreadManager* tm = nullptr;
};

TEST_F(ThreadManagerTest, WorkerQueuedActionRunsOnMainThreadAtNextDrain) {
    std::thread::id mainId = std::this_thread::get_id();
    // The flag is atomic because the worker sets it and the main thread spins on it. ranOn can be
    // a plain variable, as only the main thread writes and reads it.
    std::atomic<bool> queued{false};
    std::thread::id ranOn;
    ThreadManager::RunAsync([&] {
        ThreadManager::RunOnMainThread([&] { ranOn = std::this_thread::get_id(); });
        queued = true;
    });
    while (!queued) std::this_thread::yield();
    // A default id means no thread, so the action has been queued but has not run on the worker.
    EXPECT_EQ(ranOn, std::thread::id{});
    engine().step();
    EXPECT_EQ(ranOn, mainId);
}

TEST_F(ThreadManagerTest, DelayedActionsRunWhenDueAndPastOnesNextFrame) {
    std::vector<int> order;
    ThreadManager::RunOnMainThread([&] { order.push_back(1); }, 3600.0f);
    ThreadManager::RunOnMainThread([&] { order.push_back(2); }, -5.0f);  // already past
    ThreadManager::RunOnMainThread([&] { order.push_back(3); });
    engine().step();
    // Actions without a delay run before the delayed ones that are due, so 3 precedes 2 although
    // it was queued later. The one due in an hour stays queued.
    EXPECT_EQ(order, (std::vector<int>{3, 2}));
}

TEST_F(ThreadManagerTest, FailingActionEndsTheFrameButLosesNothingElse) {
    std::vector<int> order;
    ThreadManager::RunOnMainThread([&] { order.push_back(1); });
    ThreadManager::RunOnMainThread([&] { throw std::runtime_error("bad action"); });
    ThreadManager::RunOnMainThread([&] { order.push_back(3); });
    ThreadManager::RunOnMainThread([&] { order.push_back(4); }, -1.0f);
    engine().step();
    // The throwing action ends this step's drain, so neither 3 nor the overdue 4 runs yet. The
    // failed action is not retried, and the rest follow in the next step.
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_TRUE(log().contains(LogType::Exception, "bad action"));
    engine().step();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

TEST_F(ThreadManagerTest, DeadThreadsAreDroppedOnlyByTheNextRunAsync) {
    auto* t = ThreadManager::RunAsync([] {});
    t->worker->waitDone(std::chrono::seconds(5));
    // A finished thread still counts. The next RunAsync drops it before the new one is counted,
    // which keeps the total at 1 instead of 2.
    EXPECT_EQ(ThreadManager::ThreadCount(), 1u);
    ThreadManager::RunAsync([](std::stop_token token) {
        while (!token.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(ThreadManager::ThreadCount(), 1u);
}

TEST_F(ThreadManagerTest, DestroyStopsCooperativeWorkersAndEmptiesTheList) {
    std::atomic<bool> sawStop{false};
    ThreadManager::RunAsync([&](std::stop_token token) {
        while (!token.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStop = true;
    });
    App::Instance().RemoveManager("ThreadManager");
    // The flag is read without waiting, so RemoveManager must return only once the worker has
    // finished. The worker also writes to a local of this test, which must outlive it.
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(ThreadManager::ThreadCount(), 0u);
    EXPECT_EQ(ThreadManager::Current(), nullptr);
    // With no manager left, the call logs an error instead of failing.
    ThreadManager::RunOnMainThread([] {});
    EXPECT_TRUE(log().contains(LogType::Error, "no thread manager"));
}

}  // namespace
}  // namespace bv::fw

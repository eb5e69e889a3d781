/*
 * Covers a task wrapper that remembers the last value its routine yielded, and the searches over
 * an object tree. The first test reads the result before any frame has run and again after a
 * second task has waited for the routine to end. The second builds a small tree with two objects
 * of the same name to fix the search order.
 */
#include <gtest/gtest.h>

#include "framework/core/FrameTaskWithResult.h"
#include "framework/core/SceneObjectExtension.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw {
namespace {

class Host : public Behaviour {};

class FrameTaskWithResultTest : public test::EngineTest {};

TEST_F(FrameTaskWithResultTest, ResultIsTheLastProducedValueAlsoAfterTheRoutineEnds) {
    Host* host = GameObject::Create("H")->AddComponent<Host>();
    auto routine = []() -> Task {
        co_yield 7;  // produced before the first frame
        co_yield 8;
        co_await NextFrame{};  // a step without a value keeps 8
    };
    // Starting the wrapper runs the routine up to its first co_yield, so 7 can be read before any
    // frame.
    auto wrapper = FrameTaskExtensions::StartFrameTaskWithResult(host, routine());
    EXPECT_EQ(*wrapper->resultAs<int>(), 7);
    bool done = false;
    // The coroutine reaches wrapper and done through this lambda's captures, so the lambda must
    // stay alive until the task has finished.
    auto waiter = [&]() -> Task {
        co_await wrapper->task;
        done = true;
    };
    StartTask(host, waiter());
    engine().runFrames(4);
    EXPECT_TRUE(done);
    EXPECT_EQ(*wrapper->resultAs<int>(), 8);
}

TEST_F(FrameTaskWithResultTest, SceneObjectSearchesArePreOrder) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root->transform());
    GameObject* target1 = GameObject::Create("x", a->transform());
    GameObject* b = GameObject::Create("b", root->transform());
    GameObject::Create("x", b->transform());
    // With a switched off, finding target1 below it shows both rules at once: a's branch is
    // searched before b's, and inactive objects are not skipped.
    a->SetActive(false);
    EXPECT_EQ(SceneObjectExtension::GetSceneObjectByName(root, "x"), target1) << "inactive objects are searched too";
    EXPECT_EQ(SceneObjectExtension::GetSceneObjectByName(root, "root"), root);
    // An empty name finds nothing, and the line above shows that the root itself can be the match.
    EXPECT_EQ(SceneObjectExtension::GetSceneObjectByName(root, ""), nullptr);
    SceneObjectExtension::SetLayerRecursively(root, 5);
    EXPECT_EQ(target1->layer(), 5);
    EXPECT_EQ(b->layer(), 5);
}

}  // namespace
}  // namespace bv::fw

/*
 * Drives small object trees through engine frames and compares the callbacks they receive with an
 * exact expected order. Recorder components append entries such as "A.Awake" to the fixture's
 * journal, and the tests clear it once setup entries no longer matter. Creation, activation and
 * enabling take effect inside the call itself, while Start, the updates and deferred destruction
 * need engine().step(). The checks therefore depend on where each step stands between the edits.
 */
#include <gtest/gtest.h>

#include "engine/core/EngineTypes.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

using Journal = std::vector<std::string>;

class Lifecycle : public EngineTest {
protected:
    EngineOptions options() override {
        EngineOptions o;
        o.simulatedFrameSeconds = 0.05;  // 2.5 fixed steps of 0.02 per frame
        return o;
    }
    Journal journal;
};

TEST_F(Lifecycle, AddingToActiveObjectAwakesAndEnablesAtOnceAndStartsBeforeFirstUpdate) {
    GameObject* go = GameObject::Create("A");
    // The mask leaves out fixed updates, so the expected journals hold no A.FixedUpdate although a
    // 0.05 s frame has room for two fixed steps.
    go->AddComponent<Recorder>(&journal, Behaviour::kUpdate | Behaviour::kLateUpdate);
    EXPECT_EQ(journal, (Journal{"A.Awake", "A.OnEnable"}));
    engine().step();
    EXPECT_EQ(journal, (Journal{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, FixedStepsRunBeforeUpdateAsAccumulatedTimeDemands) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>(&journal);
    journal.clear();
    engine().step();  // 0.05 s: two fixed steps, 0.01 carried over
    engine().step();  // 0.06 s: three fixed steps
    // Start comes ahead of the first fixed step too, not just ahead of Update, and it isn't
    // repeated in the second frame.
    Journal expected{"A.Start", "A.FixedUpdate", "A.FixedUpdate", "A.Update", "A.LateUpdate",
                     "A.FixedUpdate", "A.FixedUpdate", "A.FixedUpdate", "A.Update", "A.LateUpdate"};
    EXPECT_EQ(journal, expected);
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Recorder>(&journal, Behaviour::kUpdate);
    engine().step();
    EXPECT_TRUE(journal.empty());
    go->SetActive(true);
    EXPECT_EQ(journal, (Journal{"A.Awake", "A.OnEnable"}));
    engine().step();
    // Looks at the last entry alone; the frame that delivers this Update is also the first one in
    // which Start can run.
    EXPECT_EQ(journal.back(), "A.Update");
}

TEST_F(Lifecycle, DisabledBehaviourAwakesButDoesNotStartUntilEnabled) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>(&journal, Behaviour::kUpdate);
    // Has to happen while the object is still inactive. Had the behaviour been enabled at
    // activation, A.OnEnable would follow A.Awake in the first check.
    r->setEnabled(false);
    go->SetActive(true);
    engine().step();
    EXPECT_EQ(journal, (Journal{"A.Awake"}));
    r->setEnabled(true);
    engine().step();
    EXPECT_EQ(journal, (Journal{"A.Awake", "A.OnEnable", "A.Start", "A.Update"}));
    r->setEnabled(false);
    engine().step();
    // The frame after disabling adds nothing, so OnDisable, recorded by setEnabled itself, is
    // still the last entry.
    EXPECT_EQ(journal.back(), "A.OnDisable");
}

TEST_F(Lifecycle, ActivationChangesPropagateThroughChildrenButRespectActiveSelf) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    GameObject* off = GameObject::Create("Off", parent->transform());
    // Switched off before its Recorder is added, so that Recorder's Awake is still owed when the
    // object is first activated at the end of the test.
    off->SetActive(false);
    parent->AddComponent<Recorder>(&journal, 0);
    child->AddComponent<Recorder>(&journal, 0);
    off->AddComponent<Recorder>(&journal, 0);
    journal.clear();

    parent->SetActive(false);
    // Off gives no entry because it was not active to begin with. The parent is told before its
    // child, both here and on the way back up.
    EXPECT_EQ(journal, (Journal{"P.OnDisable", "C.OnDisable"}));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    journal.clear();
    parent->SetActive(true);
    EXPECT_EQ(journal, (Journal{"P.OnEnable", "C.OnEnable"}));
    EXPECT_FALSE(off->activeInHierarchy());
    journal.clear();
    off->SetActive(true);
    EXPECT_EQ(journal, (Journal{"Off.Awake", "Off.OnEnable"}));
}

TEST_F(Lifecycle, DestroyingParentDisablesThenDestroysWholeTreeAtEndOfFrame) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    parent->AddComponent<Recorder>(&journal, Behaviour::kUpdate);
    child->AddComponent<Recorder>(&journal, Behaviour::kUpdate);
    // The handle can be asked whether the child is still alive after destruction, when the raw
    // pointer may no longer be used.
    Handle<GameObject> childHandle(child);
    engine().step();
    journal.clear();

    Object::Destroy(parent);
    EXPECT_TRUE(childHandle) << "Destroy is deferred to the end of the frame";
    engine().step();
    // Both objects still get their Update in the frame that destroys them. After that the tree is
    // handled in two passes, parent first in each: everything is disabled before the first
    // OnDestroy runs.
    EXPECT_EQ(journal, (Journal{"P.Update", "C.Update", "P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
    EXPECT_FALSE(childHandle);
    EXPECT_EQ(Object::LiveCount(), liveBefore());
}

TEST_F(Lifecycle, DestroyImmediateOfComponentDuringUpdateIsSafe) {
    struct Killer : Behaviour {
        Behaviour* victim = nullptr;
        Killer() : Behaviour(kUpdate) {}
        void Update() override {
            if (victim) Object::DestroyImmediate(victim);
            // Cleared after use so that the second frame doesn't destroy the same pointer again.
            victim = nullptr;
        }
    };
    GameObject* go = GameObject::Create("A");
    // Added before the victim so that its Update comes first. The victim has had its Start by then
    // but is gone before its own turn, which is why the journal shows A.Start and no A.Update.
    auto* killer = go->AddComponent<Killer>();
    auto* victim = go->AddComponent<Recorder>(&journal, Behaviour::kUpdate);
    killer->victim = victim;
    engine().step();
    // A second frame checks that updating carries on normally after a component was removed in the
    // middle of the pass.
    engine().step();
    EXPECT_EQ(journal, (Journal{"A.Awake", "A.OnEnable", "A.Start", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

TEST_F(Lifecycle, TransformCannotBeDestroyed) {
    GameObject* go = GameObject::Create("A");
    Object::DestroyImmediate(go->transform());
    EXPECT_FALSE(IsNull(go->transform()));
    EXPECT_TRUE(log().contains(LogType::Error, "Can't destroy Transform"));
}

TEST_F(Lifecycle, PauseAndQuitReachRunningBehaviours) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>(&journal, 0);
    journal.clear();
    engine().setPaused(true);
    engine().setPaused(true);  // no change, no second call
    engine().setPaused(false);
    Application::Quit(3);
    // The first request wins: the exit code stays 3 and A.Quit is recorded once.
    Application::Quit(4);
    EXPECT_EQ(journal, (Journal{"A.Pause", "A.Resume", "A.Quit"}));
    EXPECT_TRUE(engine().quitRequested());
    EXPECT_EQ(engine().exitCode(), 3);
}

TEST_F(Lifecycle, EngineTeardownRunsDestroyHooksAndLeavesNothingAlive) {
    size_t before = Object::LiveCount();
    {
        GameObject* go = GameObject::Create("A");
        GameObject::Create("B", go->transform())->AddComponent<Recorder>(&journal, 0);
    }
    // Torn down by hand, while the journal is still there to be written and read. A has no
    // Recorder, so the last entry must come from B.
    m_Engine.reset();
    EXPECT_EQ(journal.back(), "B.OnDestroy");
    EXPECT_EQ(Object::LiveCount(), before);
}

TEST_F(Lifecycle, ComponentQueriesInChildrenAndParents) {
    GameObject* root = GameObject::Create("R");
    GameObject* mid = GameObject::Create("M", root->transform());
    GameObject* leaf = GameObject::Create("L", mid->transform());
    auto* onLeaf = leaf->AddComponent<Recorder>(&journal, 0);
    auto* onRoot = root->AddComponent<Recorder>(&journal, 0);
    mid->SetActive(false);

    // The search starts with the object itself, so root finds its own Recorder before the one on
    // the leaf.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), onRoot);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(true), onLeaf);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    // The leaf is active itself but sits below the inactive mid, so its own Recorder is passed
    // over and the search climbs to the root. With true, as in the next check, it stops at the
    // leaf.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), onRoot) << "inactive objects of the chain are skipped";
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(true), onLeaf);
    EXPECT_EQ(leaf->GetComponentsInParent<Recorder>(true).size(), 2u);
}

}  // namespace
}  // namespace bv::test

// Object pools over real template packages loaded through the resource manager.
#include <set>

#include "tests/framework/resources/ResourceTestFixture.h"

namespace bv::fw::test {
namespace {

const std::string kPanel = "ResourcesDynamic/UIRes/Panels/Panel.prefab";
// SetUp ships a package with Panel.prefab only, so this path has no template to load.
const std::string kMissing = "ResourcesDynamic/UIRes/Panels/Missing.prefab";

class ObjectPoolTest : public ResourceTest {
protected:
    // The order matters: the package must be shipped before the resources start, and they must be
    // ready before a pool asks for its template. The 2 gives the template two children, which a
    // test later counts to tell a deep copy from a bare object.
    void SetUp() override {
        ResourceTest::SetUp();
        Ship({{"resourcesdynamic_uires_panels.unity3d", {Prefab("Panel.prefab", 2)}, {}}});
        ASSERT_TRUE(InitResources());
        App::Instance().AddManager<ObjectPoolManager>("ObjectPoolManager");
        pools()->InitObjectPool();
    }
    // Coarse frames: the clean-up tests run minutes of simulated time.
    double frameSeconds() override { return 0.25; }

    ObjectPoolManager* pools() { return App::objectPoolManager(); }
    // Gives the manager's own list, not a copy, so call it again after anything that may change
    // the pool. The name must be registered, as the pointer is followed unchecked.
    const std::vector<PoolInstanceState>& list(const std::string& name) { return *pools()->Instances(name); }
    // (stateId, state) of every record, in list order.
    std::vector<std::pair<int, PoolInstanceStateType>> records(const std::string& name) {
        std::vector<std::pair<int, PoolInstanceStateType>> out;
        for (auto& r : list(name)) out.push_back({r.stateId, r.state});
        return out;
    }
    // Registers without waiting for frames, so the pool is ready on return. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void Register(const std::string& name, int min, int max, float clean) {
        pools()->RegisteObjectSync(name, kPanel, min, max, clean);
        ASSERT_TRUE(pools()->ReadyInstantiate(name));
    }
    double now() { return engine().time().time; }
};

constexpr auto Active = PoolInstanceStateType::Active;
constexpr auto Sleep = PoolInstanceStateType::Sleep;

TEST_F(ObjectPoolTest, RegistrationMakesTheMinimumOfSleepingCopiesOnceTheTemplateLoads) {
    int calls = 0;
    pools()->RegisteObject("panel", kPanel, 5, 30, 0, [&] { ++calls; });
    EXPECT_TRUE(pools()->HasRegisted("panel"));
    EXPECT_FALSE(pools()->ReadyInstantiate("panel"));
    ASSERT_TRUE(engine().runUntil([&] { return calls > 0; }, 30));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(list("panel").size(), 5u);
    for (auto& r : list("panel")) {
        // A copy that has not been handed out yet has no number, shown as -1.
        EXPECT_EQ(r.stateId, -1);
        EXPECT_EQ(r.state, Sleep);
        EXPECT_EQ(r.name, "panel");
        ASSERT_TRUE(r.gameObject);
        EXPECT_EQ(r.gameObject->name(), "panel");
        EXPECT_FALSE(r.gameObject->activeSelf());
        EXPECT_EQ(r.gameObject->parent(), pools()->PoolRoot());
        EXPECT_EQ(r.gameObject->childCount(), 2u);  // a deep copy of the template
    }
    // A second registration of the name keeps the first and never calls back.
    int second = 0;
    pools()->RegisteObject("panel", kMissing, 1, 2, 5, [&] { ++second; });
    engine().runFrames(5);
    EXPECT_EQ(second, 0);
    // The second call named a different template, so the old path proves that the first
    // registration stayed whole.
    EXPECT_EQ(pools()->FindPool("panel")->resource, kPanel);
    EXPECT_EQ(list("panel").size(), 5u);
}

TEST_F(ObjectPoolTest, LimitsThatCannotHoldAnInstanceAreRefused) {
    struct Case {
        int min, max;
    } cases[] = {{2, 1}, {0, 0}, {0, -1}, {-3, -2}};
    for (const auto& c : cases) {
        // Without this, the message from an earlier case would satisfy the check below.
        log().clear();
        pools()->RegisteObject("bad", kPanel, c.min, c.max, 0);
        EXPECT_FALSE(pools()->HasRegisted("bad")) << c.min << "/" << c.max;
        EXPECT_TRUE(ErrorContains("ObjectPool Max must > 0!"));
    }
}

TEST_F(ObjectPoolTest, HandOutTakesTheLastSleeperAndNumbersAfterTheHighestActive) {
    Register("panel", 2, 30, 0);
    // Two copies sleep, and the search starts from the end of the list, so the one at index 1 must
    // come first.
    GameObject* second = list("panel")[1].gameObject.get();
    EXPECT_EQ(pools()->InstantiateSync("panel"), second);
    EXPECT_EQ(second->parent(), pools()->PoolRoot());  // handed out as it slept
    EXPECT_FALSE(second->activeSelf());

    std::vector<GameObject*> out{second};
    for (int i = 0; i < 6; ++i) out.push_back(pools()->InstantiateSync("panel"));
    // The seven hand-outs were numbered 1 to 7 in order, so out[i] has number i + 1. Releasing
    // these five puts 1, 2, 4, 5 and 6 to sleep.
    for (int i : {0, 1, 3, 4, 5}) pools()->Release("panel", out[i]);
    // Active now: stateIds 3 and 7.
    std::vector<int> active;
    for (auto& r : list("panel"))
        if (r.state == Active) active.push_back(r.stateId);
    EXPECT_EQ(active, (std::vector<int>{3, 7}));
    pools()->InstantiateSync("panel");
    int highest = 0;
    for (auto& r : list("panel")) highest = std::max(highest, r.stateId);
    // The next number is the highest active one plus one, 7 + 1, and not the count of active
    // copies plus one, which would give 3 again.
    EXPECT_EQ(highest, 8);
}

TEST_F(ObjectPoolTest, TheMaximumIsOnlyASoftLimit) {
    Register("fx", 0, 3, 0);
    std::set<GameObject*> given;
    for (int i = 0; i < 4; ++i) given.insert(pools()->InstantiateSync("fx"));
    // With null dropped and repeats merged by the set, four entries mean four real and different
    // instances, one above the maximum of 3.
    given.erase(nullptr);
    EXPECT_EQ(given.size(), 4u);
    EXPECT_EQ(records("fx").size(), 4u);
}

TEST_F(ObjectPoolTest, AsynchronousHandOutMakesACopyAFrameLater) {
    Register("panel", 0, 30, 0);
    GameObject* got = nullptr;
    double before = pools()->FindPool("panel")->lastCleanTime;
    // Lets engine time move past the registration, so that the hand-out can leave a later
    // lastCleanTime.
    engine().runFrames(2);
    pools()->Instantiate("panel", [&](GameObject* g) { got = g; });
    // With no sleeper in the pool a copy has to be made, and the callback must not run inside the
    // call.
    EXPECT_EQ(got, nullptr);
    ASSERT_TRUE(engine().runUntil([&] { return got != nullptr; }, 5));
    EXPECT_EQ(got->name(), "panel");
    EXPECT_FALSE(got->activeSelf());
    EXPECT_EQ(records("panel"), (std::vector<std::pair<int, PoolInstanceStateType>>{{1, Active}}));
    EXPECT_GT(pools()->FindPool("panel")->lastCleanTime, before);

    // Released, it is handed out again at once.
    pools()->Release("panel", got);
    GameObject* again = nullptr;
    pools()->Instantiate("panel", [&](GameObject* g) { again = g; });
    // A sleeper needs no copying, so this time the callback runs before Instantiate returns.
    EXPECT_EQ(again, got);
}

TEST_F(ObjectPoolTest, HandOutsWaitForATemplateStillLoading) {
    pools()->RegisteObject("panel", kPanel, 0, 30, 0);
    GameObject* got = nullptr;
    pools()->Instantiate("panel", [&](GameObject* g) { got = g; });
    // A request for an unknown pool fails at once and must not disturb the one that is waiting.
    EXPECT_EQ(pools()->InstantiateSync("other-unknown"), nullptr);
    ASSERT_TRUE(engine().runUntil([&] { return got != nullptr; }, 30));
    EXPECT_TRUE(pools()->ReadyInstantiate("panel"));
}

TEST_F(ObjectPoolTest, FailuresGiveNoInstanceAndNoCallback) {
    int calls = 0;
    auto count = [&](GameObject*) { ++calls; };

    pools()->Instantiate("nobody", count);
    EXPECT_EQ(pools()->InstantiateSync("nobody"), nullptr);
    EXPECT_TRUE(ErrorContains("ObjectPool No Registe:nobody"));

    // A template that never loads: synchronous null, asynchronous waits for good.
    int registered = 0;
    pools()->RegisteObject("ghost", kMissing, 0, 10, 0, [&] { ++registered; });
    pools()->Instantiate("ghost", count);
    engine().runFrames(20);
    EXPECT_EQ(pools()->InstantiateSync("ghost"), nullptr);
    EXPECT_FALSE(pools()->ReadyInstantiate("ghost"));
    EXPECT_EQ(registered, 0);
    EXPECT_EQ(calls, 0);

    // Forgetting the pools ends that wait, and a copy made for a forgotten pool is destroyed.
    Register("panel", 0, 30, 0);
    pools()->Instantiate("panel", count);
    size_t rootChildren = pools()->PoolRoot()->childCount();
    // The minimum is 0, so this one child is the copy just made for the pending request. It exists
    // before its callback has run, which is the moment at which the pools are forgotten.
    ASSERT_EQ(rootChildren, 1u);
    pools()->ReleaseObjectPool();
    engine().runFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pools()->PoolRoot()->childCount(), 0u);
    EXPECT_FALSE(pools()->HasRegisted("panel"));
    // Forgetting the pools also switches the automatic clean-up off.
    EXPECT_FALSE(pools()->IsAutoClean());
}

TEST_F(ObjectPoolTest, ReleaseIgnoresStrangersAndUnknownPools) {
    Register("panel", 0, 30, 0);
    GameObject* mine = pools()->InstantiateSync("panel");
    GameObject* holder = GameObject::Create("holder");
    // Moved away and switched on, as a user would do, so that Release has to undo both.
    mine->transform()->SetParent(holder->transform());
    mine->SetActive(true);
    GameObject* stranger = GameObject::Create("stranger", holder->transform());

    // A known object under the wrong pool name and an unknown object under the right one must both
    // be left as they are.
    pools()->Release("other", mine);
    pools()->Release("panel", stranger);
    EXPECT_TRUE(mine->activeSelf());
    EXPECT_EQ(stranger->parent(), holder);
    EXPECT_TRUE(stranger->activeSelf());

    pools()->Release("panel", mine);
    EXPECT_FALSE(mine->activeSelf());
    EXPECT_EQ(mine->parent(), pools()->PoolRoot());
    // The record keeps its number when it goes to sleep.
    EXPECT_EQ(records("panel"), (std::vector<std::pair<int, PoolInstanceStateType>>{{1, Sleep}}));
}

TEST_F(ObjectPoolTest, AnInstanceDestroyedByItsUserIsNeverHandedOut) {
    Register("panel", 2, 30, 0);
    GameObject* last = list("panel")[1].gameObject.get();
    // This is the last sleeper, the one the next hand-out would pick. Its dead record must be
    // dropped and the other sleeper given instead, so the list shrinks from 2 to 1 and no new copy
    // is made.
    Object::DestroyImmediate(last);
    GameObject* got = pools()->InstantiateSync("panel");
    ASSERT_NE(got, nullptr);
    EXPECT_FALSE(got->isDestroyed());
    EXPECT_EQ(list("panel").size(), 1u);
}

// The clean-up ticks once a second of engine time.
TEST_F(ObjectPoolTest, CleanUpTrimsSleepersOnlyAfterThePeriodSinceTheLastHandOut) {
    const double start = now();
    Register("model", 0, 100, 300);
    // This pool holds exactly its minimum of three and so has nothing to lose.
    Register("keep", 3, 100, -1);
    // Handles rather than plain pointers, because they turn false once the object is destroyed and
    // can still be tested then.
    std::vector<Handle<GameObject>> out;
    for (int i = 0; i < 3; ++i) out.push_back(pools()->InstantiateSync("model"));
    for (auto& g : out) pools()->Release("model", g.get());

    // An asynchronous hand-out at 200 s restarts the period; a synchronous one would not.
    engine().runFor(200 - (now() - start));
    GameObject* got = nullptr;
    pools()->Instantiate("model", [&](GameObject* g) { got = g; });
    ASSERT_NE(got, nullptr);
    pools()->Release("model", got);
    const double handOut = now();
    pools()->InstantiateSync("model");
    pools()->Release("model", list("model").back().gameObject.get());

    // Stops 1.5 s short of the 300 s period, when nothing may be gone yet. The 3 s that follow end
    // 1.5 s past it, enough for at least one tick of the clean-up.
    engine().runFor(300 - (now() - handOut) - 1.5);
    EXPECT_EQ(list("model").size(), 3u);
    engine().runFor(3);
    engine().runFrames(1);  // the deferred destroys
    EXPECT_TRUE(list("model").empty());
    for (auto& g : out) EXPECT_FALSE(g);
    EXPECT_EQ(pools()->PoolRoot()->childCount(), 3u);  // only the "keep" pool's sleepers
    EXPECT_EQ(list("keep").size(), 3u);
}

TEST_F(ObjectPoolTest, ADuePoolLosesItsFirstSleepersDownToTheMinimum) {
    Register("fx", 4, 100, 30);
    // The first four hand-outs wake the registered copies and the other six make new ones, for 10
    // records in all.
    for (int i = 0; i < 10; ++i) ASSERT_NE(pools()->InstantiateSync("fx"), nullptr);
    // List order: the four registered copies, then six new ones. Keep 2, 5 and 8 active.
    std::vector<Handle<GameObject>> inList;
    for (auto& r : list("fx")) inList.push_back(r.gameObject);
    ASSERT_EQ(inList.size(), 10u);
    for (size_t i = 0; i < inList.size(); ++i)
        if (i != 2 && i != 5 && i != 8) pools()->Release("fx", inList[i].get());

    engine().runFor(31);
    engine().runFrames(1);
    std::vector<Handle<GameObject>> left;
    std::vector<PoolInstanceStateType> states;
    for (auto& r : list("fx")) {
        left.push_back(r.gameObject);
        states.push_back(r.state);
    }
    // The minimum of 4 counts active records as well as sleepers. Ten records are 6 too many, so
    // the first six of the seven sleepers go (0, 1, 3, 4, 6, 7) and only the sleeper at 9 stays
    // beside the three active ones.
    EXPECT_EQ(left, (std::vector<Handle<GameObject>>{inList[2], inList[5], inList[8], inList[9]}));
    EXPECT_EQ(states, (std::vector<PoolInstanceStateType>{Active, Active, Active, Sleep}));
    for (size_t i : {0, 1, 3, 4, 6, 7}) EXPECT_FALSE(inList[i]) << i;
}

TEST_F(ObjectPoolTest, StopAutoCleanEndsEveryCleanUpTask) {
    Register("fx", 0, 100, 2);
    // InitObjectPool has already started the first task, so stopping only the newest would leave
    // one running, and it would trim the pool during the 5 s below.
    pools()->StartAutoClean();  // a second task
    pools()->Release("fx", pools()->InstantiateSync("fx"));
    pools()->StopAutoClean();
    engine().runFor(5);
    EXPECT_EQ(list("fx").size(), 1u);
    pools()->StartAutoClean();
    // The 2 s period ran out while the clean-up was stopped, so the first tick after the restart
    // already empties the pool.
    engine().runFor(1);
    EXPECT_TRUE(list("fx").empty());
}

}  // namespace
}  // namespace bv::fw::test

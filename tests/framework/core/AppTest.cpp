/*
 * Exercises the App registry that keeps managers by name: adding, finding and removing them,
 * polling whether they are ready, and locating the Global object they are attached to. Small
 * managers play the parts: one is ready at once, one a frame later, and one has the wrong type for
 * a taken name. App is a singleton that lives across tests, so the fixture resets it before and
 * after each one and creates a fresh Global object.
 */
#include <gtest/gtest.h>

#include "framework/core/App.h"
#include "framework/core/Manager.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw {
namespace {

// The counters are static because they are read after the manager itself has been destroyed.
// OnManagerReady must call the base version, since that is what marks a manager as ready.
class QuickManager : public Manager {
public:
    std::string_view typeName() const override { return "QuickManager"; }
    static inline int created = 0;
    static inline int destroyed = 0;
    void OnManagerReady() override {
        Manager::OnManagerReady();
        ++created;
    }
    void OnManagerDestroy() override { ++destroyed; }
};

// Becomes ready one frame after creation, like the analytics manager.
class SlowManager : public Manager {
public:
    // Passing kUpdate asks the engine for Update calls. The empty OnManagerReady override holds
    // back the ready mark until the first Update calls the base version.
    SlowManager() : Manager(kUpdate) {}
    void OnManagerReady() override {}
    void Update() override { Manager::OnManagerReady(); }
};

class OtherManager : public Manager {};

class AppTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::Reset();
        QuickManager::created = QuickManager::destroyed = 0;
        global = GameObject::Create("Global");
    }
    void TearDown() override {
        // App is reset while the engine still exists, because its entries refer to engine objects.
        App::Reset();
        EngineTest::TearDown();
    }
    GameObject* global = nullptr;
};

TEST_F(AppTest, AddManagerCreatesOnceAndKeepsTheFirst) {
    App& app = App::Instance();
    EXPECT_EQ(app.AddManager<QuickManager>("QuickManager"), nullptr) << "a new manager is not returned";
    auto* first = app.GetManager<QuickManager>("QuickManager");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Ready()) << "ready before AddManager returns";
    EXPECT_EQ(first->gameObject(), global);

    EXPECT_EQ(app.AddManager<QuickManager>("QuickManager"), first);
    EXPECT_EQ(QuickManager::created, 1);
    EXPECT_EQ(global->GetComponents<QuickManager>().size(), 1u);
    // A name held by another type throws instead of returning null, so null from GetManager means
    // only that the name is unknown.
    EXPECT_THROW(app.AddManager<OtherManager>("QuickManager"), InvalidCastError);
    EXPECT_THROW(app.GetManager<OtherManager>("QuickManager"), InvalidCastError);
}

TEST_F(AppTest, UnknownNameIsNullAndRemoveDestroys) {
    App& app = App::Instance();
    EXPECT_EQ(app.GetManager<QuickManager>("Nope"), nullptr);
    // Removing an unknown name does nothing and must not throw.
    app.RemoveManager("Nope");
    app.AddManager<QuickManager>("QuickManager");
    app.RemoveManager("QuickManager");
    EXPECT_EQ(QuickManager::destroyed, 1);
    EXPECT_EQ(app.GetManager<QuickManager>("QuickManager"), nullptr);
    EXPECT_EQ(global->GetComponent<QuickManager>(), nullptr);
}

TEST_F(AppTest, ReadinessIsPolledAndSlowManagersReadyNextFrame) {
    App& app = App::Instance();
    EXPECT_TRUE(app.IsAllManagerReady()) << "empty registry";
    app.AddManager<QuickManager>("QuickManager");
    app.AddManager<SlowManager>("AnalyticsManager");
    EXPECT_FALSE(app.IsAllManagerReady());
    engine().step();
    EXPECT_TRUE(app.IsAllManagerReady());
}

TEST_F(AppTest, NonManagerEntryIsAnInvalidCastForReadiness) {
    App& app = App::Instance();
    // This form of AddManager accepts any object. Polling readiness casts the entries to Manager,
    // and a plain GameObject fails that cast.
    app.AddManager("Plain", GameObject::Create("Plain"));
    EXPECT_THROW(app.IsAllManagerReady(), InvalidCastError);
}

TEST_F(AppTest, GlobalIsLookedUpAgainAfterItWasDestroyed) {
    App& app = App::Instance();
    EXPECT_EQ(app.GameGlobal(), global);
    // App must notice that the object it found earlier is dead, report null, and then pick up a
    // new object of the same name.
    Object::DestroyImmediate(global);
    EXPECT_EQ(app.GameGlobal(), nullptr);
    GameObject* again = GameObject::Create("Global");
    EXPECT_EQ(app.GameGlobal(), again);
    EXPECT_TRUE(App::reportPath.ends_with("\\Temp\\AIReports"));
}

}  // namespace
}  // namespace bv::fw

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SmallStack.h"

namespace bv::test {
namespace {

class HierarchyTest : public EngineTest {};

// Random creates, destroys (immediate and deferred), reparents and sibling moves across three
// parents and the scene roots, checked after every step against a plain model of each list:
// order, counts, sibling indices, and parents.
TEST_F(HierarchyTest, ChildOrderMatchesAModelThroughRandomEdits) {
    std::mt19937 rng(7);
    std::vector<GameObject*> parents;
    for (int i = 0; i < 3; ++i) parents.push_back(GameObject::Create("P" + std::to_string(i)));
    Scene& scene = engine().scenes().activeScene();
    // model[0..2]: children of each parent; model[3]: scene roots.
    std::vector<std::vector<GameObject*>> model(4);
    model[3] = parents;
    int created = 0;
    auto check = [&](int step) {
        for (int p = 0; p < 3; ++p) {
            GameObject* parent = parents[size_t(p)];
            const auto& want = model[size_t(p)];
            ASSERT_EQ(parent->childCount(), want.size()) << "step " << step;
            for (size_t i = 0; i < want.size(); ++i) {
                ASSERT_EQ(parent->child(i), want[i]) << "step " << step << " child " << i;
                ASSERT_EQ(want[i]->transform()->GetSiblingIndex(), int(i)) << "step " << step;
                ASSERT_EQ(want[i]->parent(), parent);
            }
            ASSERT_EQ(parent->child(want.size()), nullptr);
        }
        ASSERT_EQ(scene.GetRootGameObjects(), model[3]) << "step " << step;
    };
    for (int step = 0; step < 3000; ++step) {
        int p = int(rng() % 4);
        auto& list = model[size_t(p)];
        int op = int(rng() % 10);
        if (op < 4 || list.empty()) {
            Transform* parent = p < 3 ? parents[size_t(p)]->transform() : nullptr;
            list.push_back(GameObject::Create("c" + std::to_string(created++), parent));
        } else if (op < 6) {
            size_t i = rng() % list.size();
            GameObject* victim = list[i];
            if (std::find(parents.begin(), parents.end(), victim) != parents.end()) continue;
            list.erase(list.begin() + long(i));
            if (op == 4) {
                Object::DestroyImmediate(victim);
            } else {
                Object::Destroy(victim);
                engine().step();
            }
        } else if (op < 8) {
            size_t i = rng() % list.size();
            GameObject* moved = list[i];
            if (std::find(parents.begin(), parents.end(), moved) != parents.end()) continue;
            int to = int(rng() % 4);
            if (to == p) continue;  // reparenting to the same parent keeps the place
            list.erase(list.begin() + long(i));
            moved->transform()->SetParent(to < 3 ? parents[size_t(to)]->transform() : nullptr, false);
            model[size_t(to)].push_back(moved);
        } else {
            size_t from = rng() % list.size();
            int to = int(rng() % (list.size() + 2)) - 1;  // out of range both ways clamps
            GameObject* moved = list[from];
            moved->transform()->SetSiblingIndex(to);
            size_t clamped = size_t(std::clamp(to, 0, int(list.size()) - 1));
            list.erase(list.begin() + long(from));
            list.insert(list.begin() + long(clamped), moved);
        }
        ASSERT_NO_FATAL_FAILURE(check(step));
        if (step % 500 == 0) {
            // Destroying a whole parent's children front to back, by held pointer or by asking
            // for the first child each time, leaves it empty and usable.
            auto& first = model[0];
            if (step % 1000 == 0) {
                for (GameObject* o : first) Object::DestroyImmediate(o);
            } else {
                while (parents[0]->childCount() > 0) Object::DestroyImmediate(parents[0]->child(0));
            }
            first.clear();
            ASSERT_NO_FATAL_FAILURE(check(step));
        }
    }
}

// Holes from removals never pile up: creating and destroying children for a long time without
// looking them up keeps the work per removal constant and the parent's view exact.
TEST_F(HierarchyTest, ChurnWithoutLookupsKeepsTheListExact) {
    GameObject* parent = GameObject::Create("pool");
    GameObject* keeper = GameObject::Create("keeper", parent->transform());
    std::vector<GameObject*> live;
    for (int i = 0; i < 20000; ++i) {
        live.push_back(GameObject::Create("b", parent->transform()));
        if (live.size() > 50) {
            Object::DestroyImmediate(live.front());
            live.erase(live.begin());
        }
    }
    ASSERT_EQ(parent->childCount(), live.size() + 1);
    EXPECT_EQ(parent->child(0), keeper);
    for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(parent->child(i + 1), live[i]);
    EXPECT_EQ(live.back()->transform()->GetSiblingIndex(), int(live.size()));
}

std::array<int, 3> g_Counts{};  // enables, disables, destroys of the probes

class Probe : public Behaviour {
public:
    void OnEnable() override { ++g_Counts[0]; }
    void OnDisable() override { ++g_Counts[1]; }
    void OnDestroy() override { ++g_Counts[2]; }
};

// A chain far deeper than any stack frame budget allows for recursion: deactivating, activating,
// moving it to another scene and destroying it must all work on a 256 KiB stack.
TEST_F(HierarchyTest, DeepChainsLiveAndDieOnASmallStack) {
    constexpr int kDepth = 50000;
    const size_t before = Object::LiveCount();
    g_Counts = {};
    std::array<bool, 4> found{};
    int depthSeen = 0;
    RunOnSmallStack([&] {
        GameObject* root = GameObject::Create("root");
        GameObject* node = root;
        for (int i = 0; i < kDepth; ++i) {
            node = GameObject::Create("n", node->transform());
            if (i % 10000 == 0 || i == kDepth - 1) node->AddComponent<Probe>();
        }
        node->setName("leaf");
        root->SetActive(false);
        root->SetActive(true);
        // Queries walk the whole depth too.
        found[0] = root->GetComponentInChildren<Probe>() == root->child(0)->GetComponent<Probe>();
        found[1] = root->GetComponentsInChildren<Probe>().size() == 6;
        found[2] = engine().scenes().activeScene().FindByName("leaf") == node;
        found[3] = GameObject::Find("leaf") == node;
        engine().scenes().DontDestroyOnLoad(node);  // moves the root, and the scene of every object
        for (GameObject* o = root; o; o = o->childCount() ? o->child(0) : nullptr) {
            if (o->scene() != &engine().scenes().dontDestroyOnLoadScene()) break;
            ++depthSeen;
        }
        Object::DestroyImmediate(root);
    });
    EXPECT_EQ(depthSeen, kDepth + 1);
    EXPECT_EQ(found, (std::array<bool, 4>{true, true, true, true}));
    // 6 probes: added awake (1 enable), then off (1 disable), on (1 enable), destroyed (1 disable).
    EXPECT_EQ(g_Counts, (std::array<int, 3>{12, 12, 6}));
    EXPECT_EQ(Object::LiveCount(), before);
}

}  // namespace
}  // namespace bv::test

/*
 * Reads object templates from JSON, instantiates them and checks the resulting object trees, the
 * error text for bad content and the handling of extreme depth. A template is parsed through the
 * fixture's own registry, then stamped into the active scene as often as needed; Instantiate also
 * copies live objects, which goes through the default registry instead. Object counts taken before
 * and after show that nothing is left behind. The depth tests cover three separate concerns:
 * nesting of the JSON text, nesting of objects, and stack use when live trees are copied.
 */
#include <gtest/gtest.h>

#include "engine/content/ObjectTemplate.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "tests/engine/content/TemplateTestTypes.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SmallStack.h"

namespace bv {
namespace {

using test::Badge;

// The root uses rect and becomes a RectTransform, while Hidden uses transform and gets a plain
// one. Rotation takes two forms: three numbers are Euler angles in degrees, four are a quaternion.
// For Deep, 0.7071068 is both the sine and the cosine of 45 degrees, half the angle, so it means
// 90 degrees about z.
const char* kPanel = R"({
  "type": "ObjectTemplate",
  "root": {
    "name": "Panel", "layer": 5, "tag": "UI",
    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1], "anchoredPosition": [10, 20, 3],
             "sizeDelta": [-40, -60], "rotation": [0, 0, 90], "scale": [2, 2, 1]},
    "components": [{"type": "Badge", "speed": 4.5, "count": 3, "label": "gold", "tint": [0.5, 0.25, 1]}],
    "children": [
      {"name": "Hidden", "active": false, "transform": {"position": [1, 2, 3], "scale": [1, 1, 2]}},
      {"name": "Off", "components": [{"type": "Badge", "enabled": false}],
       "children": [{"name": "Deep", "transform": {"rotation": [0, 0, 0.7071068, 0.7071068]}}]}
    ]
  }
})";

class TemplateTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCoreComponentTypes(m_Registry);
        test::RegisterBadge(m_Registry);
        test::EnsureBadgeRegistered();  // live copies go through the default registry
    }
    std::shared_ptr<ObjectTemplate> Read(const std::string& json, const std::string& name = "Panel.prefab") {
        return ObjectTemplate::FromJson(name, json, m_Registry, nullptr);
    }
    // Returns the message of a TemplateError, or a placeholder that matches none of the expected
    // texts, so content accepted by mistake fails the comparison. Other exception types pass
    // through and fail the test.
    std::string ErrorOf(const std::string& json) {
        try {
            Read(json);
        } catch (const TemplateError& e) {
            return e.what();
        }
        return "no error";
    }
    ComponentRegistry m_Registry;
};

TEST_F(TemplateTest, InstantiatesRealComponentsWithEveryField) {
    auto tpl = Read(kPanel);
    GameObject* panel = tpl->Instantiate();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_EQ(panel->layer(), 5);
    EXPECT_EQ(panel->tag(), "UI");
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(panel->scene(), &engine().scenes().activeScene());

    RectTransform* rt = panel->rectTransform();
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(rt->anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(rt->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(rt->anchoredPosition3D(), (Vector3{10, 20, 3}));
    EXPECT_EQ(rt->sizeDelta(), (Vector2{-40, -60}));
    EXPECT_NEAR(rt->localEulerAngles().z, 90, 1e-3);
    EXPECT_EQ(rt->localScale(), (Vector3{2, 2, 1}));

    auto* badge = panel->GetComponent<Badge>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->speed, 4.5f);
    EXPECT_EQ(badge->count, 3);
    EXPECT_EQ(badge->label, "gold");
    EXPECT_EQ(badge->tint.b, 1.0f);
    // The JSON tint has three numbers; alpha is filled in as 1.
    EXPECT_EQ(badge->tint.a, 1.0f);
    // Fields were in place before the component woke.
    EXPECT_EQ(badge->speedAtAwake, 4.5f);
    EXPECT_TRUE(badge->isActiveAndEnabled());

    ASSERT_EQ(panel->childCount(), 2u);
    GameObject* hidden = panel->child(0);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->rectTransform(), nullptr);
    EXPECT_EQ(hidden->transform()->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(hidden->transform()->localScale(), (Vector3{1, 1, 2}));

    GameObject* off = panel->child(1);
    ASSERT_TRUE(off->GetComponent<Badge>());
    EXPECT_FALSE(off->GetComponent<Badge>()->enabled());
    EXPECT_EQ(off->GetComponent<Badge>()->speed, 1.0f);  // the type's default
    Transform* deep = off->transform()->Find("Deep");
    ASSERT_TRUE(deep);
    EXPECT_NEAR(deep->localEulerAngles().z, 90, 1e-3);
}

TEST_F(TemplateTest, InstancesAreIndependentOfEachOtherAndOfTheTemplate) {
    auto tpl = Read(kPanel);
    GameObject* parent = GameObject::Create("Parent");
    GameObject* a = Instantiate(*tpl, parent->transform());
    GameObject* b = Instantiate(*tpl);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_NE(a->GetComponent<Badge>(), b->GetComponent<Badge>());

    a->GetComponent<Badge>()->speed = 99;
    a->rectTransform()->setSizeDelta({1, 1});
    a->child(0)->transform()->setLocalPosition({7, 7, 7});
    // The edits to a touch a component field, the rect and a child, so a part shared between
    // instances would show up in b.
    EXPECT_EQ(b->GetComponent<Badge>()->speed, 4.5f);
    EXPECT_EQ(b->rectTransform()->sizeDelta(), (Vector2{-40, -60}));
    EXPECT_EQ(b->child(0)->transform()->localPosition(), (Vector3{1, 2, 3}));

    // Destroying an instance leaves the template and the other instance whole.
    Object::DestroyImmediate(a);
    GameObject* c = tpl->Instantiate();
    EXPECT_EQ(c->GetComponent<Badge>()->speed, 4.5f);
    EXPECT_FALSE(IsNull(b->GetComponent<Badge>()));
}

TEST_F(TemplateTest, CopiesLiveObjectsDeeply) {
    auto tpl = Read(kPanel);
    GameObject* original = tpl->Instantiate();
    // Changed after instantiation, so a copy that went back to the template instead of the live
    // object would miss both edits.
    original->GetComponent<Badge>()->label = "changed";
    original->child(1)->SetActive(false);

    GameObject* copy = Instantiate(*original);
    ASSERT_TRUE(copy->GetComponent<Badge>());
    EXPECT_EQ(copy->GetComponent<Badge>()->label, "changed");
    EXPECT_FALSE(copy->child(1)->activeSelf());
    EXPECT_EQ(copy->rectTransform()->pivot(), (Vector2{0, 1}));
    copy->GetComponent<Badge>()->label = "copy";
    EXPECT_EQ(original->GetComponent<Badge>()->label, "changed");

    // A copy placed inside its own original does not copy itself.
    GameObject* nested = Instantiate(*original, original->transform());
    EXPECT_EQ(nested->parent(), original);
    // Had the copy walked the original after being attached, it would find itself among the
    // children. Two children show that the walk saw the original pair, and the third on the
    // original is the copy.
    EXPECT_EQ(nested->childCount(), 2u);
    EXPECT_EQ(original->childCount(), 3u);

    // A component whose type is not registered is left out, and said so.
    struct Unregistered : Component {
        std::string_view typeName() const override { return "Unregistered"; }
    };
    original->AddComponent<Unregistered>();
    GameObject* partial = Instantiate(*original);
    EXPECT_EQ(partial->GetComponent<Unregistered>(), nullptr);
    EXPECT_TRUE(partial->GetComponent<Badge>());
    EXPECT_TRUE(log().contains(LogType::Error, "component Unregistered of 'Panel' has no registered type"));
}

TEST_F(TemplateTest, ReportsBadContentWithTemplateNameAndPath) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"root": {"components": [{"type": "Nope"}]}})",
         "Panel.prefab: /root/components/0/type: unknown component type 'Nope'"},
        {R"({"root": {"children": [{}, {"components": [{"type": "Badge", "speed": "fast"}]}]}})",
         "Panel.prefab: /root/children/1/components/0/speed: expected a number"},
        {R"({"root": {"components": [{"type": "Badge", "sped": 2}]}})",
         "Panel.prefab: /root/components/0/sped: unknown field"},
        {R"({"root": {"rect": {"pivot": [1]}}})", "Panel.prefab: /root/rect/pivot: expected an array of 2 numbers"},
        {R"({"root": {"transform": {"rotation": [0, 0, 0, 0]}}})", "/root/transform/rotation: a zero quaternion"},
        {R"({"root": {"layer": 40}})", "Panel.prefab: /root/layer: layers are 0 to 31"},
        {R"({"root": {"components": [{"type": "Badge", "frames": ["a/b.png", 3]}]}})",
         "Panel.prefab: /root/components/0/frames/1: expected an asset path"},
        {R"({"root": {"components": [{"type": "Badge", "icon": 3}]}})",
         "Panel.prefab: /root/components/0/icon: expected an asset path"},
        {R"({"root": {"transform": {}, "rect": {}}})", "/root/rect: an object has a transform or a rect"},
        {R"({"root": {"components": [{"speed": 1}]}})", "/root/components/0/type: a component needs its type"},
        {R"({"root": {"components": [{"type": "Transform"}]}})", "/root/components/0/type: the transform is given"},
        {R"({"root": {"children": {}}})", "/root/children: expected an array"},
        {R"({"type": "Scene", "root": {}})", "Panel.prefab: /type: expected \"ObjectTemplate\""},
        {R"({"rot": {}})", "Panel.prefab: /root: a template needs its root object"},
        {"{\n  \"root\": {\n    \"name\": \"x\",,\n  }\n}", "Panel.prefab: line 3, column 17: invalid JSON"},
        {"[1, 2]", "Panel.prefab: /: expected an object"},
    };
    for (const auto& c : cases) {
        std::string error = ErrorOf(c.json);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << "\n  gave: " << error;
    }
}

// levels objects, each the only child of the one before.
std::string Chain(int levels) {
    std::string s;
    // Opens levels - 1 parents around one leaf, so Chain(1) is just the leaf. A parent adds an
    // object and an array, which makes Chain(n) 2n - 1 JSON levels deep.
    for (int i = 1; i < levels; ++i) s += R"({"name": "n", "children": [)";
    s += R"({"name": "leaf"})";
    for (int i = 1; i < levels; ++i) s += "]}";
    return s;
}

TEST_F(TemplateTest, DeepTreesLoadUpToTheLimitAndAreRefusedBeyondIt) {
    const int limit = ObjectTemplateNode::kMaxObjectDepth;
    struct Case {
        int levels;
        const char* error;  // null: loads
    };
    // Two limits apply. Chain(1001) has 2001 JSON levels, 2002 with the template wrapper and 2003
    // in a scene, which is under 2064, so it passes the text scan and is caught by the object
    // limit. 20000 objects give 39999 levels and already stop at the scan.
    const Case cases[] = {
        {limit, nullptr},
        {limit + 1, "objects nested deeper than 1000 levels"},
        // Far beyond: refused by the scan before parsing, in constant stack and little memory.
        {20000, "JSON nested deeper than 2064 levels"},
        {200000, "JSON nested deeper than 2064 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        const std::string tree = Chain(c.levels);
        // The scene puts a shallow root ahead of the deep one, so checking the first root alone
        // would miss the fault.
        const std::string docs[] = {R"({"type": "ObjectTemplate", "root": )" + tree + "}",
                                    R"({"type": "Scene", "roots": [{"name": "first"}, )" + tree + "]}"};
        for (const std::string& doc : docs) {
            const bool scene = doc.find("Scene") != std::string::npos;
            std::string error = "no error";
            std::shared_ptr<ObjectTemplate> tpl;
            try {
                if (scene) {
                    SceneAsset::FromJson("Deep.unity", doc, m_Registry, nullptr);
                } else {
                    tpl = Read(doc, "Deep.prefab");
                }
            } catch (const TemplateError& e) {
                error = e.what();
            }
            // bvpack runs the same checks on the parsed document.
            std::string checked = "no error";
            try {
                // The order matters: the scan reads the raw text and throws first, so the far too
                // deep documents are not handed to the parser.
                ObjectTemplateNode::CheckJsonDepth(doc, "Deep");
                ObjectTemplateNode::CheckObjectDepth(nlohmann::json::parse(doc), "Deep");
            } catch (const TemplateError& e) {
                checked = e.what();
            }
            if (!c.error) {
                EXPECT_EQ(error, "no error");
                EXPECT_EQ(checked, "no error");
                continue;
            }
            EXPECT_NE(error.find(scene ? "Deep.unity: " : "Deep.prefab: "), std::string::npos) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(checked.find(c.error), std::string::npos) << checked;
            // One level adds /children/0, 11 characters, so a full path to an object past the
            // limit would run to about 11000.
            EXPECT_LT(error.size(), 300u) << "the path in the message is shortened";
        }
    }

    // The deepest allowed tree instantiates whole and goes away whole.
    size_t before = Object::LiveCount();
    auto tpl = Read(R"({"type": "ObjectTemplate", "root": )" + Chain(limit) + "}", "Deep.prefab");
    GameObject* go = tpl->Instantiate();
    int depth = 1;
    for (GameObject* o = go; o->childCount() > 0; o = o->child(0)) ++depth;
    EXPECT_EQ(depth, limit);
    Object::DestroyImmediate(go);
    // The template is an engine object too, so it is released before the count.
    tpl.reset();
    EXPECT_EQ(Object::LiveCount(), before);
}

// Live trees have no depth limit; copying one must not recurse with its depth either.
TEST_F(TemplateTest, DeepLiveTreesCopyOnASmallStack) {
    // Thirty times the template limit of 1000, so a copy or destroy that recursed per level would
    // need 30000 nested calls.
    constexpr int kDepth = 30000;
    const size_t before = Object::LiveCount();
    int copiedDepth = 0;
    float leafSpeed = 0;
    test::RunOnSmallStack([&] {
        GameObject* root = GameObject::Create("root");
        GameObject* node = root;
        for (int i = 0; i < kDepth; ++i) node = GameObject::Create("n" + std::to_string(i), node->transform());
        node->AddComponent<Badge>()->speed = 7;
        GameObject* copy = Instantiate(*root);
        GameObject* o = copy;
        // The root is not counted, so the steps down equal kDepth and end at the leaf that holds
        // the Badge.
        for (; o->childCount() > 0; o = o->child(0)) ++copiedDepth;
        if (auto* badge = o->GetComponent<Badge>()) leafSpeed = badge->speed;
        // Destruction is inside the lambda too, which puts tearing down the deep trees under the
        // same stack limit.
        Object::DestroyImmediate(copy);
        Object::DestroyImmediate(root);
    });
    EXPECT_EQ(copiedDepth, kDepth);
    EXPECT_EQ(leafSpeed, 7);
    EXPECT_EQ(Object::LiveCount(), before);
}

TEST_F(TemplateTest, BracketsInsideStringsDoNotCountAsNesting) {
    // If counted, 10000 brackets would exceed the 2064 limit several times over. The closing
    // backslash and quote decode to one character, hence 5000 + 5000 + 1 = 10001 below.
    std::string name(5000, '[');
    name += std::string(5000, '{') + "\\\"";  // ends with an escaped quote, which does not end the string
    auto tpl = Read(R"({"root": {"name": ")" + name + R"("}})");
    EXPECT_EQ(tpl->root().name().size(), 10001u);
}

TEST_F(TemplateTest, TemplatesKeepWorkingWithoutLeakingObjects) {
    size_t before = Object::LiveCount();
    {
        auto tpl = Read(kPanel);
        for (int i = 0; i < 3; ++i) Object::DestroyImmediate(tpl->Instantiate());
    }
    EXPECT_EQ(Object::LiveCount(), before);

    auto tpl = Read(kPanel);
    // Marks the template destroyed while the shared_ptr keeps its memory, so the call below is
    // valid and has to answer with null and a logged error.
    Object::DestroyImmediate(tpl.get());
    EXPECT_EQ(tpl->Instantiate(), nullptr);
    EXPECT_TRUE(log().contains(LogType::Error, "has been destroyed"));
}

}  // namespace
}  // namespace bv

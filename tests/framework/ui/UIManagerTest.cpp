// Panels as scripts open them: sorting orders, hiding below the top normal panel, the back stack,
// floating panels, closes during instantiation, and the views' script calls in order. Panel
// templates come from a real package through the object pools.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/PackageWriter.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/ui/Panel.h"
#include "framework/ui/PanelComponentTypes.h"
#include "framework/ui/UIManager.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// Script objects that record every call as "<view>.<function>".
const char* kViews = R"lua(
calls = {}
local objects, nextHandle = {}, 0
local View = {}
View.__index = function(self, name)
    return function(obj, ...)
        local extra = select('#', ...) > 0 and type(select(1, ...)) == 'table' and select(1, ...).tag
        calls[#calls + 1] = obj.name .. "." .. name .. (extra and ("(" .. extra .. ")") or "")
    end
end
function InitializeClassHandle(className)
    nextHandle = nextHandle + 1
    objects[nextHandle] = setmetatable({ name = className }, View)
    return nextHandle
end
function CallHandleFunction(handle, name, ...)
    local obj = objects[handle]
    return obj[name](obj, ...)
end
for _, n in ipairs({"A", "B", "C", "Over", "Top1", "Top2", "Float1", "Float2"}) do
    package.preload["Game/Test/" .. n] = function() return true end
end
function Calls() local c = table.concat(calls, " ") calls = {} return c end
)lua";

// Shared set-up for the tests below. They drive UIManager directly, let frames run, then read back
// three things: the layer lists as text, the alpha of the real objects, and the view calls
// recorded in Lua by kViews.
class UIManagerTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        RegisterUiComponents(ComponentRegistry::Default());
        RegisterPanelComponents(ComponentRegistry::Default());
        // The settings belong to the class, not to an instance, so they are reset both here and in
        // TearDown. Otherwise a setting changed in one test would still apply in the next.
        UIManager::ResetSettings();
        std::vector<PackageSource> templates;
        // These names have to stay in step with the package.preload list in kViews and with the
        // Register calls below. A new panel needs an entry in all three places.
        for (const char* n : {"A", "B", "C", "Over", "Top1", "Top2", "Float1", "Float2"}) templates.push_back(Template(n, true));
        // Bare gets a Canvas but no Panel component, for the test of a template that can never
        // finish opening.
        templates.push_back(Template("Bare", false));
        auto bytes = BuildPackage(templates);
        bv::test::WriteFile(m_Dir / "resourcesdynamic_uires_test.unity3d", std::string(bytes.begin(), bytes.end()));
        m_Packages.push_back("resourcesdynamic_uires_test.unity3d");
        WriteTestScriptsPackage({{"Views.lua.bytes", kViews}});
        ASSERT_TRUE(StartLua());
        // Views defines the global functions InitializeClassHandle and CallHandleFunction and
        // preloads the view modules, so it has to be loaded before a test opens its first panel.
        ASSERT_EQ(Run("require 'Views'"), "");
        GameObject* ui = GameObject::Create("UI");
        GameObject::Create("Camera", ui->transform())->AddComponent<Camera>();
        App::Instance().AddManager<ObjectPoolManager>("ObjectPoolManager");
        App::Instance().AddManager<UIManager>("UIManager");
        Register("A", UILayerType::NormalLayer);
        Register("B", UILayerType::NormalLayer);
        Register("C", UILayerType::NormalLayer);
        Register("Over", UILayerType::OverLayer);
        Register("Top1", UILayerType::TopLayer);
        Register("Top2", UILayerType::TopLayer);
        Register("Float1", UILayerType::FloatLayer);
        Register("Float2", UILayerType::FloatLayer);
        Register("Bare", UILayerType::NormalLayer);
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp failed, and then the UI object may not have
        // been created yet.
        if (GameObject* ui = GameObject::Find("UI")) Object::DestroyImmediate(ui);
        UIManager::ResetSettings();
        ScriptingTest::TearDown();
    }
    // Builds the package entry for one panel: a JSON object template with a Canvas and, on
    // request, a Panel whose view name equals the template name. That equality is why the recorded
    // calls start with the panel's own name, as in "A.InitView".
    static PackageSource Template(const std::string& name, bool withPanel) {
        nlohmann::json components = nlohmann::json::array({{{"type", "Canvas"}}});
        if (withPanel) components.push_back({{"type", "Panel"}, {"moduleName", "Test"}, {"viewName", name}});
        nlohmann::json root = {{"name", name}, {"rect", {{"sizeDelta", {1080, 1920}}}}, {"components", components}};
        return {name + ".prefab", "ObjectTemplate", nlohmann::json{{"type", "ObjectTemplate"}, {"root", root}}.dump()};
    }
    void Register(const std::string& name, UILayerType type, bool repeat = false) {
        ui().RegisterPanel("Test", name, type, repeat);
    }
    UIManager& ui() { return *App::uiManager(); }
    // Reading also empties the record: the Lua side returns the joined list and starts a new one.
    // A second call therefore shows just what happened since the first, and an idle stretch gives
    // "".
    std::string Calls() {
        EXPECT_EQ(Run("c = Calls()"), "");
        return Global("c");
    }
    // "name:zIndex:active" of one layer, bottom first.
    std::string Layer(UILayerType type) {
        // An inactive panel A at zIndex 500 below an active B at 1000 reads "A:500:hidden B:1000".
        // An empty layer gives an empty string.
        std::string out;
        for (auto& i : ui().layer(type))
            out += (out.empty() ? "" : " ") + i->name + ":" + std::to_string(i->zIndex) + (i->active ? "" : ":hidden");
        return out;
    }
    // Instantiating, opening and hiding are spread over several frames, so results are checked
    // after a generous number of them. Tests that open more panels pass 20.
    void Settle(int frames = 12) { engine().runFrames(frames); }
    float Alpha(const std::string& name) {
        // A missing object gives -1, which no visible or faded panel has, so "not there" can't be
        // mistaken for "alpha 0".
        GameObject* go = GameObject::Find("UI/" + name);
        return go ? go->GetComponent<CanvasGroup>()->alpha() : -1.0f;
    }
};

TEST_F(UIManagerTest, ASecondNormalPanelHidesTheFirstAfterTheOpensFinish) {
    ui().OpenPanel("A");
    ui().OpenPanel("B");
    Settle();
    EXPECT_EQ(Layer(UILayerType::NormalLayer), "A:500:hidden B:1000");
    // B's open waits for the end of its frame; A is hidden when the queue has run dry.
    EXPECT_EQ(Calls(), "A.InitView B.InitView A._OpenView A.OpenView A._CloseView A.CloseView B._OpenView B.OpenView");
    EXPECT_EQ(GameObject::Find("UI/B")->GetComponent<Canvas>()->sortingOrder(), 1000);
    EXPECT_FLOAT_EQ(Alpha("B"), 1.0f);
    EXPECT_FLOAT_EQ(Alpha("A"), 0.0f) << "a closed panel stays active at alpha 0";
    EXPECT_TRUE(ui().IsPanelOpen("B"));
    EXPECT_FALSE(ui().IsPanelOpen("A"));
}

// Over gets 1000, one step of 500 above B, although it sits in another layer: the two layers share
// one numbering. B stays active, unlike a normal panel covered by another normal one.
TEST_F(UIManagerTest, AnOverPanelKeepsTheNormalPanelBelowVisibleAndBackClosesIt) {
    ui().OpenPanel("B");
    ui().OpenPanel("Over");
    Settle();
    EXPECT_EQ(Layer(UILayerType::OverLayer), "Over:1000");
    EXPECT_EQ(Layer(UILayerType::NormalLayer), "B:500");
    // Throws away the calls made while opening, so the check below holds only what BackPanel
    // caused.
    Calls();
    ui().BackPanel();
    Settle();
    EXPECT_EQ(Layer(UILayerType::OverLayer), "");
    EXPECT_EQ(Layer(UILayerType::NormalLayer), "B:500");
    // Going back ends in DestroyView. A panel that is merely covered gets the two close calls and
    // keeps its object.
    EXPECT_EQ(Calls(), "Over._CloseView Over.CloseView Over.DestroyView");
    EXPECT_TRUE(ui().IsPanelOpen("B"));
}

TEST_F(UIManagerTest, ClosingRenumbersLevelZeroCompactlyAndTheIntentReachesOpenView) {
    // Opened from Lua because the intent is a Lua table. The recording view adds the table's tag
    // in brackets, which gives "A.OpenView(first)".
    ASSERT_EQ(Run("App.UIManager:OpenPanel('A', {tag = 'first'})"), "");
    ui().OpenPanel("B");
    ui().OpenPanel("C");
    Settle();
    EXPECT_NE(Calls().find("A.OpenView(first)"), std::string::npos);
    ui().ClosePanel("B", false);
    Settle();
    // Before the close the three stood at 500, 1000 and 1500. With B gone, C moves down to 1000
    // and leaves no gap, while A remains hidden under it.
    EXPECT_EQ(Layer(UILayerType::NormalLayer), "A:500:hidden C:1000");
    ui().BackPanel();
    Settle();
    EXPECT_EQ(Layer(UILayerType::NormalLayer), "A:500");
    EXPECT_NE(Calls().find("A._ReopenView A.ReopenView"), std::string::npos) << "the panel below comes back";
    EXPECT_FLOAT_EQ(Alpha("A"), 1.0f);
}

TEST_F(UIManagerTest, BackPanelToTheTopPanelReopensItAndToANormalPanelClosesWhatIsAbove) {
    ui().OpenPanel("A");
    ui().OpenPanel("B");
    ui().OpenPanel("Top1");
    ui().OpenPanel("Top2");
    Settle(20);
    // The top layer has its own range: its first panel gets 10500 even though A and B take just
    // 500 and 1000, so normal panels stay below it.
    EXPECT_EQ(Layer(UILayerType::TopLayer), "Top1:10500 Top2:11000");
    ui().BackPanelTo("Top1");
    Settle();
    EXPECT_EQ(Layer(UILayerType::TopLayer), "Top1:10500");
    // The target lies two layers' worth of panels down: Top1 and B both have to close before A is
    // the last one left.
    ui().BackPanelTo("A");
    Settle();
    EXPECT_EQ(Layer(UILayerType::TopLayer), "");
    EXPECT_EQ(Layer(UILayerType::NormalLayer), "A:500:hidden") << "left as it was, without a re-sort";
}

TEST_F(UIManagerTest, FloatingPanelsStackAboveTheirOwner) {
    ui().OpenPanel("A");
    ui().OpenPanel("Float1");
    ui().OpenPanel("Float2");
    ui().TopFloatLayer("Float1");
    ui().TopFloatLayer("Float2");
    ui().TopFloatLayer("Float2");  // already attached: nothing
    Settle(20);
    // Attached floats go up in steps of 50 from their owner, A at 500, which gives 550 and 600.
    // The repeated TopFloatLayer call must not push Float2 up another step.
    EXPECT_EQ(Layer(UILayerType::FloatLayer), "Float1:550 Float2:600");
    ui().BackFloatLayer("Float1");
    // Detached, Float1 takes a full step of its own at 1000, and Float2 closes up to 550. The
    // order of the list does not change with the numbers, and the renumbering is done when the
    // call returns, without a frame.
    EXPECT_EQ(Layer(UILayerType::FloatLayer), "Float1:1000 Float2:550");
}

TEST_F(UIManagerTest, RepeatRuleUnknownNamesAndReleaseAll) {
    ui().OpenPanel("A");
    Settle();
    ui().OpenPanel("A");
    EXPECT_TRUE(log().contains("Panel:A Already Opened. If You Want to Open Many, Please Set 'canRepeat' True in Register."));
    // Registering the same name again replaces its repeat rule, so the next open adds a second A
    // instead of being refused.
    Register("A", UILayerType::NormalLayer, true);
    ui().OpenPanel("A");
    Settle();
    EXPECT_EQ(Layer(UILayerType::NormalLayer), "A:500:hidden A:1000");
    ui().OpenPanel("Nope");
    EXPECT_TRUE(log().contains("Panel:Nope Do not Exist!"));
    EXPECT_EQ(ui().GetPanelResourceName("A"), "ResourcesDynamic/UIRes/Test/A.prefab");
    EXPECT_EQ(ui().TopPanelName(UILayerType::NormalLayer), "A");
    ui().ReleaseAllPanel();
    Settle();
    EXPECT_EQ(ui().GetPanelResourceName("A"), "") << "registrations are forgotten";
    EXPECT_EQ(Layer(UILayerType::NormalLayer), "");
}

TEST_F(UIManagerTest, ACloseDuringInstantiationReleasesTheObjectWhenItArrives) {
    ui().OpenPanel("A");
    ui().ClosePanel("A", false);  // the pool has not delivered yet
    Settle();
    EXPECT_EQ(Layer(UILayerType::NormalLayer), "");
    EXPECT_EQ(Calls(), "") << "never inited, never opened";
    EXPECT_FALSE(ui().UIRoot()->transform()->Find("A")) << "handed back to its pool";
    // The cancelled open must also leave the request queue, or it would still be waited for after
    // its panel has gone.
    EXPECT_EQ(ui().pendingOpenRequests(), 0u);
}

TEST_F(UIManagerTest, ATemplateWithoutAPanelNeverHoldsUpThePanelsBehindIt) {
    // Bare is requested first on purpose: Over is queued behind it and opens only if the queue
    // moves past a panel that has nothing to open.
    ui().OpenPanel("Bare");
    ui().OpenPanel("Over");
    Settle(20);
    EXPECT_TRUE(log().contains("UIManager: panel Bare has no Panel component; it is never opened"));
    EXPECT_NE(Calls().find("Over._OpenView Over.OpenView"), std::string::npos);
    EXPECT_TRUE(ui().UIRoot()->transform()->Find("Bare")) << "still parented and sorted";
}

TEST_F(UIManagerTest, CloseAndReopenInOneFrameNeverShowsAlphaZero) {
    ui().OpenPanel("A");
    Settle();
    auto* panel = GameObject::Find("UI/A")->GetComponent<Panel>();
    // Close and reopen are called on the panel itself with no frame between them, so the fade-out
    // of the close must not win when the next frame runs.
    panel->CloseView();
    panel->ReopenView();
    engine().runFrames(1);
    EXPECT_FLOAT_EQ(Alpha("A"), 1.0f);
}

}  // namespace
}  // namespace bv::fw::test

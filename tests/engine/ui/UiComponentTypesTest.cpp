/*
 * Builds UI trees from JSON templates and checks that the components come out configured and wired
 * to each other. The fixture fills a ComponentRegistry and a table of assets, read() turns JSON
 * into an ObjectTemplate with their help, and Instantiate() makes live objects from it. The tests
 * then look up children by path and compare fields, references and sizes after layout. The last
 * test feeds in faulty components and checks the text of the TemplateError.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/content/AssetResolver.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponentTypes.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

// Answers asset paths from a fixed table, as loaded packages would.
class TableResolver : public AssetResolver {
public:
    // The lookup needs the exact path. A miss returns null and fills in the message if the caller
    // passed a place for it; a hit goes through the requested type's cast, and that result is
    // returned without touching error.
    std::shared_ptr<Object> Resolve(const std::string& path, const AssetType& type, std::string* error) const override {
        auto it = assets.find(path);
        if (it == assets.end()) {
            if (error) *error = "not loaded: " + path;
            return nullptr;
        }
        return type.cast(it->second);
    }
    // Public so that a fixture can fill it directly. The shared pointers keep the entries alive as
    // long as the resolver.
    std::map<std::string, std::shared_ptr<Object>> assets;
};

// The boot progress panel: a scaled canvas with a version text and a progress slider.
const char* kUpdatePanel = R"({
  "type": "ObjectTemplate",
  "root": {
    "name": "UpdatePanel",
    "rect": {"sizeDelta": [0, 0]},
    "components": [
      {"type": "Canvas", "sortingOrder": 900, "planeDistance": 50},
      {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
       "matchWidthOrHeight": 1}
    ],
    "children": [
      {"name": "Version", "rect": {"sizeDelta": [400, 40]},
       "components": [{"type": "Text", "text": "Version:0.5.0", "fontSize": 30, "alignment": "MiddleLeft",
                       "color": [0, 1, 0]}]},
      {"name": "Progress", "rect": {"sizeDelta": [800, 20]},
       "components": [{"type": "Image", "sprite": "UI/Boot/bar.png", "imageType": "Filled", "fillMethod": "Horizontal",
                       "fillOrigin": 1, "fillAmount": 0.5},
                      {"type": "Slider", "fillRect": "Fill Area/Fill", "targetGraphic": "", "value": 0.25}],
       "children": [{"name": "Fill Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                     "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                            "sizeDelta": [0, 0]}}]}]}
    ]
  }
})";

class UiComponentTypesTest : public EngineTest {
protected:
    // The registry must know the types before read() parses a template that names them. The sprite
    // is filed under the same path that kUpdatePanel uses; without that entry the lookup would end
    // in "not loaded".
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCoreComponentTypes(m_Registry);
        RegisterUiComponents(m_Registry);
        m_Bar = Sprite::Create(Texture2D::Create(64, 8), {0, 0, 64, 8}, {0.5f, 0.5f});
        m_Resolver.assets["UI/Boot/bar.png"] = m_Bar;
    }
    // The file name is a fixed label, used for every JSON text passed in, kLobby and the faulty
    // components included. Bad input leaves as a TemplateError, which the last test catches.
    std::shared_ptr<ObjectTemplate> read(const std::string& json) {
        return ObjectTemplate::FromJson("UpdatePanel.prefab", json, m_Registry, &m_Resolver);
    }
    ComponentRegistry m_Registry;
    TableResolver m_Resolver;
    // Kept beside the table entry so that a test can check that an Image holds this very sprite.
    std::shared_ptr<Sprite> m_Bar;
};

TEST_F(UiComponentTypesTest, ProgressPanelTemplateInstantiatesWorkingComponents) {
    auto tpl = read(kUpdatePanel);
    // Two copies from one template, so that a reference wrongly shared between them would show up
    // in the checks on fillRect() below.
    GameObject* a = tpl->Instantiate();
    GameObject* b = tpl->Instantiate();

    auto* canvas = a->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->sortingOrder(), 900);
    EXPECT_FLOAT_EQ(canvas->planeDistance(), 50);
    // The template gives the root a size delta of 0, so this size comes from the canvas and not
    // from the JSON. The reference resolution equals the 1080 x 1920 screen, so the scale is 1920
    // / 1920 = 1 and the units stay equal to pixels.
    ExpectNear(a->rectTransform()->rect().size(), {1080, 1920});
    EXPECT_EQ(a->GetComponent<CanvasScaler>()->uiScaleMode(), CanvasScaler::ScaleMode::ScaleWithScreenSize);

    auto* text = a->transform()->Find("Version")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(text->text(), "Version:0.5.0");
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleLeft);
    // The JSON lists only red, green and blue, so the alpha must be filled in to match green().
    EXPECT_EQ(text->color(), Color::green());

    GameObject* progress = a->transform()->Find("Progress")->gameObject();
    auto* image = progress->GetComponent<Image>();
    EXPECT_EQ(image->sprite(), m_Bar);
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_EQ(image->fillOrigin(), 1);

    // Each copy's slider drives its own fill, found by path once the tree is complete.
    auto* sliderA = progress->GetComponent<Slider>();
    auto* sliderB = b->transform()->Find("Progress")->gameObject()->GetComponent<Slider>();
    EXPECT_EQ(sliderA->fillRect(), a->transform()->Find("Progress/Fill Area/Fill"));
    EXPECT_EQ(sliderB->fillRect(), b->transform()->Find("Progress/Fill Area/Fill"));
    // The target graphic is the Image on the slider's own object, not one on a child.
    EXPECT_EQ(sliderA->targetGraphic(), image);
    EXPECT_FLOAT_EQ(sliderA->value(), 0.25f);
    engine().step();
    // Only the first copy changes. The track is 800 wide, so its fill grows to 0.5 * 800 = 400
    // while the other stays at 0.25 * 800 = 200.
    sliderA->setValue(0.5f);
    ExpectNear(sliderA->fillRect()->rect().size(), {400, 20});
    ExpectNear(sliderB->fillRect()->rect().size(), {200, 20});

    // A copy of a live tree: references into the tree point into the copy.
    GameObject* c = ObjectTemplateNode::Clone(*a, nullptr, m_Registry);
    auto* sliderC = c->transform()->Find("Progress")->gameObject()->GetComponent<Slider>();
    ASSERT_TRUE(sliderC);
    EXPECT_EQ(sliderC->fillRect(), c->transform()->Find("Progress/Fill Area/Fill"));
    EXPECT_EQ(sliderC->targetGraphic(), c->transform()->Find("Progress")->gameObject()->GetComponent<Image>());
    EXPECT_FLOAT_EQ(sliderC->value(), 0.5f);
}

// A lobby list: a scroll view whose content a vertical group and a fitter size, with a scrollbar,
// and a name field above it.
const char* kLobby = R"({
  "type": "ObjectTemplate",
  "root": {
    "name": "Lobby", "rect": {"sizeDelta": [600, 800]},
    "children": [
      {"name": "Name", "rect": {"sizeDelta": [400, 60]},
       "components": [{"type": "Image"},
                      {"type": "InputField", "textComponent": "Text", "placeholder": "Hint", "characterLimit": 8,
                       "contentType": "Alphanumeric", "text": "Ann_1", "caretBlinkRate": 0}],
       "children": [{"name": "Text", "rect": {"sizeDelta": [380, 50]}, "components": [{"type": "Text"}]},
                    {"name": "Hint", "rect": {"sizeDelta": [380, 50]},
                     "components": [{"type": "Text", "text": "Name"}]}]},
      {"name": "List", "rect": {"sizeDelta": [500, 300]},
       "components": [{"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport",
                       "horizontal": false, "movementType": "Clamped", "decelerationRate": 0.5,
                       "verticalScrollbar": "Bar", "verticalScrollbarVisibility": "AutoHide"}],
       "children": [
         {"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                     "sizeDelta": [0, 0]},
                        "components": [{"type": "VerticalLayoutGroup", "spacing": 10, "padding": [0, 0, 5, 5],
                                        "childForceExpandHeight": false},
                                       {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
                        "children": [
                          {"name": "A", "rect": {}, "components": [{"type": "LayoutElement", "preferredHeight": 100}]},
                          {"name": "B", "rect": {}, "components": [{"type": "LayoutElement", "preferredHeight": 100}]},
                          {"name": "C", "rect": {}, "components": [{"type": "LayoutElement", "preferredHeight": 100}]}
                        ]}]},
         {"name": "Bar", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 1], "sizeDelta": [20, 0]},
          "components": [{"type": "Scrollbar", "direction": "BottomToTop", "handleRect": "Handle"}],
          "children": [{"name": "Handle", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]}
       ]}
    ]
  }
})";

TEST_F(UiComponentTypesTest, ScrollViewWithLayoutAndInputFieldFromATemplate) {
    auto tpl = read(kLobby);
    MakeCanvas();
    GameObject* a = tpl->Instantiate();
    // The content has a height of 0 in the template. The group and the fitter size it during a
    // frame, so the heights and the scrollbar are read only after this step.
    engine().step();
    auto* scroll = a->transform()->Find("List")->gameObject()->GetComponent<ScrollRect>();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->content(), a->transform()->Find("List/Viewport/Content"));
    EXPECT_EQ(scroll->movementType(), ScrollRect::MovementType::Clamped);
    EXPECT_FLOAT_EQ(scroll->decelerationRate(), 0.5f);
    // 5 + 3 * 100 + 2 * 10 + 5.
    EXPECT_FLOAT_EQ(scroll->content()->rect().height, 330);
    Scrollbar* bar = scroll->verticalScrollbar();
    ASSERT_TRUE(bar);
    // The handle's share is the viewport height over the content height, about 0.909.
    EXPECT_NEAR(bar->size(), 300.0f / 330, 1e-4);
    // The bar is set to AutoHide but stays active, since 330 of content does not fit into 300.
    EXPECT_TRUE(bar->gameObject()->activeSelf());
    // Position 0 is the bottom end. The content hangs from the top of the viewport, so it moves up
    // by the overflow, 330 - 300 = 30.
    scroll->setVerticalNormalizedPosition(0);
    EXPECT_NEAR(scroll->content()->anchoredPosition().y, 30, 1e-3);

    auto* field = a->transform()->Find("Name")->gameObject()->GetComponent<InputField>();
    ASSERT_TRUE(field);
    // The template's "Ann_1" passes through the content type's filter, which drops the underscore.
    // The filtered text must also reach the child Text, and as it is not empty the placeholder is
    // switched off.
    EXPECT_EQ(field->text(), "Ann1");  // alphanumeric only
    EXPECT_EQ(field->characterLimit(), 8);
    EXPECT_EQ(field->textComponent()->text(), "Ann1");
    EXPECT_FALSE(field->placeholder()->enabled());
}

TEST_F(UiComponentTypesTest, BadFieldsNameTheProblem) {
    // Each row holds one faulty component and a piece of text the error must contain. Rows with a
    // wrong enum name expect the allowed names in their listed order, so adding or reordering
    // names can break them. The misspelt "minWidht" is deliberate: an unknown key must be reported
    // and not skipped.
    struct Case {
        const char* component;
        const char* expect;
    } cases[] = {
        {R"({"type": "Canvas", "renderMode": "Overlay"})", "one of: ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace"},
        {R"({"type": "Image", "fillMethod": "Horizontal", "fillOrigin": 3})", "fillOrigin"},
        {R"({"type": "Text", "fontSize": "big"})", "fontSize"},
        {R"({"type": "Slider", "fillRect": 4})", "fillRect"},
        {R"({"type": "Camera", "clearFlags": "Sky"})", "SolidColor"},
        {R"({"type": "ScrollRect", "movementType": "Bouncy"})", "one of: Unrestricted, Elastic, Clamped"},
        {R"({"type": "GridLayoutGroup", "constraintCount": 0})", "constraintCount"},
        {R"({"type": "InputField", "contentType": "Phone"})", "Standard, IntegerNumber"},
        {R"({"type": "InputField", "characterLimit": -1})", "characterLimit"},
        {R"({"type": "LayoutElement", "minWidht": 3})", "minWidht"},
    };
    for (const auto& c : cases) {
        // Wraps the component in the smallest template around it, so that the component is the
        // only thing that can be wrong.
        std::string json = std::string(R"({"type": "ObjectTemplate", "root": {"name": "X", "rect": {}, "components": [)") +
                           c.component + "]}}";
        try {
            read(json);
            // Reached only if read() accepted the bad field. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "no error for " << c.component;
        } catch (const TemplateError& e) {
            // Looks for a substring, which leaves the rest of the message free to change.
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace bv::test

/*
 * Checks text and font components that follow the current language, both built in code and made
 * from templates. An enabled text subscribes to the localize events; a switch loads the new table
 * and raises them, and the text then looks up its key again and takes the font its UIFont lists
 * for that language. The language tables and listener lists are static and shared by the tests, so
 * the fixture sets a known stored language and clears the lists before and after.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/ui/UiComponentTypes.h"
#include "framework/ui/LocalizationManager.h"
#include "framework/ui/LocalizationText.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw {
namespace {

// Both languages are served from one in-memory map through the shipped reader. The fixture
// installs no package source of its own.
class LocalizationTextTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::Close();
        PlayerPrefs::DeleteAll();
        // A stored language makes the first lookup load English whatever the device reports.
        PlayerPrefs::SetString("Language", "English");
        Localization::Reset();
        LocalizationManager::OnLocalize.clear();
        LocalizationManager::OnLocalizeFont.clear();
        files = {{"Language/English", "Hello,Hello\n"}, {"Language/Indonesian", "Hello,Halo\n"}};
        Localization::ShippedResourceReader = [this](const std::string& n) -> std::optional<std::string> {
            auto it = files.find(n);
            return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
    }
    void TearDown() override {
        Localization::Reset();
        Localization::ShippedResourceReader = nullptr;
        // A component still alive at this point would otherwise stay in the lists and be called by
        // a later test's switch.
        LocalizationManager::OnLocalize.clear();
        LocalizationManager::OnLocalizeFont.clear();
        EngineTest::TearDown();
    }
    std::map<std::string, std::string> files;
};

// A component added with its fields set, as a template would (inactive, then activated).
template <class T>
T* AddConfigured(GameObject* go, const std::function<void(T&)>& configure) {
    // While the object is inactive, adding the component does not enable it. Without this the text
    // would look up its key and font before configure had set them, and enabling again later does
    // not refresh it.
    go->SetActive(false);
    T* c = go->AddComponent<T>();
    configure(*c);
    go->SetActive(true);
    return c;
}

TEST_F(LocalizationTextTest, ShowsItsKeyAndFollowsSwitchesOnlyWhileEnabled) {
    // The font table sits on an object of its own and is shared by reference. English has no
    // entry, so it uses DefaultFont; Indonesian maps to Noto.
    GameObject* fontHost = GameObject::CreateUI("fonts");
    auto* font = fontHost->AddComponent<UIFont>();
    font->DefaultFont = "Default";
    font->Fonts[Localization::LanguageType::Indonesian] = "Noto";

    auto* text = AddConfigured<LocalizationText>(GameObject::CreateUI("t"), [&](LocalizationText& t) {
        t.KeyString = "Hello";
        t.setCustomFont(font);
    });
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_EQ(text->font(), "Default");

    Localization::SwitchLanguage("Indonesian");
    EXPECT_EQ(text->text(), "Halo");
    EXPECT_EQ(text->font(), "Noto");

    // Disabling unsubscribes the text, so the switch to English passes it by and the old
    // Indonesian text stays on screen.
    text->setEnabled(false);
    Localization::SwitchLanguage("English");
    EXPECT_EQ(text->text(), "Halo") << "a disabled text does not follow";
    text->setEnabled(true);
    EXPECT_EQ(text->text(), "Halo") << "enabling subscribes without refreshing";
    // The language is already English here, yet switching to it again still raises the events, and
    // that is what brings the text up to date.
    Localization::SwitchLanguage("English");
    EXPECT_EQ(text->text(), "Hello");

    // Destroying the object must also unsubscribe it. A handler left in the list would run on a
    // dead component at the next switch.
    Object::DestroyImmediate(text->gameObject());
    EXPECT_EQ(LocalizationManager::OnLocalize.count(), 0u);
    Localization::SwitchLanguage("Indonesian");  // nothing dangling
}

TEST_F(LocalizationTextTest, SettingTheSameTextStillMarksItForRebuild) {
    auto* text = AddConfigured<LocalizationText>(GameObject::CreateUI("t"), [](LocalizationText& t) {
        t.IsOpenLocalize = false;
    });
    text->setText("x");
    // The counts are read after the first setText, so only the second call, with an equal string,
    // can raise them. Code that relies on a rebuild after setText must not be broken by an early
    // return on equal text.
    uint32_t vertices = text->verticesDirtyCount(), layout = text->layoutDirtyCount();
    text->setText("x");
    EXPECT_GT(text->verticesDirtyCount(), vertices);
    EXPECT_GT(text->layoutDirtyCount(), layout);
    // With IsOpenLocalize off, a language switch must not overwrite what a script has set.
    Localization::SwitchLanguage("Indonesian");
    EXPECT_EQ(text->text(), "x") << "IsOpenLocalize off: the text is the script's";
}

// Content names both components: a label with its key and a custom font in a child, copied per
// instance, following a switch; wrong fields name the problem.
TEST_F(LocalizationTextTest, TemplatesMakeLocalizedTextsWithTheirFonts) {
    ComponentRegistry registry;
    RegisterCoreComponentTypes(registry);
    RegisterFrameworkUiComponents(registry);
    // CustomFont is given as the name of an object in the same tree, here the child Fonts, and
    // becomes a pointer to the UIFont on it when a copy is made.
    const char* json = R"({"type": "ObjectTemplate", "root": {"name": "Label", "rect": {"sizeDelta": [200, 40]},
        "components": [{"type": "LocalizationText", "KeyString": "Hello", "CustomFont": "Fonts", "fontSize": 24}],
        "children": [{"name": "Fonts", "components": [{"type": "UIFont", "DefaultFont": "Default",
                                                        "Fonts": {"Indonesian": "Noto"}}]}]}})";
    auto tpl = ObjectTemplate::FromJson("Label.prefab", json, registry, nullptr);
    GameObject* a = tpl->Instantiate();
    // Two copies are needed to show that the font reference is resolved for each one. With a
    // single copy, a pointer shared through the template would go unnoticed.
    GameObject* b = tpl->Instantiate();
    for (GameObject* go : {a, b}) {
        auto* text = go->GetComponent<LocalizationText>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), "Hello");
        EXPECT_EQ(text->fontSize(), 24);
        EXPECT_EQ(text->customFont(), go->transform()->Find("Fonts")->gameObject()->GetComponent<UIFont>())
            << "each copy's font is the one in its own tree";
    }
    Localization::SwitchLanguage("Indonesian");
    EXPECT_EQ(a->GetComponent<LocalizationText>()->text(), "Halo");
    EXPECT_EQ(b->GetComponent<LocalizationText>()->font(), "Noto");

    struct Bad {
        const char* components;
        const char* reason;
    };
    // Each reason is a piece of text the error must contain. The cases cover an unknown language,
    // a list in place of an object, values of the wrong type and a field whose name differs only
    // in case, since field names are case-sensitive.
    const Bad cases[] = {
        {R"([{"type": "UIFont", "Fonts": {"Klingon": "x"}}])", "unknown language 'Klingon'"},
        {R"([{"type": "UIFont", "Fonts": ["x"]}])", "expected an object"},
        {R"([{"type": "UIFont", "Fonts": {"English": 3}}])", "must be a string"},
        {R"([{"type": "LocalizationText", "KeyString": 3}])", "KeyString"},
        {R"([{"type": "LocalizationText", "keyString": "x"}])", "keyString"},
    };
    for (const Bad& c : cases) {
        std::string doc = std::string(R"({"type": "ObjectTemplate", "root": {"name": "X", "components": )") +
                          c.components + "}}";
        // FromJson itself has to throw, before any copy is made. Reaching ADD_FAILURE means the
        // faulty content was accepted; an exception of another type would also fail the test.
        try {
            ObjectTemplate::FromJson("Bad.prefab", doc, registry, nullptr);
            ADD_FAILURE() << "accepted: " << c.components;
        } catch (const TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace bv::fw

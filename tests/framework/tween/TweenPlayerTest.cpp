// Tween packs read from JSON, and the TweenPlayer playing them on an object.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/tween/TweenComponentTypes.h"
#include "framework/tween/TweenPlayer.h"
#include "framework/tween/TweenPosition.h"
#include "tests/framework/tween/TweenFixture.h"

namespace bv::fw::test {
namespace {

// Turns the outcome of reading a pack into text that can be searched. Parsing happens inside the
// try as well, so malformed JSON comes back with the prefix "other: ", and a pack that is accepted
// gives "no error".
std::string ErrorOf(const std::string& json) {
    try {
        TweenPack::FromJson(nlohmann::json::parse(json), "Title.asset");
    } catch (const TweenPackError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no error";
}

// The first entry gives its type, ease and loop type as names and the checks expect the numbers:
// UIFade is 8, OutBack is 27, Yoyo is 1. The second entry has just its name and shows the
// defaults.
TEST(TweenPackJson, ReadsEveryFieldByIdOrName) {
    auto pack = TweenPack::FromJson(nlohmann::json::parse(R"({"type": "TweenPack", "Attributes": [
        {"TweenName": "in", "TweenType": "UIFade", "EaseType": "OutBack", "To": [1, 2, 3], "Color": [1, 0, 0],
         "Fade": 0.5, "ToText": "hi", "FromPos": [4, 5, 6], "FromColor": [0, 1, 0, 0.5], "FromFade": 0.25,
         "Duration": 2, "DelayTime": 0.5, "Loop": -1, "LoopType": "Yoyo", "isNeedFrom": true},
        {"TweenName": "out"}]})"),
                                    "Title.asset");
    ASSERT_EQ(pack->Attributes.size(), 2u);
    const auto& a = pack->Attributes[0];
    EXPECT_EQ(a.TweenType, 8);
    EXPECT_EQ(a.EaseType, 27);
    EXPECT_TRUE((a.To == Vector3{1, 2, 3}));
    // Color was given with three numbers, so its alpha is filled in as 1. FromColor has four and
    // keeps its 0.5.
    EXPECT_FLOAT_EQ(a.Color_.a, 1);
    EXPECT_FLOAT_EQ(a.FromColor.a, 0.5f);
    EXPECT_EQ(a.Loop, -1);
    EXPECT_EQ(a.LoopType, 1);
    EXPECT_TRUE(a.isNeedFrom);
    const auto& b = pack->Attributes[1];  // the defaults of a new entry
    EXPECT_EQ(b.TweenType, 1);
    EXPECT_EQ(b.EaseType, 1);
    EXPECT_FLOAT_EQ(b.Duration, 1);
    EXPECT_FLOAT_EQ(b.Fade, 1);
    // Writing the pack and reading it back must give the same JSON, so ToJson has to produce what
    // FromJson accepts.
    auto again = TweenPack::FromJson(pack->ToJson(), "again");
    EXPECT_EQ(again->ToJson(), pack->ToJson());
}

// The path counts entries from 0 and names the offending one: for two clips called "a" it is
// Attributes[1], the later. Errors about the document as a whole start at "$".
TEST(TweenPackJson, BadContentIsRefusedWithThePathAndTheReason) {
    struct Case {
        const char* json;
        const char* want;
    };
    const Case cases[] = {
        {R"({"Attributes": [{"TweenName": "a", "EaseType": 40}]})", "Title.asset: Attributes[0].EaseType: unknown ease id 40"},
        {R"({"Attributes": [{"TweenName": "a", "EaseType": "Wobble"}]})", "Attributes[0].EaseType: unknown ease id 'Wobble'"},
        {R"({"Attributes": [{"TweenName": "a"}, {"TweenName": "b", "Duration": -1}]})", "Attributes[1].Duration: a duration cannot be negative"},
        {R"({"Attributes": [{"TweenName": "a", "DelayTime": -0.5}]})", "Attributes[0].DelayTime: a delay cannot be negative"},
        {R"({"Attributes": [{"TweenName": "a", "TweenType": 13}]})", "Attributes[0].TweenType: unknown tween type 13"},
        {R"({"Attributes": [{"TweenName": "a", "LoopType": 3}]})", "Attributes[0].LoopType: unknown loop type 3"},
        {R"({"Attributes": [{"TweenName": "a", "Loop": -2}]})", "Attributes[0].Loop: loops are -1 (endless) or more"},
        {R"({"Attributes": [{"TweenName": "a", "To": [1, 2]}]})", "Attributes[0].To: expected an array of 3 numbers"},
        {R"({"Attributes": [{"TweenName": "a", "Duration": "1"}]})", "Attributes[0].Duration: expected a number"},
        {R"({"Attributes": [{"TweenName": "a", "Speed": 1}]})", "Attributes[0].Speed: unknown field"},
        {R"({"Attributes": [{"Duration": 1}]})", "Attributes[0].TweenName: missing"},
        {R"({"Attributes": [{"TweenName": "a"}, {"TweenName": "a"}]})", "Attributes[1].TweenName: duplicate clip name 'a'"},
        {R"({"Attributes": {}})", "$.Attributes: expected an array"},
        {R"([1])", "$: expected a JSON object"},
    };
    // Looks for the wanted text anywhere in the message, which is why most cases can leave out the
    // file name.
    for (const Case& c : cases) EXPECT_NE(ErrorOf(c.json).find(c.want), std::string::npos) << ErrorOf(c.json);
}

// Replaces the loader of tween packs with a map held by the test, and records the paths asked for.
// The loader is reached through the static Source, shared by all players, so the previous one is
// saved and put back.
class TweenPlayers : public TweenTest {
protected:
    void SetUp() override {
        TweenTest::SetUp();
        m_Saved = TweenPlayer::Source();
        // Calls done before returning, like a pack that is already cached, so a test can check the
        // player right after SetTweenPack. A path that is not in the map yields null, which stands
        // for a missing pack.
        TweenPlayer::Source() = [this](const std::string& path, std::function<void(std::shared_ptr<TweenPackAsset>)> done) {
            requested.push_back(path);
            auto it = packs.find(path);
            done(it == packs.end() ? nullptr : it->second);
        };
    }
    void TearDown() override {
        // Restored before the fixture goes away, because the replacement captures this and would
        // otherwise be left pointing at a destroyed test.
        TweenPlayer::Source() = m_Saved;
        TweenTest::TearDown();
    }
    // Builds the full path the player will ask for: "Title" is stored under
    // ResourcesDynamic/ArtRes/TweenPacks/Title.asset. Adding the same name again replaces the
    // pack. Field values are not refused here but when a player takes the pack, which the test
    // with the broken pack relies on.
    void AddPack(const std::string& name, const std::string& json) {
        std::string path = "ResourcesDynamic/ArtRes/TweenPacks/" + name + ".asset";
        packs[path] = std::make_shared<TweenPackAsset>(name + ".asset", nlohmann::json::parse(json));
    }
    TweenPlayer* MakePlayer(GameObject* go) {
        auto* p = go->AddComponent<TweenPlayer>();
        return p;
    }

    std::map<std::string, std::shared_ptr<TweenPackAsset>> packs;
    std::vector<std::string> requested;
    TweenPlayer::PackSource m_Saved;
};

TEST_F(TweenPlayers, ACachedPackWithAutoIsPlayingWhenTheCallReturns) {
    AddPack("Title", R"({"Attributes": [
        {"TweenName": "drop", "TweenType": 9, "To": [0, -10, 0], "Duration": 0.5},
        {"TweenName": "grow", "TweenType": 11, "To": [2, 2, 2], "Duration": 1}]})");
    GameObject* go = GameObject::Create("title");
    TweenPlayer* player = MakePlayer(go);
    player->SetTweenPack("Title", true);
    EXPECT_EQ(requested, (std::vector<std::string>{"ResourcesDynamic/ArtRes/TweenPacks/Title.asset"}));
    EXPECT_EQ(player->m_tweens.size(), 2u);
    EXPECT_TRUE(player->m_tweens["drop"]->m_tweener.IsPlaying());
    // Set after the clips have started, and it still takes effect. The callback belongs to the
    // clip that ends last: "drop" ends at 0.5 s and "grow" at 1 s, so it runs once, at the end of
    // "grow".
    player->SetOnComplete(Callback("Record", true));
    EXPECT_TRUE(player->GetClipTween("grow")->isLast);
    Frames(25);
    EXPECT_TRUE((go->transform()->localPosition() == Vector3{0, -10, 0}));
    EXPECT_TRUE((go->transform()->localScale() == Vector3{2, 2, 2}));
    // One call, although two clips finished. The table given with the callback arrives as its
    // argument, hence "owner".
    EXPECT_EQ(Calls(), "[owner]");
}

// A clip ends at its delay plus its duration. In the second case "a" ends at 1 and "b" at 0.5 +
// 0.5 = 1, a tie that goes to "b", the later entry. In the third, 2 against 1 leaves "a" the last
// although it comes first.
TEST_F(TweenPlayers, TheLastClipIsTheLatestEndingWithTiesGoingToTheLaterOne) {
    struct Case {
        const char* json;
        const char* last;
    };
    const Case cases[] = {
        {R"({"Attributes": [{"TweenName": "a", "Duration": 0}, {"TweenName": "b", "Duration": 0}]})", "b"},
        {R"({"Attributes": [{"TweenName": "a", "Duration": 1}, {"TweenName": "b", "Duration": 0.5, "DelayTime": 0.5}]})", "b"},
        {R"({"Attributes": [{"TweenName": "a", "Duration": 2}, {"TweenName": "b", "Duration": 1}]})", "a"},
    };
    for (const Case& c : cases) {
        AddPack("P", c.json);
        TweenPlayer* player = MakePlayer(GameObject::Create("o"));
        // Without auto the clips stay in m_loadingTweens, where the loop below can look at them.
        // SetOnComplete is what marks the last one, so it has to come before the check.
        player->SetTweenPack("P", false);
        player->SetOnComplete(Callback());
        for (const auto& [name, clip] : player->m_loadingTweens) EXPECT_EQ(clip->isLast, name == c.last) << c.json << " " << name;
    }
}

TEST_F(TweenPlayers, WithoutAutoPlayOnePlaysThePreparedClipAndADuplicateIsRefused) {
    AddPack("P", R"({"Attributes": [{"TweenName": "move", "TweenType": 1, "To": [5, 0, 0], "Duration": 0.5}]})");
    GameObject* go = GameObject::Create("o");
    TweenPlayer* player = MakePlayer(go);
    // With auto off the pack is read and its clips are prepared, but nothing moves until PlayOne
    // names one of them.
    player->SetTweenPack("P", false);
    EXPECT_TRUE(player->m_tweens.empty());
    player->PlayOne("move", false);
    EXPECT_EQ(player->m_tweens.size(), 1u);
    player->PlayOne("move", false);  // already playing: refused with an error
    EXPECT_EQ(log().count(LogType::Error), 1u);
    // Covering empties m_tweens before the clip is added, so the count is 1 again and no second
    // error is logged.
    player->PlayOne("move", true);  // isCover: everything stopped and forgotten first
    EXPECT_EQ(player->m_tweens.size(), 1u);
    Frames(12);
    EXPECT_TRUE((go->transform()->position() == Vector3{5, 0, 0}));
}

// The clip here has isNeedFrom set, so enabling the player again puts the scale back to FromPos.
TEST_F(TweenPlayers, ReEnablingRestartsFromTheStartValueOnlyWithIsNeedFrom) {
    AddPack("P", R"({"Attributes": [
        {"TweenName": "a", "TweenType": 11, "To": [3, 3, 3], "FromPos": [1, 1, 1], "Duration": 1, "isNeedFrom": true}]})");
    GameObject* go = GameObject::Create("o");
    TweenPlayer* player = MakePlayer(go);
    player->SetTweenPack("P", true);
    Frames(10);
    float half = go->transform()->localScale().x;
    // After 0.5 s of 1 s an even run from 1 to 3 would stand at 2. The bound of 1.5 is enough to
    // tell the value from the start value.
    EXPECT_GT(half, 1.5f);
    player->setEnabled(false);
    Frames(2);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, half);  // stopped where it was
    player->setEnabled(true);
    // Checked without running a frame: the start value has to be written during setEnabled itself.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1);  // the start value again
}

TEST_F(TweenPlayers, LocalRotationKeepsFullTurnsWhileRotationTakesTheShortestWay) {
    AddPack("Spin", R"({"Attributes": [{"TweenName": "spin", "TweenType": "LocalRotation", "To": [0, 0, 720], "Duration": 1}]})");
    AddPack("Turn", R"({"Attributes": [{"TweenName": "turn", "TweenType": "Rotation", "To": [0, 0, 720], "Duration": 1}]})");
    GameObject* spinner = GameObject::Create("spinner");
    GameObject* turner = GameObject::Create("turner");
    MakePlayer(spinner)->SetTweenPack("Spin", true);
    MakePlayer(turner)->SetTweenPack("Turn", true);
    Frames(5);  // a quarter: 180 degrees for the spinner, nothing for the turner
    EXPECT_NEAR(spinner->transform()->localEulerAngles().z, 180, 0.05);
    // 720 degrees is the same orientation as none, so the shortest way there is no movement. A
    // quaternion and its negative describe one rotation, so the dot product may be 1 or -1, and
    // fabs accepts both.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(turner->transform()->rotation(), Quaternion::identity())), 1, 1e-5);
}

// The object carries a Text and an Image, so each clip needs two engine tweens. A single handle
// cannot stand for both, and m_tweener stays empty.
TEST_F(TweenPlayers, UIColourAndFadeMakeOneTweenPerComponent) {
    AddPack("Ui", R"({"Attributes": [
        {"TweenName": "tint", "TweenType": "UIColor", "Color": [1, 0, 0, 1], "Duration": 0.5},
        {"TweenName": "fade", "TweenType": "UIFade", "Fade": 0, "FromFade": 1, "isNeedFrom": true, "Duration": 0.5}]})");
    GameObject* go = GameObject::CreateUI("label");
    Text* text = go->AddComponent<Text>();
    go->AddComponent<Image>();
    text->setColor(Color{0, 0, 1, 0.5f});
    TweenPlayer* player = MakePlayer(go);
    player->SetTweenPack("Ui", false);
    // Set on the clip and not on the player, so the calls counted below come from "tint" alone,
    // one for the Text and one for the Image.
    player->GetClipTween("tint")->SetOnComplete(Callback());
    player->PlayOne("tint", false);
    player->PlayOne("fade", false);
    EXPECT_FALSE(player->m_tweens["tint"]->m_tweener.engine());  // several engine tweens: none kept
    Frames(12);
    EXPECT_NEAR(text->color().r, 1, 1e-4);
    EXPECT_NEAR(text->color().b, 0, 1e-4);
    // Both clips run over the same 0.5 s. The alpha ends at the 0 of "fade", although the colour
    // of "tint" has an alpha of 1.
    EXPECT_NEAR(text->color().a, 0, 1e-4);
    EXPECT_EQ(Calls(), "[][]");  // once per component
}

// A clip made with AddClip needs no pack. StartPlay runs it without entering it in m_loadingTweens
// or m_tweens, so those two maps say nothing about such clips.
TEST_F(TweenPlayers, ScriptBuiltClipsPlayWithStartPlay) {
    GameObject* go = GameObject::CreateUI("label");
    Text* text = go->AddComponent<Text>();
    text->setText("....");
    TweenPlayer* player = MakePlayer(go);
    std::shared_ptr<Tween> clip = player->AddClip("type", 0.5f);
    clip->SetTweenType(TweenType::UIText);
    clip->SetToText("<b>Hello</b>");
    clip->SetOnComplete(Callback());
    player->StartPlay();
    EXPECT_TRUE(player->m_loadingTweens.empty());
    EXPECT_TRUE(player->m_tweens.empty());
    Frames(5);
    // Half way through, the opening tag must be there whole: a tag cut off in the middle would
    // show up as plain characters.
    EXPECT_EQ(text->text().substr(0, 3), "<b>");
    Frames(10);
    EXPECT_EQ(text->text(), "<b>Hello</b>");
    EXPECT_EQ(Calls(), "[]");
}

// Both failures end with a disabled player. The missing pack adds no error to the log, so the
// single entry comes from the broken one and names the file, the field and the bad id.
TEST_F(TweenPlayers, AMissingOrBrokenPackLeavesThePlayerDisabled) {
    AddPack("Broken", R"({"Attributes": [{"TweenName": "a", "EaseType": 99}]})");
    TweenPlayer* player = MakePlayer(GameObject::Create("o"));
    player->SetTweenPack("Nope", true);
    EXPECT_FALSE(player->enabled());
    player->SetTweenPack("Broken", true);
    EXPECT_FALSE(player->enabled());
    EXPECT_FALSE(player->m_TweenPack);
    ASSERT_EQ(log().count(LogType::Error), 1u);
    EXPECT_NE(log().entries()[0].message.find("Broken.asset: Attributes[0].EaseType: unknown ease id 99"), std::string::npos);
    // Without a pack SetOnComplete throws, while PlayOne returns quietly. Script code that sets a
    // callback has to expect the first.
    EXPECT_THROW(player->SetOnComplete(Callback()), std::runtime_error);
    player->PlayOne("a", false);
}

TEST_F(TweenPlayers, TemplatesCarryTweenComponents) {
    // The registry maps the type names in a template to components, so the tween types must be
    // registered before FromJson reads "TweenPosition".
    RegisterTweenComponents(ComponentRegistry::Default());
    auto tpl = ObjectTemplate::FromJson("Button.prefab", R"({"type": "ObjectTemplate", "root": {"name": "Button",
        "components": [{"type": "TweenPosition", "from": [0, 0, 0], "to": [0, 4, 0], "duration": 0.5,
                        "easeType": 27, "loop": 2, "loopType": 1, "playOnEnable": true}]}})",
                                       ComponentRegistry::Default(), nullptr);
    GameObject* button = tpl->Instantiate();
    auto* move = button->GetComponent<TweenPosition>();
    ASSERT_TRUE(move);
    EXPECT_EQ(move->easeType, 27);
    Frames(5);
    // After 0.25 s of 0.5 s a linear move would be at 2 of 4. Being above 3 shows that the ease
    // from the template, 27 or OutBack, is in use, and that playOnEnable started the tween without
    // a Restart.
    EXPECT_GT(button->transform()->localPosition().y, 3);
    Frames(30);
    // Two yoyo loops take 1 s, and 35 frames make 1.75 s, so the button has come back to its
    // start.
    EXPECT_NEAR(button->transform()->localPosition().y, 0, 1e-4);
    auto bad = [] {
        ObjectTemplate::FromJson("Bad.prefab", R"({"type": "ObjectTemplate", "root": {"name": "B",
            "components": [{"type": "TweenScale", "easeType": 38}]}})",
                                 ComponentRegistry::Default(), nullptr);
    };
    // The unknown ease id 38 is refused while the template is read. No object has to be
    // instantiated to find it.
    EXPECT_THROW(bad(), TemplateError);
}

}  // namespace
}  // namespace bv::fw::test

/*
 * Checks how JSON text becomes an EffectPack: the fields read, the defaults kept, the errors
 * raised and the lookups on the finished records. Most tests hand text straight to FromJsonText,
 * while the last goes through the asset loader and FromAsset and must arrive at the same records.
 * No engine runs here and the tests share nothing but one constant pack text, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/content/AssetLoaderRegistry.h"
#include "engine/content/JsonAsset.h"
#include "engine/content/TextAsset.h"
#include "framework/effects/EffectPack.h"

namespace bv::fw {
namespace {

// The first attribute sets its switches to the opposite of their defaults, so a field the reader
// skipped would show up. The second gives just a name and a delay, which leaves the rest to the
// defaults. Changing the number of attributes here also affects the loader test at the end.
const char* kFullPack = R"({
  "type": "EffectPack",
  "LifeTime": 2.5, "IsLoop": true, "IsFadeOut": true, "IsPlaySync": true, "ReleaseTime": 30,
  "Attributes": [
    {"EffectName": "spark", "BoneName": "hand", "EffectPath": "ResourcesDynamic/ArtRes/Effects/spark.prefab",
     "Anchor": "Bip01 R Hand", "DelayTime": 0.5, "IsAttach": false, "IsFixedTranslate": true,
     "IsFixedRotation": true, "IsFixedScale": true, "Offset": [1, 2, 3], "IsLineEffect": true, "IsBerzierLine": true},
    {"EffectName": "hit", "DelayTime": 0.1}
  ],
  "AudioAttrs": [{"AudioName": "hit", "AudioType": "wav", "AudioPath": "Sounds/hit.wav", "DelayTime": 0.2, "MaxNum": 2, "Volume": 0.5}],
  "TweenAttrs": [{"TweenName": "shake", "TweenType": 9, "EaseType": 6, "To": [0, 1, 0], "FromPos": [0, 0, 0],
                  "Duration": 0.3, "DelayTime": 0.1, "Loop": 2, "LoopType": 1, "isNeedFrom": true}]
})";

TEST(EffectPackTest, AFullPackReadsEveryField) {
    auto pack = EffectPack::FromJsonText("skill_fire", kFullPack);
    EXPECT_EQ(pack->name(), "skill_fire");
    EXPECT_EQ(pack->typeName(), "EffectPack");
    EXPECT_FLOAT_EQ(pack->LifeTime, 2.5f);
    EXPECT_TRUE(pack->IsLoop && pack->IsFadeOut && pack->IsPlaySync);
    EXPECT_FLOAT_EQ(pack->ReleaseTime, 30);
    // The size checks are fatal because the lines after them index into the lists.
    ASSERT_EQ(pack->Attributes.size(), 2u);
    const auto& a = pack->Attributes[0];
    EXPECT_EQ(a.EffectName, "spark");
    EXPECT_EQ(a.Anchor, "Bip01 R Hand");
    EXPECT_FALSE(a.IsAttach);
    EXPECT_TRUE(a.IsFixedTranslate && a.IsFixedRotation && a.IsFixedScale && a.IsLineEffect && a.IsBerzierLine);
    EXPECT_EQ(a.Offset, (EffectPack::Vec3{1, 2, 3}));
    EXPECT_EQ(pack->Attributes[1].Anchor, "Root") << "fields left out keep their defaults";
    EXPECT_TRUE(pack->Attributes[1].IsAttach);
    ASSERT_EQ(pack->AudioAttrs.size(), 1u);
    EXPECT_EQ(pack->AudioAttrs[0].AudioType, "wav");
    EXPECT_EQ(pack->AudioAttrs[0].MaxNum, 2);
    ASSERT_EQ(pack->TweenAttrs.size(), 1u);
    // The text holds the plain number 9, which the reader turns into the enum value, while
    // EaseType and LoopType stay whole numbers.
    EXPECT_EQ(pack->TweenAttrs[0].TweenType, EffectTweenType::LocalPosition);
    EXPECT_EQ(pack->TweenAttrs[0].EaseType, 6);
    EXPECT_EQ(pack->TweenAttrs[0].LoopType, 1);
    EXPECT_TRUE(pack->TweenAttrs[0].isNeedFrom);
}

// Defaults exist in two places that must agree: the records' own initial values and what the
// reader leaves when a field is absent. The test looks at fresh records first and then at parsed
// ones.
TEST(EffectPackTest, NewRecordsAndAnEmptyPackHaveTheirDefaults) {
    EffectPack::AudioAttr audio;
    EXPECT_EQ(audio.AudioType, "mp3");
    EXPECT_EQ(audio.MaxNum, 999);
    EXPECT_EQ(audio.Volume, 1.0f);
    EffectPack::Attribute attr;
    EXPECT_EQ(attr.Anchor, "Root");
    EXPECT_TRUE(attr.IsAttach);
    EffectPack::TweenAttr tween;
    EXPECT_EQ(tween.TweenType, EffectTweenType::Position);
    EXPECT_EQ(tween.EaseType, 1);
    EXPECT_EQ(tween.Duration, 1.0f);
    auto pack = EffectPack::FromJsonText("empty", "{}");
    EXPECT_EQ(pack->LifeTime, 1.0f);
    EXPECT_EQ(pack->ReleaseTime, 120.0f);
    EXPECT_FALSE(pack->IsLoop);
    EXPECT_TRUE(pack->Attributes.empty() && pack->AudioAttrs.empty() && pack->TweenAttrs.empty());
    audio.AudioName = "x";
    // Comparing whole records covers the fields not listed above. A parsed sound that gives its
    // name alone must equal a fresh record with the same name set, so a default changed on one
    // side breaks this line.
    EXPECT_EQ(EffectPack::FromJsonText("s", R"({"AudioAttrs": [{"AudioName": "x"}]})")->AudioAttrs[0], audio);
}

// Each case is one faulty text and a piece of the message it must cause. List entries are named
// with their index from zero, so in a list of {} and {"DelayTime": -0.5} the fault is reported at
// Attributes[1]. Misspelt names are errors too, which keeps a typing slip from silently becoming a
// default.
TEST(EffectPackTest, BadPacksAreErrorsNamingThePackAndTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Two numbers here test ranges, not types. 99999999999 is whole but does not fit in 32 bits,
    // and 1e40 is a valid double but beyond the largest float, about 3.4e38, so it would become
    // infinity if simply narrowed.
    const Case cases[] = {
        {"[1, 2]", "effect pack 'p': expected an object"},
        {"{not json", "effect pack 'p': not valid JSON"},
        {R"({"Lifetime": 2})", "effect pack 'p': Lifetime: unknown field"},
        {R"({"LifeTime": "2"})", "LifeTime: expected a number"},
        {R"({"LifeTime": -1})", "LifeTime: cannot be negative"},
        {R"({"IsLoop": 1})", "IsLoop: expected true or false"},
        {R"({"Attributes": {}})", "Attributes: expected a list"},
        {R"({"Attributes": [{"Offset": [1, 2]}]})", "Attributes[0].Offset: expected three numbers"},
        {R"({"Attributes": [{}, {"DelayTime": -0.5}]})", "Attributes[1].DelayTime: cannot be negative"},
        {R"({"Attributes": [{"EfectName": "x"}]})", "Attributes[0].EfectName: unknown field"},
        {R"({"AudioAttrs": [{"AudioType": "wav"}]})", "AudioAttrs[0].AudioName: a sound needs its base name"},
        {R"({"AudioAttrs": [{"AudioName": "a", "MaxNum": 1.5}]})", "AudioAttrs[0].MaxNum: expected a whole number"},
        {R"({"AudioAttrs": [{"AudioName": "a", "MaxNum": -1}]})", "AudioAttrs[0].MaxNum: must be from 0"},
        {R"({"AudioAttrs": [{"AudioName": "a", "MaxNum": 99999999999}]})", "AudioAttrs[0].MaxNum: must be from 0"},
        {R"({"TweenAttrs": [{"TweenType": 4}]})", "TweenAttrs[0].TweenType: 4 is not one of 0 None, 1 Position"},
        {R"({"TweenAttrs": [{"EaseType": 38}]})", "TweenAttrs[0].EaseType: must be from 0 to 37"},
        {R"({"TweenAttrs": [{"LoopType": 3}]})", "TweenAttrs[0].LoopType: must be from 0 to 2"},
        {R"({"TweenAttrs": [{"Duration": 1e40}]})", "TweenAttrs[0].Duration: expected a finite number"},
    };
    for (const Case& c : cases) {
        try {
            EffectPack::FromJsonText("p", c.json);
            // Reached when the text was accepted. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.json << ": no error";
        } catch (const EffectPackError& e) {
            // The expected text may sit anywhere in the message, which lets a case quote just the
            // part it is about.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.json << " -> " << e.what();
            // Searching backwards from position 0 can match only at the very start, so this
            // demands that the message begins with the pack's name, also for cases whose expected
            // text leaves it out.
            EXPECT_EQ(std::string(e.what()).rfind("effect pack 'p'", 0), 0u) << e.what();
        }
    }
}

// An absent bone name and an index outside the list both give an empty string, so callers can't
// tell them apart by the result. Sorting moves whole records: delays 0.3, 0.1, 0.2 become 0.1,
// 0.2, 0.3, and the names c, a, none become a, none, c.
TEST(EffectPackTest, GetBoneNameAndSortByDelayTime) {
    auto pack = EffectPack::FromJsonText("p", R"({"Attributes": [
        {"BoneName": "c", "DelayTime": 0.3}, {"BoneName": "a", "DelayTime": 0.1}, {"DelayTime": 0.2}]})");
    EXPECT_EQ(pack->GetBoneName(0), "c");
    EXPECT_EQ(pack->GetBoneName(2), "") << "absent name";
    EXPECT_EQ(pack->GetBoneName(3), "") << "index equal to the count";
    EXPECT_EQ(pack->GetBoneName(-1), "");
    pack->SortByDelayTime();
    EXPECT_EQ(pack->GetBoneName(0), "a");
    EXPECT_EQ(pack->GetBoneName(1), "");
    EXPECT_EQ(pack->GetBoneName(2), "c");
}

// The values have gaps, so a number read from a pack must go through EffectTweenTypeOf and not a
// plain cast. 3, 4, 5, 7 and 8 lie between known kinds and give no value, as do -1 and 12 beyond
// the ends.
TEST(EffectPackTest, EffectTweenTypesNameTheTweenPackKindsOfTheSameValue) {
    struct Case {
        int32_t value;
        const char* name;
    };
    for (Case c : {Case{0, "None"}, Case{1, "Position"}, Case{2, "Rotation"}, Case{6, "UIPosition"}, Case{9, "LocalPosition"},
                   Case{10, "LocalRotation"}, Case{11, "LocalScale"}}) {
        auto t = EffectTweenTypeOf(c.value);
        ASSERT_TRUE(t) << c.value;
        EXPECT_EQ(ToString(*t), c.name);
        EXPECT_EQ(int32_t(*t), c.value);
    }
    for (int32_t v : {3, 4, 5, 7, 8, 12, -1}) EXPECT_FALSE(EffectTweenTypeOf(v)) << v;
}

TEST(EffectPackTest, ALoadedPackAssetTurnsIntoItsRecords) {
    // The byte range stops at strlen, so the terminating zero is not handed to the loader as part
    // of the JSON.
    auto asset = AssetLoaderRegistry::Default().Load("EffectPack", "hit.effect",
                                                     std::vector<uint8_t>(kFullPack, kFullPack + std::strlen(kFullPack)));
    auto pack = EffectPack::FromAsset(*asset);
    EXPECT_EQ(pack->name(), "hit.effect");
    EXPECT_EQ(pack->Attributes.size(), 2u);
    // An asset of another kind must raise the pack error, not give back an empty pack.
    TextAsset text("notes.txt", std::vector<uint8_t>{'x'});
    EXPECT_THROW(EffectPack::FromAsset(text), EffectPackError);
}

}  // namespace
}  // namespace bv::fw

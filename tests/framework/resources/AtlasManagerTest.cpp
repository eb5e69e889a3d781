/*
 * Exercises how AtlasManager loads its ten packed atlases and where it then finds a sprite. A
 * request is answered from the cache under the key "atlas/sprite", then from a loaded packed
 * atlas, and otherwise from the loose image, which may be copied onto a runtime page. The
 * fixture's m_Source stands in for loading: tests put atlases and images into it and read back the
 * recorded requests. The manager's maps are static, so the tests look into them directly, and a
 * second manager sees the same sprites. Init fills the size tables, so it has to run before a test
 * expects runtime pages.
 */
#include <gtest/gtest.h>

#include "tests/framework/resources/AtlasTestFixture.h"

namespace bv::fw::test {
namespace {

// Sprites sit side by side, 16 pixels apart, so the 64-pixel texture has room for four names.
// Pivot, pixels per unit and border differ from the 0.5 and 100 that loose images get, which lets
// a test tell whether a sprite really came from the packed atlas.
std::shared_ptr<SpriteAtlas> MakePackedAtlas(const std::string& name, const std::vector<std::string>& spriteNames) {
    auto atlas = SpriteAtlas::Create(name);
    auto tex = MakeImage(64, 64, 9, name + "_tex");
    int x = 0;
    for (const std::string& s : spriteNames) {
        auto sprite = Sprite::Create(tex, Rect(float(x), 0, 16, 16), {0.25f, 0.75f}, 50.0f, {1, 2, 3, 4});
        sprite->setName(s);
        atlas->Add(sprite);
        x += 16;
    }
    return atlas;
}

TEST_F(AtlasTest, RegisteredReadyAndInitAnswersAfterTheTenthLoad) {
    EXPECT_TRUE(m_Atlas->Ready());
    EXPECT_EQ(App::Instance().GetManager<AtlasManager>("AtlasManager"), m_Atlas);

    // Makes the source keep the callbacks in pending instead of answering at once, so the test
    // decides when each load ends.
    m_Source->holdAtlasAnswers = true;
    m_Source->atlases[AtlasManager::PackedAtlasPath("Common0")] = MakePackedAtlas("Common0", {"a.png"});
    m_Source->atlases[AtlasManager::PackedAtlasPath("world")] = MakePackedAtlas("world", {"b.png"});
    int calls = 0;
    m_Atlas->Init([&] { ++calls; });

    const std::vector<std::string> expected = {
        "ResourcesDynamic/ArtRes/Atlas/common.spriteatlas",  "ResourcesDynamic/ArtRes/Atlas/Common0.spriteatlas",
        "ResourcesDynamic/ArtRes/Atlas/Common1.spriteatlas", "ResourcesDynamic/ArtRes/Atlas/Cards.spriteatlas",
        "ResourcesDynamic/ArtRes/Atlas/Icons.spriteatlas",   "ResourcesDynamic/ArtRes/Atlas/Skills.spriteatlas",
        "ResourcesDynamic/ArtRes/Atlas/head.spriteatlas",    "ResourcesDynamic/ArtRes/Atlas/expression.spriteatlas",
        "ResourcesDynamic/ArtRes/Atlas/Region.spriteatlas",  "ResourcesDynamic/ArtRes/Atlas/world.spriteatlas",
    };
    // Compares order as well as content, and the paths keep their letter case: common and Common0
    // are two entries.
    EXPECT_EQ(m_Source->atlasRequests, expected);
    // Three of the ten atlases have runtime sizes. By doubling, Cards and Icons reach 2048 in two
    // steps from 512, and Skills in three from 256.
    EXPECT_EQ(AtlasManager::m_DynamicAtlasInitSize, (std::map<std::string, int32_t>{{"Cards", 512}, {"Icons", 512}, {"Skills", 256}}));
    EXPECT_EQ(AtlasManager::m_DynamicAtlasMaxSize, (std::map<std::string, int32_t>{{"Cards", 2048}, {"Icons", 2048}, {"Skills", 2048}}));

    // Nine answers: not yet.
    auto held = std::move(m_Source->pending);
    // A moved-from container is valid but its contents are unspecified, so it is emptied
    // explicitly.
    m_Source->pending.clear();
    // Answers all but the last. Looking up a path that was never registered yields a null atlas,
    // so eight of the ten answers are null; Init counts answers, not successes.
    for (size_t i = 0; i + 1 < held.size(); ++i) held[i].second(m_Source->atlases[held[i].first]);
    EXPECT_EQ(calls, 0);
    held.back().second(m_Source->atlases[held.back().first]);
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(AtlasManager::m_AtlasMap.size(), 2u) << "missing atlases stay absent";
    EXPECT_EQ(AtlasManager::m_AtlasMap["Common0"]->name(), "Common0");
    EXPECT_EQ(AtlasManager::m_AtlasName.size(), 10u);
}

TEST_F(AtlasTest, SecondInitAddsNothingOverWhatIsThere) {
    auto first = MakePackedAtlas("Icons", {"a.png"});
    m_Source->atlases[AtlasManager::PackedAtlasPath("Icons")] = first;
    InitNow();
    // A value Init would not choose itself, so a second Init that overwrote the table would show
    // up.
    AtlasManager::m_DynamicAtlasInitSize["Skills"] = 64;
    // Same name and sprites but another object, so the pointer comparison below tells which of the
    // two was kept.
    m_Source->atlases[AtlasManager::PackedAtlasPath("Icons")] = MakePackedAtlas("Icons", {"a.png"});
    InitNow();
    EXPECT_EQ(AtlasManager::m_AtlasMap["Icons"], first) << "the first stored atlas is kept";
    EXPECT_EQ(AtlasManager::m_DynamicAtlasInitSize["Skills"], 64) << "sizes are added, not replaced";
    // Ten requests per Init: the second one asks for all the atlases again, although it keeps the
    // Icons atlas it already has.
    EXPECT_EQ(m_Source->atlasRequests.size(), 20u);
}

TEST_F(AtlasTest, InitWithoutCompletionActionStillLoads) {
    m_Source->atlases[AtlasManager::PackedAtlasPath("head")] = MakePackedAtlas("head", {"h.png"});
    // An empty completion action must not be called when the last answer arrives.
    m_Atlas->Init(nullptr);
    EXPECT_EQ(AtlasManager::m_AtlasMap.count("head"), 1u);
}

TEST_F(AtlasTest, SpriteFromPackedAtlasIsACopyNamedByKey) {
    auto atlas = MakePackedAtlas("Cards", {"c1.png", "c2.png"});
    m_Source->atlases[AtlasManager::PackedAtlasPath("Cards")] = atlas;
    AddImage("Cards", "c1.png", 8, 8, 1);  // must not be used: the packed atlas wins
    InitNow();

    auto sprite = m_Atlas->GetSprite("Cards", "c2.png");
    ASSERT_NE(sprite, nullptr);
    auto original = atlas->GetSprite("c2.png");
    // The copy takes the cache key as its name, so renaming must not reach the sprite that the
    // atlas owns.
    EXPECT_EQ(sprite->name(), "Cards/c2.png");
    EXPECT_EQ(original->name(), "c2.png") << "the atlas's own sprite keeps its name";
    EXPECT_EQ(sprite->texture(), original->texture());
    // The second sprite starts at x = 16. Together with the odd pivot, scale and border this shows
    // that the copy keeps the original's values rather than the loose-image defaults.
    EXPECT_EQ(sprite->rect().x, 16.0f);
    EXPECT_EQ(sprite->normalizedPivot().x, 0.25f);
    EXPECT_EQ(sprite->pixelsPerUnit(), 50.0f);
    EXPECT_EQ(sprite->border().w, 4.0f);
    EXPECT_EQ(m_Atlas->GetSprite("Cards", "c1.png")->texture(), original->texture());
    EXPECT_TRUE(m_Source->textureRequests.empty());
    EXPECT_TRUE(pages("Cards").empty()) << "no runtime page for a loaded packed atlas";
}

TEST_F(AtlasTest, SpriteMissingFromLoadedPackedAtlasDoesNotTryTheLooseImage) {
    m_Source->atlases[AtlasManager::PackedAtlasPath("Icons")] = MakePackedAtlas("Icons", {"a.png"});
    // The loose image exists, so a fall-back to it would succeed and be caught by the null check
    // and the empty request list.
    AddImage("Icons", "b.png", 8, 8, 1);
    InitNow();
    // Drops whatever Init logged, so the count below covers this one request.
    log().clear();
    EXPECT_EQ(m_Atlas->GetSprite("Icons", "b.png"), nullptr);
    EXPECT_TRUE(m_Source->textureRequests.empty());
    ASSERT_EQ(log().count(LogType::Error), 1u);
    EXPECT_TRUE(log().contains(LogType::Error, "Sprite: Icons > b.png Do not Exist!"));
    EXPECT_EQ(AtlasManager::m_SpritesMap.count("Icons/b.png"), 0u);
}

TEST_F(AtlasTest, MissingLooseImageLogsBothErrorsAndIsTriedAgainLater) {
    InitNow();
    log().clear();
    EXPECT_EQ(m_Atlas->GetSprite("Skills", "none.png"), nullptr);
    // The order matters: the failed texture load is reported first, then the sprite that could not
    // be made from it.
    const auto errors = log().messages(LogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    // Errors carry the time of day before the message.
    EXPECT_NE(errors[0].find(": Can't find texture!  name = none.png"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find(": Sprite: Skills > none.png Do not Exist!"), std::string::npos) << errors[1];
    EXPECT_TRUE(AtlasManager::m_SpritesMap.empty());

    AddImage("Skills", "none.png", 8, 8, 1);
    EXPECT_NE(m_Atlas->GetSprite("Skills", "none.png"), nullptr) << "a miss is not cached";
}

TEST_F(AtlasTest, RepeatedRequestIsOneLookUp) {
    InitNow();
    AddImage("Icons", "a.png", 10, 10, 1);
    AddImage("head", "a.png", 10, 10, 2);
    auto first = m_Atlas->GetSprite("Icons", "a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Icons/a.png");
    // Taken after the first request, so any load or upload caused by the second one would raise
    // these counts.
    const size_t loads = m_Source->textureRequests.size();
    const uint32_t uploads = pages("Icons")[0]->uploadCount();

    EXPECT_EQ(m_Atlas->GetSprite("Icons", "a.png"), first);
    EXPECT_EQ(m_Source->textureRequests.size(), loads) << "nothing loaded the second time";
    EXPECT_EQ(pages("Icons")[0]->uploadCount(), uploads) << "nothing drawn the second time";
    // One used rectangle means the repeated request did not reserve a second place for the same
    // image.
    EXPECT_EQ(AtlasManager::m_DynamicAtlasBpRectMap["Icons"][0].usedRectangles().size(), 1u);

    // Same sprite name in another atlas is another key; a second manager shares the cache.
    auto other = m_Atlas->GetSprite("head", "a.png");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    auto* second = GameObject::Create("Other")->AddComponent<AtlasManager>();
    EXPECT_EQ(second->GetSprite("Icons", "a.png"), first);
    // Icons/a.png and head/a.png; the request through the second manager added no entry.
    EXPECT_EQ(AtlasManager::m_SpritesMap.size(), 2u);
}

TEST_F(AtlasTest, DestroyedCachedSpriteIsBuiltAgain) {
    InitNow();
    AddImage("head", "a.png", 10, 10, 1);
    auto first = m_Atlas->GetSprite("head", "a.png");
    // The cache still holds a non-null pointer to the destroyed sprite, so a null check alone
    // would hand it out again. Because first keeps the object alive, the new sprite can't share
    // its address.
    Object::DestroyImmediate(first.get());
    auto again = m_Atlas->GetSprite("head", "a.png");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_FALSE(again->isDestroyed());
    EXPECT_EQ(AtlasManager::m_SpritesMap["head/a.png"], again);
}

// Where a sprite comes from, by atlas kind and the UseDynamicAtlas switch.
TEST_F(AtlasTest, SourceOfASprite) {
    struct Case {
        const char* atlas;
        bool useDynamic;
        bool onPage;
    };
    const Case cases[] = {
        {"Icons", true, true},        // runtime sizes: copied into a page
        {"Skills", true, true},
        {"Icons", false, false},      // switch off: the loose image itself
        {"head", true, false},        // neither loaded nor runtime: the loose image
        {"NotAnAtlas", true, false},  // a name outside the ten
    };
    InitNow();
    int seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.atlas) + (c.useDynamic ? " dynamic" : " plain"));
        // Switched after Init and between requests, so the manager has to read it at the time of
        // the request.
        AppConst::UseDynamicAtlas = c.useDynamic;
        // A fresh name per case, p0.png to p4.png. With one name, the third case would get the
        // first case's cached page sprite, since both ask for Icons.
        const std::string name = "p" + std::to_string(seed) + ".png";
        auto image = AddImage(c.atlas, name, 20, 30, ++seed);
        // The count is checked first, so an atlas without an entry in the map counts as zero
        // pages.
        const size_t pagesBefore = AtlasManager::m_DynamicAtlasMap.count(c.atlas) ? pages(c.atlas).size() : 0;
        auto sprite = m_Atlas->GetSprite(c.atlas, name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->name(), std::string(c.atlas) + "/" + name);
        EXPECT_EQ(sprite->rect().width, 20.0f);
        EXPECT_EQ(sprite->rect().height, 30.0f);
        EXPECT_EQ(sprite->normalizedPivot().y, 0.5f);
        EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);
        if (c.onPage) {
            EXPECT_NE(sprite->texture(), image);
            // New images go onto the newest page, hence back().
            EXPECT_EQ(sprite->texture(), pages(c.atlas).back());
        } else {
            EXPECT_EQ(sprite->texture(), image);
            EXPECT_EQ(sprite->rect().x, 0.0f);
            EXPECT_EQ(sprite->rect().y, 0.0f);
            const size_t pagesAfter = AtlasManager::m_DynamicAtlasMap.count(c.atlas) ? pages(c.atlas).size() : 0;
            EXPECT_EQ(pagesAfter, pagesBefore) << "no page made";
        }
    }
    EXPECT_EQ(log().count(LogType::Error), 0u);
}

// No Init here: loading a loose image by path needs neither the packed atlases nor the size
// tables. A missing image gives null.
TEST_F(AtlasTest, GetTextureLoadsTheLooseImageByPath) {
    auto image = AddImage("Region", "r.png", 3, 3, 1);
    EXPECT_EQ(m_Atlas->GetTexture("Region", "r.png"), image);
    EXPECT_EQ(m_Source->textureRequests.back(), "ResourcesDynamic/ArtRes/Atlas/Region/r.png");
    EXPECT_EQ(m_Atlas->GetTexture("Region", "s.png"), nullptr);
}

}  // namespace
}  // namespace bv::fw::test

#pragma once
// An atlas manager on a fresh "Global" object, fed by an in-memory source of real textures and
// atlases. Packed-atlas answers can be held back to check when Init completes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/resources/AtlasAssetSource.h"
#include "framework/resources/AtlasManager.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw::test {

class AtlasTestSource : public AtlasAssetSource {
public:
    void LoadSpriteAtlas(const std::string& assetPath, AtlasCallback done) override {
        atlasRequests.push_back(assetPath);
        if (holdAtlasAnswers) {
            pending.push_back({assetPath, std::move(done)});
            return;
        }
        auto it = atlases.find(assetPath);
        done(it == atlases.end() ? nullptr : it->second);
    }
    std::shared_ptr<Texture2D> LoadTexture(const std::string& assetPath) override {
        textureRequests.push_back(assetPath);
        auto it = textures.find(assetPath);
        return it == textures.end() ? nullptr : it->second;
    }
    // Answers the held requests in the order they were made.
    void AnswerAll() {
        auto answers = std::move(pending);
        pending.clear();
        for (auto& [path, done] : answers) {
            auto it = atlases.find(path);
            done(it == atlases.end() ? nullptr : it->second);
        }
    }

    std::map<std::string, std::shared_ptr<Texture2D>> textures;
    std::map<std::string, std::shared_ptr<SpriteAtlas>> atlases;
    std::vector<std::string> atlasRequests;
    std::vector<std::string> textureRequests;
    bool holdAtlasAnswers = false;
    std::vector<std::pair<std::string, AtlasCallback>> pending;
};

// Every pixel differs from its neighbours and from other seeds, so a misplaced or partial
// copy shows up.
inline Color32 PatternPixel(int seed, int x, int y) {
    return Color32(uint8_t(seed * 37 + x), uint8_t(seed * 11 + y), uint8_t(x ^ y ^ seed), uint8_t(128 + seed % 100));
}

inline std::shared_ptr<Texture2D> MakeImage(int width, int height, int seed, const std::string& name = {}) {
    auto tex = Texture2D::Create(width, height, TextureFormat::RGBA32, false, name);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) tex->SetPixel(x, y, PatternPixel(seed, x, y));
    tex->Apply();
    return tex;
}

class AtlasTest : public bv::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::Reset();
        AppConst::ResetToDefaults();
        AtlasManager::Reset();
        m_Source = std::make_shared<AtlasTestSource>();
        AtlasManager::SetAssetSource(m_Source);
        GameObject::Create("Global");
        App::Instance().AddManager<AtlasManager>("AtlasManager");
        m_Atlas = App::atlasManager();
        ASSERT_NE(m_Atlas, nullptr);
    }
    void TearDown() override {
        AtlasManager::Reset();
        AppConst::ResetToDefaults();
        App::Reset();
        m_Source.reset();
        EngineTest::TearDown();
        // Pages, sprites and images: nothing outlives the tables and the engine.
        EXPECT_LE(Object::LiveCount(), liveBefore());
    }

    // Adds a loose image of the given size under atlas/name and returns it.
    std::shared_ptr<Texture2D> AddImage(const std::string& atlas, const std::string& name, int w, int h, int seed) {
        auto tex = MakeImage(w, h, seed, name);
        m_Source->textures[AtlasManager::LooseImagePath(atlas, name)] = tex;
        return tex;
    }
    void InitNow() {
        bool done = false;
        m_Atlas->Init([&] { done = true; });
        ASSERT_TRUE(done);
    }
    const std::vector<std::shared_ptr<Texture2D>>& pages(const std::string& atlas) {
        return AtlasManager::m_DynamicAtlasMap[atlas];
    }

    std::shared_ptr<AtlasTestSource> m_Source;
    AtlasManager* m_Atlas = nullptr;
};

// True when every pixel of image lies at (x, y) + its own coordinates on page.
inline ::testing::AssertionResult PixelsAt(const Texture2D& page, const Texture2D& image, int x, int y) {
    for (int iy = 0; iy < image.height(); ++iy)
        for (int ix = 0; ix < image.width(); ++ix)
            if (!(page.GetPixel(x + ix, y + iy) == image.GetPixel(ix, iy)))
                return ::testing::AssertionFailure()
                       << "page '" << page.name() << "' differs from '" << image.name() << "' at image pixel (" << ix
                       << ", " << iy << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace bv::fw::test

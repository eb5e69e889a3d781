// Tweens of renderer materials: the pack kinds Color and Fade, the texture offset tween and the
// tutorial guide's hole radius. Each renderer animates copies of its own; the shared material
// assets keep their values.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/content/Material.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "framework/tween/RendererMaterials.h"
#include "framework/tween/TweenGuideShader.h"
#include "framework/tween/TweenPlayer.h"
#include "framework/tween/TweenTextureOffset.h"
#include "tests/framework/tween/TweenFixture.h"

namespace bv::fw::test {
namespace {

class MaterialTweens : public TweenTest {
protected:
    std::shared_ptr<Material> Shared(MaterialColor color) {
        auto m = std::make_shared<Material>("Shared", "Unlit/Texture");
        m->setColor(color);
        return m;
    }
    static MaterialColor ColourOf(Renderer* r, size_t i) {
        return std::dynamic_pointer_cast<Material>(r->materials().at(i))->color();
    }
    // A clip of one pack kind on go, with the completion recorded; set it up, then StartPlay.
    std::shared_ptr<Tween> Clip(GameObject* go, TweenType type, float duration) {
        m_Player = go->AddComponent<TweenPlayer>();
        std::shared_ptr<Tween> clip = m_Player->AddClip("clip", duration);
        clip->SetTweenType(type);
        clip->SetOnComplete(Callback());
        return clip;
    }
    TweenPlayer* m_Player = nullptr;
};

TEST_F(MaterialTweens, ColorTweensEveryMaterialOfEveryRendererBelowTheOwnerInactiveOnesIncluded) {
    auto shared = Shared({0, 0, 1, 1});
    GameObject* root = GameObject::Create("hero");
    auto* body = root->AddComponent<MeshRenderer>();
    body->setMaterials({shared, Shared({0, 1, 0, 0.5f})});
    GameObject* sword = GameObject::Create("sword");
    sword->transform()->SetParent(root->transform());
    auto* blade = sword->AddComponent<MeshRenderer>();
    blade->setMaterials({shared});
    sword->SetActive(false);

    std::shared_ptr<Tween> clip = Clip(root, TweenType::Color, 0.5f);
    clip->SetColor(Color{1, 0, 0, 1});
    m_Player->StartPlay();
    EXPECT_FALSE(clip->m_tweener.engine());  // three engine tweens, none kept
    clip->Stop();  // reaches none of them
    Frames(12);

    for (auto [r, i] : {std::pair<Renderer*, size_t>{body, 0}, {body, 1}, {blade, 0}}) {
        MaterialColor c = ColourOf(r, i);
        EXPECT_NEAR(c[0], 1, 1e-4);
        EXPECT_NEAR(c[2], 0, 1e-4);
    }
    EXPECT_EQ(Calls(), "[][][]");  // once per material
    // The asset two renderers shared is untouched, and each renderer got a copy of its own.
    EXPECT_EQ(shared->color(), (MaterialColor{0, 0, 1, 1}));
    EXPECT_NE(body->materials()[0], blade->materials()[0]);
}

TEST_F(MaterialTweens, FadeWithIsNeedFromKeepsEachMaterialsOwnColour) {
    GameObject* go = GameObject::Create("crate");
    auto* r = go->AddComponent<MeshRenderer>();
    r->setMaterials({Shared({1, 0, 0, 1}), Shared({0, 0.5f, 1, 1})});
    std::shared_ptr<Tween> clip = Clip(go, TweenType::Fade, 1.0f);
    clip->isNeedFrom = true;
    clip->SetFadeFrom(0.2f);
    clip->SetFade(0.6f);
    m_Player->StartPlay();
    EXPECT_NEAR(ColourOf(r, 0)[3], 0.2f, 1e-6);  // the start value is applied at once
    Frames(10);                                  // half way
    EXPECT_NEAR(ColourOf(r, 0)[3], 0.4f, 1e-4);
    Frames(12);
    for (size_t i : {0, 1}) EXPECT_NEAR(ColourOf(r, i)[3], 0.6f, 1e-5);
    EXPECT_EQ(ColourOf(r, 0)[0], 1);
    EXPECT_EQ(ColourOf(r, 1)[1], 0.5f);
    EXPECT_EQ(ColourOf(r, 1)[2], 1);
    EXPECT_EQ(Calls(), "[][]");
}

TEST_F(MaterialTweens, ColorAndFadeWithoutRenderersDoNothing) {
    for (TweenType type : {TweenType::Color, TweenType::Fade}) {
        GameObject* go = GameObject::Create("empty");
        go->AddComponent<MeshRenderer>();  // a renderer without materials
        Clip(go, type, 0.1f);
        m_Player->StartPlay();
        Frames(5);
    }
    EXPECT_EQ(Calls(), "");
}

TEST_F(MaterialTweens, TextureOffsetScrollsTheRenderersOwnMaterial) {
    auto shared = Shared({1, 1, 1, 1});
    GameObject* go = GameObject::Create("river");
    auto* r = go->AddComponent<MeshRenderer>();
    r->setMaterial(shared);
    auto* t = go->AddComponent<TweenTextureOffset>();
    t->renderer.set(r);
    t->from = {0, 0};
    t->to = {1, 0.5f};
    t->duration = 1;
    t->loop = 2;
    t->SetOnComplete(Callback());
    t->Restart();
    Frames(10);
    auto own = std::dynamic_pointer_cast<Material>(r->material());
    ASSERT_NE(own, shared);
    // Written in Update, before the tweens advance: the value of the frame before.
    EXPECT_NEAR(own->mainTextureOffset()[0], 0.45f, 1e-4);
    EXPECT_NEAR(own->mainTextureOffset()[1], 0.225f, 1e-4);
    EXPECT_EQ(own->mainTextureScale(), (std::array<float, 2>{1, 1}));  // tiling untouched
    Frames(35);
    EXPECT_EQ(own->mainTextureOffset(), (std::array<float, 2>{1, 0.5f}));  // restart loops snap to `to`
    EXPECT_EQ(Calls(), "[]");
    EXPECT_EQ(shared->mainTextureOffset(), (std::array<float, 2>{0, 0}));
}

TEST_F(MaterialTweens, TextureOffsetWithoutARendererWritesNothing) {
    GameObject* go = GameObject::Create("river");
    auto* r = go->AddComponent<MeshRenderer>();
    r->setMaterial(Shared({1, 1, 1, 1}));
    auto* t = go->AddComponent<TweenTextureOffset>();
    t->to = {1, 1};
    t->duration = 0.2f;
    t->SetOnComplete(Callback());
    t->Restart();
    Frames(6);
    EXPECT_EQ(Calls(), "[]");
    EXPECT_FALSE(std::dynamic_pointer_cast<Material>(r->material())->isInstance());
}

class GuideShader : public MaterialTweens {
protected:
    // A guide over an image whose material has three holes.
    TweenGuideShader* MakeGuide() {
        m_Mask = std::make_shared<Material>("Guide", "UI/Guide");
        m_Mask->SetVectorArray("_CenterArray", {{0.1f, 0.2f, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.8f, 0.3f, 0, 0}});
        m_Mask->SetFloatArray("_RadiusArray", {0.3f, 0.3f, 0.3f});
        m_Mask->SetFloat("_Number", 3);
        GameObject* go = GameObject::CreateUI("guide");
        go->AddComponent<Image>()->setMaterial(m_Mask);
        auto* g = go->AddComponent<TweenGuideShader>();
        g->from = 1;
        g->to = 0.1f;
        g->duration = 0.5f;
        return g;
    }
    std::shared_ptr<Material> m_Mask;
};

TEST_F(GuideShader, EveryHoleFollowsTheRadiusAndCompletionLeavesTheMaterialAlone) {
    TweenGuideShader* g = MakeGuide();
    Frames(1);  // the first start takes the image's material
    ASSERT_EQ(g->material, m_Mask);
    g->SetOnComplete(Callback());
    g->Restart();
    ASSERT_EQ(g->centerList.size(), 3u);
    Frames(5);  // written in Update, before the tweens advance: four steps of 0.05 s
    std::vector<float> radii = *m_Mask->GetFloatArray("_RadiusArray");
    ASSERT_EQ(radii.size(), 3u);
    for (float r : radii) EXPECT_NEAR(r, 1 - 0.9f * 0.4f, 1e-4);
    EXPECT_EQ(m_Mask->GetFloat("_Number"), 3);
    EXPECT_EQ(m_Mask->GetVectorArray("_CenterArray")->at(2), (MaterialVector{0.8f, 0.3f, 0, 0}));
    Frames(6);
    EXPECT_EQ(Calls(), "[]");
    radii = *m_Mask->GetFloatArray("_RadiusArray");
    for (float r : radii) EXPECT_FLOAT_EQ(r, 0.1f);
    EXPECT_TRUE(g->centerList.empty());
    // Further frames, even a replay of the tween, write nothing until the next Restart.
    m_Mask->SetFloatArray("_RadiusArray", {9, 9, 9});
    g->Play();
    Frames(12);
    EXPECT_EQ(*m_Mask->GetFloatArray("_RadiusArray"), (std::vector<float>{9, 9, 9}));
}

TEST_F(GuideShader, StartingWithoutRestartNeverWritesTheMaterial) {
    TweenGuideShader* g = MakeGuide();
    g->playOnEnable = true;
    Frames(12);
    EXPECT_FALSE(g->isPlaying());
    EXPECT_EQ(*m_Mask->GetFloatArray("_RadiusArray"), (std::vector<float>{0.3f, 0.3f, 0.3f}));
}

}  // namespace
}  // namespace bv::fw::test

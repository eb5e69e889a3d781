#pragma once
// The outlined and the glowing badge that the frame tests of the image effects draw (golden
// "effects_outline_glow"), whatever materials the test gives the effects.
#include "engine/ui/Image.h"
#include "framework/effects/graphics/ImageOuterGlowShader.h"
#include "framework/effects/graphics/ImageOutlineShader.h"
#include "tests/engine/render/gles/RenderFixture.h"

namespace bv::fw {

class OutlineGlowFrames : public test::RenderTest {
protected:
    void TearDown() override {
        ImageOutlineShader::_defaultMaterial.reset();
        ImageOuterGlowShader::_defaultMaterial.reset();
        RenderTest::TearDown();
    }
    // A filled circle with transparent surroundings, so the effects have an edge to work on.
    void PlaceOutlinedAndGlowingBadges() {
        auto tex = Texture2D::Create(64, 64, TextureFormat::RGBA32, false, "disc");
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
                bool in = dx * dx + dy * dy < 20.0f * 20.0f;
                tex->SetPixel(x, y, in ? Color32{240, 200, 60, 255} : Color32{0, 0, 0, 0});
            }
        auto sprite = WholeSprite(tex);
        Canvas* canvas = OverlayCanvas();
        auto* a = Place("outlined", canvas->transform(), 16, 64, 100, 100);
        a->AddComponent<Image>()->setSprite(sprite);
        auto* outline = a->AddComponent<ImageOutlineShader>();
        outline->range = 0.5f;
        outline->setActive(true);
        auto* b = Place("glowing", canvas->transform(), 140, 64, 100, 100);
        b->AddComponent<Image>()->setSprite(sprite);
        auto* glow = b->AddComponent<ImageOuterGlowShader>();
        glow->range = 8;
        glow->glowColor = {0.3f, 0.6f, 1, 1};
        glow->setActive(true);
    }
};

}  // namespace bv::fw

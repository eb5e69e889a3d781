#pragma once
// A 256 x 256 engine with drawing on, and helpers that build small scenes from code: textures
// painted pixel by pixel, sprites over them, an overlay canvas, UI objects placed by rectangle.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/content/Material.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/render/gles/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "tests/engine/render/gles/GoldenImage.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {

class RenderTest : public EngineTest {
protected:
    static constexpr int kSize = 256;
    EngineOptions options() override {
        EngineOptions o;
        o.screenWidth = kSize;
        o.screenHeight = kSize;
        return o;
    }
    void SetUp() override {
        EngineTest::SetUp();
        if (!GraphicsDevice::IsAvailable()) GTEST_SKIP() << "no OpenGL ES device";
        std::string error;
        m_Pipeline = RenderPipeline::Enable(&error);
        ASSERT_TRUE(m_Pipeline) << error;
    }
    RenderPipeline& pipeline() { return *m_Pipeline; }

    // Steps one frame (which draws it) and reads the screen back.
    std::shared_ptr<Texture2D> Frame() {
        engine().step();
        return pipeline().CaptureScreen();
    }

    Canvas* OverlayCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto* go = GameObject::CreateUI(name);
        auto* canvas = go->AddComponent<Canvas>();
        canvas->setSortingOrder(sortingOrder);
        return canvas;
    }
    // A UI object under parent with its rectangle at (x, y) (bottom-left, parent's bottom-left
    // as origin) and size w x h.
    static GameObject* Place(const std::string& name, Transform* parent, float x, float y, float w, float h) {
        auto* go = GameObject::CreateUI(name, parent);
        auto* rt = go->rectTransform();
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({0, 0});
        rt->setPivot({0, 0});
        rt->setAnchoredPosition({x, y});
        rt->setSizeDelta({w, h});
        return go;
    }
    // A w x h texture of 8-pixel checks in two colours, with a 1-pixel frame of a third.
    static std::shared_ptr<Texture2D> Checker(int w, int h, Color32 a, Color32 b, Color32 frame) {
        auto tex = Texture2D::Create(w, h, TextureFormat::RGBA32, false, "checker");
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                tex->SetPixel(x, y, edge ? frame : (((x / 8) + (y / 8)) % 2 ? a : b));
            }
        tex->Apply();
        return tex;
    }
    static std::shared_ptr<Sprite> WholeSprite(std::shared_ptr<Texture2D> tex, Vector4 border = {}) {
        float w = float(tex->width()), h = float(tex->height());
        return Sprite::Create(std::move(tex), {0, 0, w, h}, {0.5f, 0.5f}, 100.0f, border);
    }
    // A flat-coloured square of the given side at pos, drawn unlit.
    static GameObject* Quad(Vector3 pos, float size, Color c) {
        auto* go = GameObject::Create("quad");
        go->transform()->setPosition(pos);
        go->transform()->setLocalScale({size, size, 1});
        go->AddComponent<MeshFilter>()->setSharedMesh(Mesh::Quad());
        auto m = std::make_shared<Material>("unlit", "Unlit/Texture");
        m->SetColor("_Color", {c.r, c.g, c.b, c.a});
        go->AddComponent<MeshRenderer>()->setMaterial(m);
        return go;
    }
    static Color32 At(const Texture2D& frame, int x, int y) { return frame.GetPixel(x, y); }
    static int Luma(Color32 c) { return c.r + c.g + c.b; }
    // Colours from float settings round either way on the device.
    static ::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance = 1) {
        auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
        if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) || off(actual.a, expected.a))
            return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                                 << ", " << int(actual.a) << ") is not near (" << int(expected.r) << ", "
                                                 << int(expected.g) << ", " << int(expected.b) << ", " << int(expected.a) << ")";
        return ::testing::AssertionSuccess();
    }

    RenderPipeline* m_Pipeline = nullptr;
};

}  // namespace bv::test

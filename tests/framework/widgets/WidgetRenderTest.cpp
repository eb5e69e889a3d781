// The widgets as players see them, drawn headless and compared with golden frames: a radar
// chart, a greyed copy of a coloured icon beside the original, and a model view showing a
// turned cube rendered by its own camera.
#include <gtest/gtest.h>

#include "engine/content/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "framework/widgets/ModelView.h"
#include "framework/widgets/Radar.h"
#include "framework/widgets/UIGray.h"
#include "tests/engine/render/gles/RenderFixture.h"

namespace bv::fw {
namespace {

constexpr Color32 kRed{230, 40, 40}, kYellow{250, 210, 40}, kBlue{40, 90, 230};

// A cube of side 1 with one colour per face pair.
std::shared_ptr<Mesh> ColourCube() {
    auto mesh = Mesh::Create("cube");
    std::vector<Vector3> v;
    std::vector<Color32> c;
    std::vector<uint32_t> t;
    const Color32 colours[] = {kRed, kYellow, kBlue};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f}) {
            uint32_t base = uint32_t(v.size());
            for (int k = 0; k < 4; ++k) {
                float a = (k == 1 || k == 2) ? 0.5f : -0.5f, b = k >= 2 ? 0.5f : -0.5f;
                Vector3 p = axis == 0 ? Vector3{side, a, b} : axis == 1 ? Vector3{a, side, b} : Vector3{a, b, side};
                v.push_back(p);
                c.push_back(colours[axis]);
            }
            t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    mesh->setVertices(std::move(v));
    mesh->setColors32(std::move(c));
    mesh->setTriangles(std::move(t));
    return mesh;
}

class WidgetRender : public test::RenderTest {
protected:
    void TearDown() override {
        UIGray::_grayMaterial.reset();
        RenderTest::TearDown();
    }
};

TEST_F(WidgetRender, RadarChartGreyedIconAndModelPreview) {
    Canvas* canvas = OverlayCanvas();
    Place("Back", canvas->transform(), 0, 0, 256, 256)->AddComponent<Image>()->setColor({0.12f, 0.12f, 0.16f});

    // Pivot in the middle: the mesh's origin is the chart's centre, where "Centre" sits.
    GameObject* radarGo = Place("Radar", canvas->transform(), 72, 184, 128, 128);
    radarGo->rectTransform()->setPivot({0.5f, 0.5f});
    radarGo->SetActive(false);
    auto* radar = radarGo->AddComponent<Radar>();
    radar->setColor({0.2f, 0.8f, 0.5f, 0.9f});
    const Vector2 ends[] = {{0, 60}, {57, 18.5f}, {35, -48.5f}, {-35, -48.5f}, {-57, 18.5f}};
    GameObject::CreateUI("Centre", radarGo->transform());
    radar->MaxPoints.emplace_back().setPath("Centre");
    for (int i = 0; i < 5; ++i) {
        std::string n = "End" + std::to_string(i);
        GameObject::CreateUI(n, radarGo->transform())->rectTransform()->setAnchoredPosition(ends[i]);
        radar->MaxPoints.emplace_back().setPath(n);
    }
    const float values[] = {1.0f, 0.8f, 0.55f, 0.9f, 0.35f};
    radarGo->SetActive(true);
    for (int i = 0; i < 5; ++i) radar->SetPercent(i, values[i]);

    auto icon = WholeSprite(Checker(32, 32, kRed, kYellow, kBlue));
    Place("Icon", canvas->transform(), 150, 190, 48, 48)->AddComponent<Image>()->setSprite(icon);
    GameObject* greyGo = Place("GreyIcon", canvas->transform(), 200, 190, 48, 48);
    greyGo->AddComponent<Image>()->setSprite(icon);
    UIGray::_grayMaterial = std::make_shared<Material>("ui_gray", "UI/Gray");
    greyGo->AddComponent<UIGray>()->setIsGray(true);

    // The model view: its camera sees only layer 8, where the cube lives.
    GameObject* preview = Place("HeroPreview", canvas->transform(), 40, 8, 176, 104);
    preview->SetActive(false);
    GameObject* camGo = GameObject::Create("ModelCamera", preview->transform());
    auto* cam = camGo->AddComponent<Camera>();
    cam->setClearFlags(CameraClearFlags::SolidColor);
    cam->setBackgroundColor({0.25f, 0.25f, 0.32f, 1});
    cam->setCullingMask(1 << 8);
    auto* view = preview->AddComponent<ModelView>();
    view->_camera.setPath("ModelCamera");
    view->_renderTextureSize = {176, 104};
    view->_modelLocalPosition = {0, 0, 3};
    view->_modelLocalRotation = {25, 40, 0};
    preview->SetActive(true);
    GameObject* cube = GameObject::Create("Cube");
    cube->setLayer(8);
    cube->AddComponent<MeshFilter>()->setSharedMesh(ColourCube());
    cube->AddComponent<MeshRenderer>();
    view->SetModel("cube", cube);

    engine().step();  // the radar rebuilds in its first update
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // The radar's centre is filled; the grey icon's red check is grey.
    EXPECT_GT(At(*frame, 72, 184).g, 150);
    Color32 grey = At(*frame, 204, 194);
    EXPECT_TRUE(std::abs(int(grey.r) - int(grey.g)) <= 2 && std::abs(int(grey.g) - int(grey.b)) <= 2);
    EXPECT_TRUE(test::MatchesGolden(*frame, "widgets_radar_gray_model"));
}

}  // namespace
}  // namespace bv::fw

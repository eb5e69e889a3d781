// Mesh effects on UI meshes: gradients, banded text gradients, mirroring, the fake outline.
#include <gtest/gtest.h>

#include "engine/task/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/effects/graphics/HorizontalGraident.h"
#include "framework/effects/graphics/OutlineImage.h"
#include "framework/effects/graphics/TextGradient.h"
#include "framework/effects/graphics/XGradient.h"
#include "framework/effects/graphics/XMirror.h"
#include "tests/engine/render/gles/RenderFixture.h"

namespace bv::fw {
namespace {

using test::RenderTest;

class MeshEffects : public test::EngineTest {
protected:
    GameObject* Ui(const std::string& name, float w, float h) {
        auto* go = GameObject::CreateUI(name);
        go->rectTransform()->setSizeDelta({w, h});
        return go;
    }
    // One glyph-like quad as a text builds it: corners TL, TR, BR, BL.
    static void GlyphQuad(VertexHelper& vh, float x0, float y0, float x1, float y1, Color32 c = {255, 255, 255, 255}) {
        // Indices start after the vertices already present, so a second quad gets 4, 5, 6 and 6,
        // 7, 4 instead of reusing the first. Read as a stream, a quad gives TL, TR, BR, BR, BL,
        // TL, the order the tests below index into.
        int s = vh.currentVertCount();
        vh.AddVert({x0, y1, 0}, c, {0, 1});
        vh.AddVert({x1, y1, 0}, c, {1, 1});
        vh.AddVert({x1, y0, 0}, c, {1, 0});
        vh.AddVert({x0, y0, 0}, c, {0, 0});
        vh.AddTriangle(s, s + 1, s + 2);
        vh.AddTriangle(s + 2, s + 3, s);
    }
};

TEST_F(MeshEffects, XGradientColoursByHeightAndComplainsAboutAnEmptyMesh) {
    auto* go = Ui("bar", 100, 100);
    go->AddComponent<Image>();
    auto* g = go->AddComponent<XGradient>();
    VertexHelper vh;
    // The start colour 9 shows that the effect replaces colours and does not blend with them. The
    // heights 0, 25 and 100 are the fractions 0, 0.25 and 1 of the mesh.
    vh.AddVert({0, 0, 0}, {9, 9, 9, 9}, {});
    vh.AddVert({0, 25, 0}, {9, 9, 9, 9}, {});
    vh.AddVert({50, 100, 0}, {9, 9, 9, 9}, {});
    vh.AddTriangle(0, 1, 2);
    g->ModifyMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 3);
    UIVertex v;
    vh.PopulateUIVertex(v, 0);
    EXPECT_EQ(v.color, (Color32{0, 0, 0, 255}));
    vh.PopulateUIVertex(v, 1);
    // 255 * 0.25 is 63.75, and the fraction is cut off rather than rounded.
    EXPECT_EQ(v.color, (Color32{63, 63, 63, 255}));  // a quarter of the way to white
    vh.PopulateUIVertex(v, 2);
    EXPECT_EQ(v.color, (Color32{255, 255, 255, 255}));

    VertexHelper empty;
    g->ModifyMesh(empty);
    EXPECT_TRUE(log().contains("XGradient vertexList error: gameObject=bar"));
    EXPECT_EQ(empty.currentVertCount(), 0);

    auto* h = Ui("row", 100, 10)->AddComponent<HorizontalGraident>();
    VertexHelper row;
    // The two colours are told apart by x alone: stream[0] is the top left corner and stream[1]
    // the top right, at the same height.
    GlyphQuad(row, 0, 0, 100, 10);
    h->ModifyMesh(row);
    std::vector<UIVertex> stream;
    row.GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream[0].color, (Color32{255, 255, 255, 255}));  // left
    EXPECT_EQ(stream[1].color, (Color32{0, 0, 0, 255}));        // right
    size_t before = log().entries().size();
    VertexHelper none;
    h->ModifyMesh(none);
    EXPECT_EQ(log().entries().size(), before);  // silently
}

TEST_F(MeshEffects, TextGradientBandsEachGlyph) {
    // Each band is a quad of two triangles, so a glyph has 6 vertices per band. With a centre
    // colour the count 3 is raised to 4, so that a band edge falls in the middle of the glyph;
    // without one the count stays. Zero bands empty the mesh.
    struct Case {
        int parts;
        bool centre;
        int partsAfter;
        size_t vertices;  // per glyph
    } cases[] = {{1, false, 1, 6}, {3, true, 4, 24}, {4, false, 4, 24}, {0, false, 0, 0}};
    for (const Case& c : cases) {
        // Each row gets its own component, because ModifyMesh can change VertexEqualParts.
        auto* tg = Ui("label", 100, 40)->AddComponent<TextGradient>();
        tg->VertexEqualParts = c.parts;
        tg->EnableCenterColor = c.centre;
        tg->TopColor = {1, 0, 0, 1};
        tg->BottomColor = {0, 0, 1, 1};
        tg->CenterColor = {0, 1, 0, 1};
        VertexHelper vh;
        GlyphQuad(vh, 0, 0, 10, 40);
        GlyphQuad(vh, 20, 0, 30, 40);
        tg->ModifyMesh(vh);
        EXPECT_EQ(tg->VertexEqualParts, c.partsAfter);
        ASSERT_EQ(size_t(vh.currentVertCount()), 2 * c.vertices) << c.parts;
        if (c.vertices == 0) continue;
        std::vector<UIVertex> s;
        vh.GetUIVertexStream(s);
        EXPECT_EQ(s[0].color, (Color32{255, 0, 0, 255}));  // top-left of the first band
        // The last six vertices are the last band and end with BL, TL, so BL is second from the
        // end: index 4 with one band, 22 with four.
        EXPECT_EQ(s[c.vertices - 2].color, (Color32{0, 0, 255, 255}));  // bottom-left of the last band
        if (c.centre) {
            // Bands are 10 high; the boundary between the second and third is y = 20, all green.
            EXPECT_EQ(s[12].position.y, 20.0f);
            // Index 12 is the top left corner of the third band, after two bands of six vertices:
            // 40 - 2 * 10 = 20.
            EXPECT_EQ(s[12].color, (Color32{0, 255, 0, 255}));
        }
    }
}

TEST_F(MeshEffects, TextGradientCanMultiplyTheTextColour) {
    auto* tg = Ui("label", 100, 40)->AddComponent<TextGradient>();
    tg->MultiplyTextColor = true;
    tg->TopColor = {1, 1, 1, 1};
    tg->BottomColor = {0.5f, 0.5f, 0.5f, 1};
    VertexHelper vh;
    GlyphQuad(vh, 0, 0, 10, 40, {200, 100, 50, 255});
    tg->ModifyMesh(vh);
    std::vector<UIVertex> s;
    vh.GetUIVertexStream(s);
    ASSERT_EQ(s.size(), 6u);
    // Multiplying by full white still costs up to one step, 200 * 255 / 256 = 199.2, and alpha
    // loses it too, 255 * 255 / 256 = 254.0.
    EXPECT_EQ(s[0].color, (Color32{199, 99, 49, 254}));  // floor(a * 255 / 256)
    EXPECT_EQ(s[2].color, (Color32{100, 50, 25, 254}));  // floor(a * 128 / 256)
}

TEST_F(MeshEffects, XMirrorHorizontalFillsTheLeftHalfAndMirrorsItRight) {
    auto* go = Ui("wing", 100, 40);
    // With the pivot in the corner the rectangle runs from 0 to 100 and from 0 to 40, the same
    // coordinates as the mesh below.
    go->rectTransform()->setPivot({0, 0});
    auto* image = go->AddComponent<Image>();
    auto* m = go->AddComponent<XMirror>();
    VertexHelper vh;
    // What a simple image builds: BL, TL, TR, BR.
    vh.AddVert({0, 0, 0}, {}, {0, 0});
    vh.AddVert({0, 40, 0}, {}, {0, 1});
    vh.AddVert({100, 40, 0}, {}, {1, 1});
    vh.AddVert({100, 0, 0}, {}, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
    m->ModifyMesh(vh);
    // The four vertices are squeezed into the left half and two more are added for the right one,
    // which shares the middle edge; with them come two triangles, six indices more.
    ASSERT_EQ(vh.currentVertCount(), 6);
    ASSERT_EQ(vh.currentIndexCount(), 12);
    UIVertex v;
    vh.PopulateUIVertex(v, 2);
    EXPECT_EQ(v.position.x, 50.0f);
    // The first added vertex is vertex 0 reflected about x = 50, hence 100 - 0 = 100.
    vh.PopulateUIVertex(v, 4);
    EXPECT_EQ(v.position.x, 100.0f);
    EXPECT_EQ(v.uv0, (Vector2{0, 0}));  // the mirror repeats the left edge's texture coordinates
    // Other image types are left alone.
    image->setType(Image::Type::Sliced);
    VertexHelper sliced;
    sliced.AddVert({0, 0, 0}, {}, {});
    sliced.AddVert({0, 40, 0}, {}, {});
    sliced.AddVert({100, 40, 0}, {}, {});
    sliced.AddVert({100, 0, 0}, {}, {});
    m->ModifyMesh(sliced);
    EXPECT_EQ(sliced.currentVertCount(), 4);
}

TEST_F(MeshEffects, XMirrorNativeSizeDoublesTheMirroredAxes) {
    auto tex = Texture2D::Create(30, 20);
    auto sprite = Sprite::Create(tex, {0, 0, 30, 20}, {0.5f, 0.5f});
    struct Case {
        MirrorDir dir;
        Vector2 size;
    } cases[] = {{MirrorDir::Horizontal, {60, 20}}, {MirrorDir::Vertical, {30, 40}}, {MirrorDir::Quater, {60, 40}}};
    for (const Case& c : cases) {
        auto* go = Ui("m", 5, 5);
        go->AddComponent<Image>()->setSprite(sprite);
        auto* m = go->AddComponent<XMirror>();
        m->_direction = c.dir;
        m->SetNativeSize();
        EXPECT_EQ(go->rectTransform()->sizeDelta(), c.size);
    }
}

TEST_F(MeshEffects, OutlineImageScalesUpBehindItsCloneAndBack) {
    auto* go = Ui("badge", 100, 50);
    auto* image = go->AddComponent<Image>();
    image->setColor({0.2f, 0.4f, 0.6f, 1});
    auto* outline = go->AddComponent<OutlineImage>();
    // The clone exists as soon as the component is added but becomes a child only later, so it is
    // checked through clone() first and through child(0) after a frame.
    GameObject* clone = outline->clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->name(), "CloneForOutline");
    engine().step();  // the clone moves under the image at the end of the frame
    ASSERT_EQ(go->child(0), clone);
    EXPECT_FALSE(clone->activeSelf());
    outline->setActive(true);
    // The image itself becomes the enlarged backdrop. Its child inherits the 1.16, and the child's
    // own 1 / 1.16 cancels that, so the clone stays 100 x 50 in front of 116 x 58.
    EXPECT_NEAR(go->transform()->localScale().x, 1.16f, 1e-5f);
    EXPECT_NEAR(clone->transform()->localScale().x, 1 / 1.16f, 1e-5f);
    EXPECT_TRUE(clone->activeSelf());
    EXPECT_EQ(image->color(), outline->color);
    ASSERT_TRUE(image->material());
    outline->setActive(false);
    EXPECT_EQ(go->transform()->localScale(), Vector3::one());
    EXPECT_EQ(image->material(), nullptr);
    EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_FALSE(clone->activeSelf());
    // Switched on again so that the component is destroyed while its changes are in force: the
    // scale goes back at once, the clone is gone after the next frame.
    outline->setActive(true);
    Object::DestroyImmediate(outline);
    EXPECT_EQ(go->transform()->localScale(), Vector3::one());
    engine().step();
    EXPECT_EQ(go->childCount(), 0u);
}

// What players see: a horizontal gradient bar, a vertical gradient and a mirrored picture.
class MeshEffectFrames : public RenderTest {};

TEST_F(MeshEffectFrames, GradientAndMirroredImage) {
    Canvas* canvas = OverlayCanvas();
    auto* bar = Place("bar", canvas->transform(), 8, 200, 240, 40);
    bar->AddComponent<Image>();
    auto* hg = bar->AddComponent<HorizontalGraident>();
    hg->leftColor = {255, 60, 0, 255};
    hg->rightColor = {0, 120, 255, 255};
    auto* col = Place("column", canvas->transform(), 8, 8, 60, 180);
    col->AddComponent<Image>();
    auto* xg = col->AddComponent<XGradient>();
    xg->topColor = {255, 230, 0, 255};
    xg->bottomColor = {120, 0, 160, 255};
    // A picture whose left half is red and right half white; mirrored it shows red at both ends.
    auto tex = Texture2D::Create(32, 32, TextureFormat::RGBA32, false, "half");
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, x < 16 ? Color32{220, 40, 40} : Color32{250, 250, 250});
    auto* wing = Place("wing", canvas->transform(), 96, 40, 150, 120);
    wing->AddComponent<Image>()->setSprite(WholeSprite(tex));
    wing->AddComponent<XMirror>()->_direction = MirrorDir::Quater;
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // Each mirrored half is 75 wide and holds the whole picture, red in its outer 37.5. The wing
    // spans x 96 to 246, so x = 100 and 242 lie in the red ends and 171 = 96 + 75 in the white
    // middle. Unmirrored, 242 would be white.
    EXPECT_TRUE(Near(At(*frame, 100, 50), {220, 40, 40, 255}));
    EXPECT_TRUE(Near(At(*frame, 242, 150), {220, 40, 40, 255}));
    EXPECT_TRUE(Near(At(*frame, 171, 100), {250, 250, 250, 255}, 3));
    EXPECT_TRUE(test::MatchesGolden(*frame, "effects_gradient_mirror"));
}

}  // namespace
}  // namespace bv::fw

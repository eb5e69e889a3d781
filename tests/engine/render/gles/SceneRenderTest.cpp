// Cameras, scene renderers, render textures, captures and batching, drawn headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/content/AssetBundleService.h"
#include "engine/content/Material.h"
#include "engine/content/PackageWriter.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/StaticBatchingUtility.h"
#include "engine/render/gles/ShaderLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "tests/engine/render/gles/RenderFixture.h"
#include "tests/support/TempDir.h"

namespace bv::test {
namespace {

const Color32 kRed{220, 40, 40}, kBlue{40, 60, 220}, kWhite{255, 255, 255};

// Builds named cameras and quads for the tests below. Its Quad hides the one in RenderTest: here
// the caller passes the material, so several quads can share one, which the static batching test
// depends on.
class SceneRender : public RenderTest {
protected:
    // An orthographic camera 2 units high looking down +Z from z = -10.
    Camera* OrthoCamera(const std::string& name, Color background, float depth = 0) {
        auto* go = GameObject::Create(name);
        go->transform()->setPosition({0, 0, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->setOrthographic(true);
        // The size is half the view's height, so the view spans -1 to 1. On the 256 x 256 screen
        // one unit is 128 pixels, and world (x, y) lands at pixel (128 + 128x, 128 + 128y).
        cam->setOrthographicSize(1);
        cam->setClearFlags(CameraClearFlags::SolidColor);
        cam->setBackgroundColor(background);
        cam->setDepth(depth);
        return cam;
    }
    MeshRenderer* Quad(const std::string& name, Vector3 pos, float size, std::shared_ptr<Material> material) {
        auto* go = GameObject::Create(name);
        go->transform()->setPosition(pos);
        go->transform()->setLocalScale({size, size, 1});
        go->AddComponent<MeshFilter>()->setSharedMesh(Mesh::Quad());
        auto* r = go->AddComponent<MeshRenderer>();
        r->setMaterial(std::move(material));
        return r;
    }
    static std::shared_ptr<Material> Unlit(Color c) {
        auto m = std::make_shared<Material>("unlit", "Unlit/Texture");
        m->SetColor("_Color", {c.r, c.g, c.b, c.a});
        return m;
    }
};

TEST_F(SceneRender, CamerasDrawSpritesAndMeshesInDepthOrderIntoTheirViewports) {
    OrthoCamera("back", {0.1f, 0.1f, 0.3f, 1});
    Camera* front = OrthoCamera("front", {0.3f, 0.1f, 0.1f, 1}, 1);
    // In fractions of the screen from the bottom left: pixels 128 to 255 on both axes. So (250,
    // 250) belongs to the front camera, and (5, 5) shows the back camera alone. The higher depth
    // makes this camera draw second; in the other order the back camera's clear would wipe its
    // quarter.
    front->setRect({0.5f, 0.5f, 0.5f, 0.5f});
    // 32 pixels at 32 pixels per unit make the sprite one unit wide, which is 128 pixels on the
    // screen.
    auto sprite = Sprite::Create(Checker(32, 32, kRed, kWhite, kBlue), {0, 0, 32, 32}, {0.5f, 0.5f}, 32);
    auto* spriteGo = GameObject::Create("sprite");
    spriteGo->transform()->setPosition({-0.4f, 0.2f, 0});
    spriteGo->AddComponent<SpriteRenderer>()->setSprite(sprite);
    auto* flipped = GameObject::Create("flipped");
    flipped->transform()->setPosition({0.5f, -0.5f, 0});
    flipped->transform()->setLocalScale({0.6f, 0.6f, 1});
    auto* fr = flipped->AddComponent<SpriteRenderer>();
    fr->setSprite(sprite);
    fr->setFlipY(true);
    fr->setColor({0.5f, 1, 0.5f, 1});
    // A green quad behind the sprite (farther from the camera) and a yellow one in front of it.
    Quad("behind", {-0.2f, 0, 1}, 0.8f, Unlit({0, 0.8f, 0, 1}));
    Quad("before", {-0.6f, 0.6f, -1}, 0.5f, Unlit({1, 0.9f, 0.1f, 1}));
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(pipeline().lastFrame().cameras, 2);
    // The front camera cleared its quarter of the screen and drew the scene again there.
    EXPECT_TRUE(Near(At(*frame, 250, 250), {77, 26, 26, 255}));
    // 0.1 and 0.3 come to 25.5 and 76.5 out of 255 and may round either way, hence Near instead of
    // equality.
    EXPECT_TRUE(Near(At(*frame, 5, 5), {26, 26, 77, 255}));
    EXPECT_TRUE(MatchesGolden(*frame, "scene_cameras"));
}

TEST_F(SceneRender, ACameraCanvasDrawsAfterItsCamerasSceneAndAWorldCanvasInTheScene) {
    auto* camGo = GameObject::Create("cam");
    camGo->transform()->setPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->setClearFlags(CameraClearFlags::SolidColor);
    cam->setBackgroundColor({0.1f, 0.1f, 0.1f, 1});
    Quad("floor", {0, -1, 5}, 6.0f, Unlit({0.2f, 0.4f, 0.2f, 1}));
    // A world-space canvas: a 200 x 100 panel one hundredth of a unit per canvas unit, tilted.
    auto* world = GameObject::CreateUI("world");
    auto* wc = world->AddComponent<Canvas>();
    wc->setRenderMode(RenderMode::WorldSpace);
    world->rectTransform()->setSizeDelta({200, 100});
    world->transform()->setPosition({1.5f, 1.5f, 2});
    world->transform()->setLocalScale({0.01f, 0.01f, 0.01f});
    world->transform()->setRotation(Quaternion::Euler(0, 30, 0));
    Place("panel", world->transform(), 0, 0, 200, 100)->AddComponent<Image>()->setColor({0.9f, 0.6f, 0.1f, 1});
    // A camera canvas: its bar lies over the scene in screen space.
    auto* hud = GameObject::CreateUI("hud");
    auto* hc = hud->AddComponent<Canvas>();
    hc->setRenderMode(RenderMode::ScreenSpaceCamera);
    hc->setWorldCamera(cam);
    hc->setPlaneDistance(5);
    // The bar spans the screen's width and its bottom 24 rows, so (128, 10) must show the bar's
    // colour whatever the scene drew beneath it: 0.2, 0.5 and 1 become 51, 128 and 255.
    auto* bar = Place("bar", hud->transform(), 0, 0, 256, 24)->AddComponent<Image>();
    bar->setColor({0.2f, 0.5f, 1, 1});
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(Near(At(*frame, 128, 10), {51, 128, 255, 255}));
    EXPECT_EQ(pipeline().lastFrame().canvases, 2);
    EXPECT_TRUE(MatchesGolden(*frame, "scene_camera_and_world_canvases"));
}

TEST_F(SceneRender, RenderTextureShownOnARawImage) {
    auto target = RenderTexture::Create(64, 64, 24, "minimap");
    Camera* cam = OrthoCamera("minimap camera", {0.2f, 0.5f, 0.2f, 1});
    cam->setTargetTexture(target);
    // One unit in a view two units high fills the middle half of the target: pixels 16 to 47 of
    // 64, or u from 0.25 to 0.75.
    Quad("block", {0, 0, 0}, 1.0f, Unlit({0.9f, 0.2f, 0.9f, 1}));
    Canvas* canvas = OverlayCanvas();
    auto* raw = Place("raw", canvas->transform(), 28, 28, 200, 200)->AddComponent<RawImage>();
    raw->setTexture(target);
    // Screen x maps to u = 0.25 + 0.75 * (x - 28) / 200. At x = 128 that is 0.625, inside the
    // block; at x = 200 it is about 0.9, on the camera's background.
    raw->setUvRect({0.25f, 0, 0.75f, 1});
    // This single step both fills the target and shows it, so the camera has to run before the
    // canvas is drawn; otherwise the raw image would lack the block.
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // Only the render texture's camera ran: the screen outside the raw image stays black.
    EXPECT_EQ(At(*frame, 5, 5), (Color32{0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(*frame, 128, 128), {230, 51, 230, 255}));
    // uvRect starts a quarter in: the block (the middle half of the target) ends near x = 161.
    EXPECT_TRUE(Near(At(*frame, 200, 128), {51, 128, 51, 255}));
    EXPECT_TRUE(MatchesGolden(*frame, "scene_render_texture"));

    // Reading the render texture back gives its own pixels.
    auto copy = Texture2D::Create(64, 64);
    // The last argument picks the render texture as the source in place of the screen. Pixel (32,
    // 32) is in the block and (2, 2) in the background around it.
    ASSERT_TRUE(pipeline().ReadPixels(*copy, {0, 0, 64, 64}, 0, 0, target.get()));
    EXPECT_TRUE(Near(copy->GetPixel(32, 32), {230, 51, 230, 255}));
    EXPECT_TRUE(Near(copy->GetPixel(2, 2), {51, 128, 51, 255}));
}

TEST_F(SceneRender, CaptureEqualsTheFramebufferAndThePngFile) {
    Canvas* canvas = OverlayCanvas();
    auto* img = Place("img", canvas->transform(), 10, 20, 100, 50)->AddComponent<Image>();
    img->setSprite(WholeSprite(Checker(16, 16, kRed, kWhite, kBlue)));
    TempDir dir;
    // The "shots" directory does not exist yet, so writing the file also depends on it being
    // created.
    std::string path = (dir / "shots/frame.png").string();
    bool written = false;
    // The request is only queued here; the callback runs during the step inside Frame(). It
    // captures locals by reference, so they have to outlive that step.
    pipeline().QueueScreenshot(path, [&](bool ok, const std::string& error) {
        written = ok;
        EXPECT_EQ(error, "");
    });
    auto frame = Frame();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(written);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fromFile = Texture2D::DecodePNG(bytes, "file");
    ASSERT_TRUE(fromFile);
    // PNG is lossless, so the file and the captured frame have to match exactly, with no
    // tolerance.
    EXPECT_EQ(fromFile->GetPixels32(), frame->GetPixels32());
    // A block read into an offset of a bigger texture lands where it was asked to.
    auto block = Texture2D::Create(64, 64);
    // A fill that differs from the frame's pixels, so a texel that ReadPixels leaves alone can be
    // told from one it wrote.
    block->Clear({1, 2, 3, 4});
    // Source x 10 to 49 and y 20 to 49 go to x 8 to 47 and y 4 to 33. The checks take the first
    // and last pixel of the block, then (7, 4), one column to its left, which must keep the fill.
    ASSERT_TRUE(pipeline().ReadPixels(*block, {10, 20, 40, 30}, 8, 4));
    EXPECT_EQ(block->GetPixel(8, 4), frame->GetPixel(10, 20));
    EXPECT_EQ(block->GetPixel(47, 33), frame->GetPixel(49, 49));
    EXPECT_EQ(block->GetPixel(7, 4), (Color32{1, 2, 3, 4}));
    // Entirely outside: refused, nothing written.
    EXPECT_FALSE(pipeline().ReadPixels(*block, {300, 300, 10, 10}, 0, 0));
}

TEST_F(SceneRender, ScreenshotToAnUnwritablePathReportsTheError) {
    TempDir dir;
    // A regular file stands where the path below needs a directory, so the write fails whatever
    // permissions the user running the test has.
    WriteFile(dir / "file", "x");
    // ok starts as true, so only the callback can turn it false, and called tells a reported
    // failure from a callback that never ran.
    bool called = false, ok = true;
    pipeline().QueueScreenshot((dir / "file/inside.png").string(), [&](bool success, const std::string& error) {
        called = true;
        ok = success;
        EXPECT_NE(error, "");
    });
    Frame();
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log().contains("not written"));
}

TEST_F(SceneRender, StaticBatchingMergesMeshesWithOneMaterialIntoOneDraw) {
    OrthoCamera("cam", {0, 0, 0, 1});
    auto red = Unlit({0.9f, 0.1f, 0.1f, 1});
    auto blue = Unlit({0.1f, 0.1f, 0.9f, 1});
    auto* root = GameObject::Create("level");
    // Two rows of six tiles, 0.3 apart and 0.25 wide, so none overlap and merging cannot change
    // the picture through draw order. Tiles 3, 7 and 11 are blue and the other nine red.
    for (int i = 0; i < 12; ++i) {
        auto* r = Quad("tile" + std::to_string(i), {-0.8f + 0.3f * float(i % 6), i < 6 ? 0.4f : -0.4f, 0}, 0.25f,
                       i % 4 == 3 ? blue : red);
        r->transform()->SetParent(root->transform());
    }
    auto before = Frame();
    ASSERT_TRUE(before);
    int unbatched = pipeline().lastFrame().drawCalls;
    EXPECT_EQ(unbatched, 12);
    // One merged mesh for each of the two materials. The next frame must then need two draw calls
    // in place of twelve and still match the earlier picture pixel for pixel.
    EXPECT_EQ(StaticBatchingUtility::Combine(root), 2);
    auto after = Frame();
    EXPECT_EQ(pipeline().lastFrame().drawCalls, 2);
    EXPECT_EQ(after->GetPixels32(), before->GetPixels32());
    // Batching twice does not batch the members again.
    EXPECT_EQ(StaticBatchingUtility::Combine(root), 0);
}

TEST_F(SceneRender, UiBatchingJoinsGraphicsThatShareATexture) {
    Canvas* canvas = OverlayCanvas();
    auto sprite = WholeSprite(Checker(16, 16, kRed, kWhite, kBlue));
    for (int i = 0; i < 10; ++i)
        Place("i", canvas->transform(), 10.0f + 20 * i, 10, 16, 16)->AddComponent<Image>()->setSprite(sprite);
    // This image has no sprite, so it cannot join the ten before it. The one after it uses their
    // texture again but is separated from them by this one, and batching keeps the drawing order:
    // 10 + 1 + 1 images give three draws, against twelve with batching off.
    Place("plain", canvas->transform(), 0, 100, 50, 50)->AddComponent<Image>();
    Place("again", canvas->transform(), 0, 200, 16, 16)->AddComponent<Image>()->setSprite(sprite);
    auto batched = Frame();
    EXPECT_EQ(pipeline().lastFrame().drawCalls, 3);
    pipeline().setBatching(false);
    auto unbatched = Frame();
    EXPECT_EQ(pipeline().lastFrame().drawCalls, 12);
    EXPECT_EQ(batched->GetPixels32(), unbatched->GetPixels32());
}

TEST_F(SceneRender, AMaterialWithAnUnknownOrBrokenShaderFallsBackToTheDefault) {
    Canvas* canvas = OverlayCanvas();
    auto* img = Place("img", canvas->transform(), 0, 0, 50, 50)->AddComponent<Image>();
    img->setMaterial(std::make_shared<Material>("odd", "No/Such/Shader"));
    img->setColor({0, 0, 1, 1});
    // One source serves both stages, with VERTEX or FRAGMENT defined for the stage being built, so
    // the bad text is met only in the fragment stage. The failure is reported in the log, while
    // the image is still drawn.
    ShaderLibrary::RegisterSource("Test/Broken", "#ifdef FRAGMENT\nthis is not glsl\n#endif\n");
    auto* broken = Place("broken", canvas->transform(), 100, 0, 50, 50)->AddComponent<Image>();
    broken->setMaterial(std::make_shared<Material>("broken", "Test/Broken"));
    broken->setColor({0, 1, 0, 1});
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // The fallback must keep the image's own colour. Channels of 0 and 1 become exactly 0 and 255,
    // so equality is used here.
    EXPECT_EQ(At(*frame, 25, 25), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(*frame, 125, 25), (Color32{0, 255, 0, 255}));
    EXPECT_TRUE(log().contains("shader 'Test/Broken' does not compile"));
}

TEST_F(SceneRender, MaterialTexturesComeFromLoadedPackagesAndMissingOnesDrawWhite) {
    auto stone = Texture2D::Create(4, 4);
    stone->Clear({30, 90, 200, 255});
    TempDir dir;
    // The file name is the folder of the asset path used below, ResourcesDynamic/ArtRes/Tex, in
    // lower case with underscores for slashes; the entry inside carries just "stone.png".
    std::string file = (dir / "resourcesdynamic_artres_tex.unity3d").string();
    auto png = stone->EncodeToPNG();  // one buffer: begin and end must come from the same one
    auto bytes = BuildPackage({{"stone.png", "Texture2D", std::string(png.begin(), png.end())}});
    WriteFile(file, std::string(bytes.begin(), bytes.end()));
    RegisterDefaultAssetLoaders();
    ASSERT_TRUE(AssetBundleService::Current().LoadFromFile(file));
    OrthoCamera("cam", {0, 0, 0, 1});
    auto textured = std::make_shared<Material>("stone", "Unlit/Texture");
    textured->SetTexture("_MainTex", "ResourcesDynamic/ArtRes/Tex/stone.png");
    Quad("left", {-0.5f, 0, 0}, 0.8f, textured);
    auto missing = std::make_shared<Material>("missing", "Unlit/Texture");
    missing->SetTexture("_MainTex", "ResourcesDynamic/ArtRes/Tex/none.png");
    Quad("right", {0.5f, 0, 0}, 0.8f, missing);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(Near(At(*frame, 64, 128), {30, 90, 200, 255}));
    EXPECT_TRUE(Near(At(*frame, 192, 128), {255, 255, 255, 255}));
    // Draws the missing texture a second time: a warning on each draw would bring the count below
    // to two.
    Frame();
    size_t warnings = 0;
    for (const auto& e : log().entries())
        if (e.message.find("material texture 'ResourcesDynamic/ArtRes/Tex/none.png' is not loaded") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);  // once, not every frame
}

TEST_F(SceneRender, MaterialPropertiesReachTheShaderAndDoNotLeakIntoTheNextDraw) {
    ShaderLibrary::RegisterSource("Test/Flat", R"(
#ifdef VERTEX
in vec3 a_position;
uniform mat4 bv_MatrixMVP;
void main() { gl_Position = bv_MatrixMVP * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
uniform vec4 _Tint; uniform float _Level;
out vec4 fragColor;
void main() { fragColor = vec4(_Tint.rgb * _Level, 1.0); }
#endif
)");
    Canvas* canvas = OverlayCanvas();
    // "set" and "unset" share one shader, and "set" is drawn first. OpenGL ES keeps uniform values
    // in the program between draws, so properties that a material lacks have to be reset to zero.
    // Otherwise the second image would come out orange like the first instead of black.
    auto set = std::make_shared<Material>("set", "Test/Flat");
    set->SetColor("_Tint", {1, 0.5f, 0, 1});
    set->SetFloat("_Level", 1.0f);
    Place("a", canvas->transform(), 0, 0, 50, 50)->AddComponent<Image>()->setMaterial(set);
    Place("b", canvas->transform(), 100, 0, 50, 50)->AddComponent<Image>()->setMaterial(
        std::make_shared<Material>("unset", "Test/Flat"));
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(At(*frame, 25, 25), (Color32{255, 128, 0, 255}));
    EXPECT_EQ(At(*frame, 125, 25), (Color32{0, 0, 0, 255}));
}

}  // namespace
}  // namespace bv::test

namespace bv::test {
namespace {

TEST_F(SceneRender, AMaterialsTextureOffsetAndTilingMoveTheTexture) {
    // Two texels: red on the left, blue on the right; each draws on half of a 100-pixel image.
    auto stripes = Texture2D::Create(2, 1);
    stripes->SetPixel(0, 0, kRed);
    stripes->SetPixel(1, 0, kBlue);
    stripes->Apply();
    Canvas* canvas = OverlayCanvas();
    // Stacks the images 60 pixels apart and 50 high, so rows 25, 85 and 145 run through their
    // middles. A null material leaves the image with the default one.
    auto place = [&](const char* name, float y, std::shared_ptr<Material> m) {
        auto* image = Place(name, canvas->transform(), 0, y, 100, 50)->AddComponent<RawImage>();
        image->setTexture(stripes);
        image->setMaterial(std::move(m));
    };
    place("plain", 0, nullptr);
    auto shifted = std::make_shared<Material>("shifted", "UI/Default");
    // The offset is added to u: pixel x samples x / 100 + 0.5, so x = 30 reads 0.8, in the blue
    // texel. From x = 50 on u passes 1, where a texture clamps by default.
    shifted->setMainTextureOffset({0.5f, 0});
    place("shifted", 60, shifted);
    auto tiled = std::make_shared<Material>("tiled", "UI/Default");
    // The scale multiplies u: pixel x samples x / 200. Pixels 10 and 40 read about 0.05 and 0.2,
    // left of the red texel's centre at 0.25, so they stay red.
    tiled->setMainTextureScale({0.5f, 1});
    place("tiled", 120, tiled);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // Texels are filtered: pixels a little off a texel's centre take a trace of the other one.
    EXPECT_TRUE(Near(At(*frame, 20, 25), kRed, 4));
    EXPECT_TRUE(Near(At(*frame, 80, 25), kBlue, 4));
    EXPECT_TRUE(Near(At(*frame, 30, 85), kBlue, 4));   // half a texture to the left
    EXPECT_TRUE(Near(At(*frame, 10, 145), kRed, 4));   // half the texture over the whole width:
    EXPECT_TRUE(Near(At(*frame, 40, 145), kRed, 4));   // red up to the middle of the image
    // u is about 0.48 here, close to midway between the texel centres at 0.25 and 0.75, so
    // filtering mixes red and blue almost evenly. The exact middle would be (130, 50, 130); the
    // wide tolerance covers the rest.
    EXPECT_TRUE(Near(At(*frame, 95, 145), {130, 50, 130, 255}, 20));
}

TEST_F(SceneRender, AnOffsetTextureWrapsClampsOrMirrorsByItsWrapMode) {
    // Four texels red, green, blue, white, shifted half a texture left: the image's right
    // quarter samples u = 1.25..1.5, which each mode reads differently.
    const Color32 kGreen{40, 200, 60};
    // Makes a separate texture for each mode, since the wrap mode belongs to the texture and not
    // to the material, which all three images share.
    auto make = [&](TextureWrapMode mode) {
        auto t = Texture2D::Create(4, 1);
        const Color32 texels[] = {kRed, kGreen, kBlue, kWhite};
        for (int x = 0; x < 4; ++x) t->SetPixel(x, 0, texels[x]);
        t->Apply();
        t->setWrapMode(mode);
        return t;
    };
    struct Case {
        TextureWrapMode mode;
        Color32 right;  // at u = 1.375
    };
    const Case cases[] = {
        {TextureWrapMode::Clamp, kWhite},   // the edge texel
        {TextureWrapMode::Repeat, kGreen},  // u 0.375
        {TextureWrapMode::Mirror, kBlue},   // u 0.625
    };
    Canvas* canvas = OverlayCanvas();
    auto shifted = std::make_shared<Material>("shifted", "UI/Default");
    // Pixel x of the 200-pixel image samples x / 200 + 0.5. The probes at x = 25 and x = 175 read
    // about 0.625 and 1.375, which fall on texel centres once wrapped, so filtering hardly mixes
    // in a neighbour. Mirror turns 1.375 into 2 - 1.375 = 0.625, the blue texel.
    shifted->setMainTextureOffset({0.5f, 0});
    // Keeps the textures at hand so that their modes can be changed after the first frame has
    // drawn them.
    std::vector<std::shared_ptr<Texture2D>> textures;
    for (size_t i = 0; i < std::size(cases); ++i) {
        textures.push_back(make(cases[i].mode));
        auto* image = Place("wrap" + std::to_string(i), canvas->transform(), 0, float(i) * 60, 200, 50)->AddComponent<RawImage>();
        image->setTexture(textures.back());
        image->setMaterial(shifted);
    }
    auto frame = Frame();
    ASSERT_TRUE(frame);
    for (size_t i = 0; i < std::size(cases); ++i) {
        int y = int(i) * 60 + 25;
        EXPECT_TRUE(Near(At(*frame, 25, y), kBlue, 8)) << ToString(cases[i].mode);  // u 0.625, inside
        EXPECT_TRUE(Near(At(*frame, 175, y), cases[i].right, 8)) << ToString(cases[i].mode);
    }
    // A mode changed on a texture already on the device takes effect on the next frame; the
    // axes are apart (this texture is one texel high, so V reads the same either way).
    textures[0]->setWrapModeU(TextureWrapMode::Repeat);
    // Setting V must leave U as it was: this texture stays on Repeat across and still reads green
    // at row 85. The first one, at row 25, goes from the white of Clamp to the green of Repeat.
    textures[1]->setWrapModeV(TextureWrapMode::Clamp);
    EXPECT_EQ(textures[1]->wrapModeU(), TextureWrapMode::Repeat);
    auto after = Frame();
    ASSERT_TRUE(after);
    EXPECT_TRUE(Near(At(*after, 175, 25), kGreen, 8));
    EXPECT_TRUE(Near(At(*after, 175, 85), kGreen, 8));
}

TEST(TextureWrapMode, TexturesClampUntilToldAndNamesRoundTrip) {
    EXPECT_EQ(Texture2D::Create(2, 2)->wrapMode(), TextureWrapMode::Clamp);
    EXPECT_EQ(RenderTexture::Create(2, 2, 0)->wrapModeV(), TextureWrapMode::Clamp);
    for (auto mode : {TextureWrapMode::Repeat, TextureWrapMode::Clamp, TextureWrapMode::Mirror})
        EXPECT_EQ(ParseTextureWrapMode(ToString(mode)), mode);
    // Names are matched exactly: a lower-case first letter or a trailing blank is enough to be
    // refused.
    for (const char* bad : {"", "repeat", "Wrap", "Clamp "}) EXPECT_FALSE(ParseTextureWrapMode(bad)) << bad;
}

TEST_F(SceneRender, UniformArraysTakeTheMaterialsElementsAndZerosForTheRest) {
    ShaderLibrary::RegisterSource("Test/Arrays", R"(
#ifdef VERTEX
in vec3 a_position;
uniform mat4 bv_MatrixMVP;
void main() { gl_Position = bv_MatrixMVP * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
uniform float _Radius[3]; uniform vec4 _Centers[2];
out vec4 fragColor;
void main() { fragColor = vec4(_Radius[0], _Radius[2], _Centers[1].y, 1.0); }
#endif
)");
    Canvas* canvas = OverlayCanvas();
    auto holes = std::make_shared<Material>("holes", "Test/Arrays");
    // The fourth value is dropped. The shader reads elements 0 and 2, so red is 1 and green is
    // 0.5, expected as 128; blue comes from the y of the second centre, which is 1.
    holes->SetFloatArray("_Radius", {1, 0.2f, 0.5f, 0.9f});  // one more than the shader has
    holes->SetVectorArray("_Centers", {{0, 0, 0, 0}, {0, 1, 0, 0}});
    Place("a", canvas->transform(), 0, 0, 50, 50)->AddComponent<Image>()->setMaterial(holes);
    auto shorter = std::make_shared<Material>("shorter", "Test/Arrays");
    // Sets just the first element and no centres. The draw before left 0.5 in _Radius[2] and 1 in
    // _Centers[1].y, so green and blue are zero only if the unset elements are cleared.
    shorter->SetFloatArray("_Radius", {1});
    Place("b", canvas->transform(), 100, 0, 50, 50)->AddComponent<Image>()->setMaterial(shorter);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(Near(At(*frame, 25, 25), {255, 128, 255, 255}));
    EXPECT_TRUE(Near(At(*frame, 125, 25), {255, 0, 0, 255}));  // nothing left over from the draw before
}

}  // namespace
}  // namespace bv::test

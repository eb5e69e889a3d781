/*
 * Checks what an Image stores and derives (fill, native size, dirty marks) and how images are
 * counted and listed. Tests build images under the fixture's canvas from sprites cut out of one
 * shared texture, so a sprite change need not be a texture change. Two views of the living images
 * are compared: Image::liveImageCount() counts the objects themselves, while
 * UiElements::AllImages() lists those in the engine's scenes. After each test the count must be
 * back at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiElements.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

class ImageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Canvas = MakeCanvas();
        m_Texture = Texture2D::Create(256, 256);
    }
    // The base tear-down has to come first, because it destroys the images; counting before it
    // would still find them. The m_Canvas pointer must not be used after that call.
    void TearDown() override {
        EngineTest::TearDown();
        // The engine took every scene, and with them every image, down.
        EXPECT_EQ(Image::liveImageCount(), 0u);
    }
    Image* makeImage(const char* name, Transform* parent = nullptr) {
        RectTransform* rt = MakeRect(name, parent ? parent : m_Canvas->transform(), {10, 10});
        return rt->gameObject()->AddComponent<Image>();
    }
    // The default of 100 pixels per unit matches the usual canvas reference in these tests, so
    // such sprites have a native size equal to their pixels.
    std::shared_ptr<Sprite> sprite(Rect rect, float ppu = 100) {
        return Sprite::Create(m_Texture, rect, {0.5f, 0.5f}, ppu);
    }
    Canvas* m_Canvas = nullptr;
    std::shared_ptr<Texture2D> m_Texture;
};

TEST_F(ImageTest, FillAmountIsClamped) {
    Image* image = makeImage("Bar");
    struct Case {
        float in, out;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {0, 0}, {1, 1}, {INFINITY, 1}, {-INFINITY, 0}};
    for (auto c : cases) {
        image->setFillAmount(c.in);
        EXPECT_FLOAT_EQ(image->fillAmount(), c.out) << "input " << c.in;
    }
    // The table ends with 0, so a distinct value is set first; otherwise a NAN turned into 0 would
    // go unnoticed. Comparisons with NAN are false, so a plain clamp would let it through, yet the
    // setter has to keep 0.4.
    image->setFillAmount(0.4f);
    image->setFillAmount(NAN);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.4f);
}

TEST_F(ImageTest, FillOriginMustSuitTheMethod) {
    Image* image = makeImage("Radial");
    // Origin 3 is accepted under the fill method a new image starts with.
    image->setFillOrigin(3);
    EXPECT_EQ(image->fillOrigin(), 3);
    // Horizontal has only the origins 0 and 1, so changing the method drops the stored 3 to 0.
    // Setting 2 afterwards is refused with an error and leaves the value alone, while 1 is taken.
    image->setFillMethod(Image::FillMethod::Horizontal);
    EXPECT_EQ(image->fillOrigin(), 0);
    image->setFillOrigin(2);
    EXPECT_EQ(image->fillOrigin(), 0);
    EXPECT_TRUE(log().contains(LogType::Error, "fill origin 2"));
    image->setFillOrigin(1);
    EXPECT_EQ(image->fillOrigin(), 1);
}

TEST_F(ImageTest, SetNativeSizeUsesSpritePixelsAndCanvasReference) {
    struct Case {
        const char* name;
        float spritePpu;
        float canvasPpu;
        Vector2 expected;
    } cases[] = {
        {"same units", 100, 100, {200, 100}},
        {"dense sprite", 200, 100, {100, 50}},
        {"canvas reference 50", 100, 50, {100, 50}},
        {"canvas reference 200", 100, 200, {400, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Canvas->setReferencePixelsPerUnit(c.canvasPpu);
        Image* image = makeImage("Native");
        RectTransform* rt = image->rectTransform();
        // Starts with stretched anchors, under which the size would depend on the parent.
        // SetNativeSize has to bring the anchors together for the size to be absolute.
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({1, 1});
        image->setSprite(sprite({0, 0, 200, 100}, c.spritePpu));
        image->SetNativeSize();
        EXPECT_EQ(rt->anchorMax(), rt->anchorMin());
        ExpectNear(rt->rect().size(), c.expected);
        ExpectNear({image->preferredWidth(), image->preferredHeight()}, c.expected);
        Object::DestroyImmediate(image->gameObject());
    }

    // No sprite: the rectangle is left alone.
    Image* empty = makeImage("Empty");
    empty->SetNativeSize();
    ExpectNear(empty->rectTransform()->rect().size(), {10, 10});
}

TEST_F(ImageTest, SpriteChangesMarkWhatTheyAffect) {
    Image* image = makeImage("Icon");
    auto a = sprite({0, 0, 64, 64});
    // Differs from a only in its place in the texture, which isolates the vertex mark from the
    // layout and material marks.
    auto sameSize = sprite({64, 0, 64, 64});
    auto bigger = sprite({0, 64, 128, 64});
    image->setSprite(a);
    engine().step();

    // Baselines are read after the step, and the checks below compare mark counts, which rise with
    // marks and do not fall when a rebuild clears them.
    uint32_t vertices = image->verticesDirtyCount(), layout = image->layoutDirtyCount(),
             material = image->materialDirtyCount();
    image->setSprite(a);
    EXPECT_EQ(image->verticesDirtyCount(), vertices);

    image->setSprite(sameSize);
    EXPECT_EQ(image->verticesDirtyCount(), vertices + 1);
    EXPECT_EQ(image->layoutDirtyCount(), layout);      // same size
    EXPECT_EQ(image->materialDirtyCount(), material);  // same texture

    image->setSprite(bigger);
    EXPECT_EQ(image->layoutDirtyCount(), layout + 1);

    auto otherTexture = Sprite::Create(Texture2D::Create(128, 64), {0, 0, 128, 64}, {0.5f, 0.5f});
    image->setOverrideSprite(otherTexture);
    EXPECT_EQ(image->overrideSprite(), otherTexture);
    EXPECT_EQ(image->mainTexture(), otherTexture->texture());
    // Only one more than the baseline: going to the bigger sprite kept the texture, so the
    // override is the first change to touch the material.
    EXPECT_EQ(image->materialDirtyCount(), material + 1);
    // Without an override, overrideSprite() falls back to the normal sprite, and the main texture
    // follows it.
    image->setOverrideSprite(nullptr);
    EXPECT_EQ(image->overrideSprite(), bigger);
    EXPECT_EQ(image->mainTexture(), m_Texture);
}

TEST_F(ImageTest, RawImageNativeSizeFollowsUvRect) {
    RectTransform* rt = MakeRect("Raw", m_Canvas->transform(), {1, 1});
    auto* raw = rt->gameObject()->AddComponent<RawImage>();
    raw->SetNativeSize();
    ExpectNear(rt->rect().size(), {1, 1});
    raw->setTexture(Texture2D::Create(300, 200));
    // Width and height of the UV rectangle scale the texture size: 300 * 0.5 = 150 and 200 * 0.25
    // = 50. Its x offset of 0.5 has no influence. Before a texture was set, the call left the size
    // at 1 by 1.
    raw->setUvRect({0.5f, 0, 0.5f, 0.25f});
    raw->SetNativeSize();
    ExpectNear(rt->rect().size(), {150, 50});
}

TEST_F(ImageTest, AllImagesCoversLoadedScenesActiveOrNot) {
    Image* active = makeImage("Active");
    Image* inactiveChild = makeImage("InactiveChild");
    inactiveChild->gameObject()->SetActive(false);
    GameObject* hiddenRoot = GameObject::CreateUI("HiddenRoot");
    hiddenRoot->SetActive(false);
    // This image is active itself but sits under an inactive root, unlike InactiveChild, whose own
    // object is switched off.
    Image* underHidden = makeImage("UnderHidden", hiddenRoot->transform());

    GameObject* kept = GameObject::CreateUI("Kept");
    Image* persistent = kept->AddComponent<Image>();
    engine().scenes().DontDestroyOnLoad(kept);

    Scene& extra = engine().scenes().CreateScene("Extra");
    GameObject* extraRoot = GameObject::CreateUI("ExtraRoot");
    engine().scenes().MoveGameObjectToScene(extraRoot, extra);
    Image* inExtra = extraRoot->AddComponent<Image>();

    auto found = UiElements::AllImages();
    for (Image* expected : {active, inactiveChild, underHidden, persistent, inExtra})
        EXPECT_NE(std::find(found.begin(), found.end(), expected), found.end()) << expected->gameObject()->name();
    // The loop proves that the five are present; the exact size proves that nothing is listed
    // twice or in addition.
    EXPECT_EQ(found.size(), 5u);

    // Marking reaches the inactive ones too; they rebuild once shown.
    engine().step();
    EXPECT_EQ(UiElements::SetAllImagesVerticesDirty(), 5u);
    EXPECT_TRUE(underHidden->isVerticesDirty());

    // Destroyed images (at once, deferred, or with their scene) are forgotten.
    Object::DestroyImmediate(active->gameObject());
    // Only the component is destroyed, and only at the end of the frame, so the list goes from 5
    // to 3 now and to 2 after the step. After UnloadScene the extra reference and inExtra must not
    // be used.
    Object::Destroy(persistent);
    engine().scenes().UnloadScene(extra);
    EXPECT_EQ(UiElements::AllImages().size(), 3u);  // the deferred one is still there this frame
    engine().step();
    // Fetched again because the old list still holds pointers to destroyed images. The count below
    // only compares the address of persistent and does not dereference it.
    found = UiElements::AllImages();
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(std::count(found.begin(), found.end(), persistent), 0);
}

TEST_F(ImageTest, ImagesOutsideEveryEngineAreNotListed) {
    size_t before = Image::liveImageCount();
    {
        Image detached;  // made by a loader, never attached to a scene object
        EXPECT_EQ(Image::liveImageCount(), before + 1);
        EXPECT_TRUE(UiElements::AllImages().empty());
    }
    EXPECT_EQ(Image::liveImageCount(), before);
}

}  // namespace
}  // namespace bv::test

/*
 * Follows a graphic's dirty marks from the setter that raises them, through the queue in
 * CanvasUpdateRegistry, to the rebuild that clears them, and then checks raycasts and nested
 * canvas groups. Setters only mark and queue; engine().step() or Canvas::ForceUpdateCanvases()
 * does the rebuilding. The rebuild tests therefore step once after creating their images, to use
 * up the marks that enabling leaves, before they change anything.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

class GraphicTest : public EngineTest {
protected:
    // The base set-up runs first so that the engine exists before the canvas is made in it.
    void SetUp() override {
        EngineTest::SetUp();
        m_Canvas = MakeCanvas();
    }
    // A null parent means the fixture's canvas. The raycast test relies on the 100 by 100 size for
    // its pixel positions.
    Image* makeImage(const char* name, Transform* parent = nullptr) {
        RectTransform* rt = MakeRect(name, parent ? parent : m_Canvas->transform(), {100, 100});
        return rt->gameObject()->AddComponent<Image>();
    }
    CanvasUpdateRegistry& registry() { return *CanvasUpdateRegistry::instance(); }
    Canvas* m_Canvas = nullptr;
};

TEST_F(GraphicTest, MarksCollectDuringTheFrameAndClearWithOneRebuild) {
    Image* image = makeImage("Icon");
    engine().step();  // the rebuild that enabling asked for
    ASSERT_FALSE(image->isVerticesDirty());
    // Taken after the first step, so the later comparison counts only the rebuild caused by the
    // setters below.
    uint32_t rebuilds = image->rebuildCount();

    image->setColor(Color::red());
    image->setColor(Color::green());
    image->setFillAmount(0.5f);
    // Three changes leave one queue entry and, after the step, one rebuild. Colour and fill alter
    // the vertices but not the size, so the layout stays unmarked.
    EXPECT_TRUE(image->isVerticesDirty());
    EXPECT_FALSE(image->isLayoutDirty());
    EXPECT_EQ(registry().pendingGraphicRebuilds(), 1u);

    engine().step();
    EXPECT_FALSE(image->isVerticesDirty());
    EXPECT_EQ(image->rebuildCount(), rebuilds + 1);
    EXPECT_EQ(registry().pendingGraphicRebuilds(), 0u);

    // Setting what is already there marks nothing.
    uint32_t marks = image->verticesDirtyCount();
    image->setColor(Color::green());
    image->setFillAmount(0.5f);
    image->setMaterial(nullptr);
    EXPECT_EQ(image->verticesDirtyCount(), marks);
    EXPECT_EQ(image->materialDirtyCount(), 1u);  // only the one from enabling

    auto material = std::make_shared<Texture2D>(1, 1);  // any asset stands in for a material
    image->setMaterial(material);
    EXPECT_TRUE(image->isMaterialDirty());
    // Runs the pending rebuild at once, without advancing a frame.
    Canvas::ForceUpdateCanvases();
    EXPECT_FALSE(image->isMaterialDirty());
}

TEST_F(GraphicTest, InactiveGraphicsKeepTheirMarksUntilEnabled) {
    Image* image = makeImage("Hidden");
    engine().step();
    uint32_t rebuilds = image->rebuildCount();

    image->gameObject()->SetActive(false);
    // The mark is made while the object is inactive. The step must neither rebuild it nor lose the
    // mark, or the image would show stale vertices once it is activated.
    image->SetVerticesDirty();
    engine().step();
    EXPECT_TRUE(image->isVerticesDirty());
    EXPECT_EQ(image->rebuildCount(), rebuilds);

    // Queued, then deactivated before the end of the frame: still not rebuilt.
    image->gameObject()->SetActive(true);
    image->gameObject()->SetActive(false);
    engine().step();
    EXPECT_TRUE(image->isVerticesDirty());

    // The marks gathered while hidden are paid for with one rebuild, hence rebuilds + 1 over the
    // whole test.
    image->gameObject()->SetActive(true);
    engine().step();
    EXPECT_FALSE(image->isVerticesDirty());
    EXPECT_EQ(image->rebuildCount(), rebuilds + 1);
}

TEST_F(GraphicTest, DestroyedGraphicsLeaveTheQueueQuietly) {
    Image* a = makeImage("A");
    Image* b = makeImage("B");
    engine().step();
    a->SetAllDirty();
    b->SetAllDirty();
    // Destroyed while still queued. Image b waits in the same queue and shows that the rest is
    // still processed, and both pending counts are checked because SetAllDirty marks layout as
    // well as graphics.
    Object::DestroyImmediate(a->gameObject());
    engine().step();
    EXPECT_FALSE(b->isVerticesDirty());
    EXPECT_EQ(registry().pendingGraphicRebuilds(), 0u);
    EXPECT_EQ(registry().pendingLayoutRebuilds(), 0u);
}

TEST_F(GraphicTest, RaycastHonoursTargetFlagAndCanvasGroups) {
    Image* image = makeImage("Button");
    image->rectTransform()->setAnchoredPosition({100, 0});  // centre at screen (640, 960)
    EXPECT_TRUE(image->Raycast({640, 960}, nullptr));
    // The image covers x from 590 to 690 and y from 910 to 1010, so this is exactly its corner;
    // 540 in the next check is 50 pixels outside.
    EXPECT_TRUE(image->Raycast({690, 1010}, nullptr));  // the edge counts
    EXPECT_FALSE(image->Raycast({540, 960}, nullptr));

    image->setRaycastTarget(false);
    EXPECT_FALSE(image->Raycast({640, 960}, nullptr));
    image->setRaycastTarget(true);

    auto* group = m_Canvas->gameObject()->AddComponent<CanvasGroup>();
    group->setBlocksRaycasts(false);
    EXPECT_FALSE(image->Raycast({640, 960}, nullptr));
    // A disabled group no longer counts, although its flag still says that rays are not blocked.
    group->setEnabled(false);
    EXPECT_TRUE(image->Raycast({640, 960}, nullptr));
}

TEST_F(GraphicTest, CanvasGroupsCombineUpToAnIgnoringGroup) {
    RectTransform* outer = MakeRect("Outer", m_Canvas->transform(), {10, 10});
    RectTransform* middle = MakeRect("Middle", outer, {10, 10});
    RectTransform* leaf = MakeRect("Leaf", middle, {10, 10});
    auto* outerGroup = outer->gameObject()->AddComponent<CanvasGroup>();
    auto* middleGroup = middle->gameObject()->AddComponent<CanvasGroup>();
    outerGroup->setAlpha(0.5f);
    middleGroup->setAlpha(0.5f);
    outerGroup->setInteractable(false);

    // Alphas multiply on the way up from the leaf: 0.5 * 0.5 = 0.25. For interaction, one group
    // that refuses is enough.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->gameObject()), 0.25f);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(leaf->gameObject()));
    auto* slider = leaf->gameObject()->AddComponent<Slider>();
    EXPECT_FALSE(slider->IsInteractable());

    // The ignoring group still applies itself but ends the walk, so its own 0.5 remains while the
    // outer alpha and the outer refusal drop out.
    middleGroup->setIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->gameObject()), 0.5f);
    EXPECT_TRUE(slider->IsInteractable());
    // The slider's own flag is needed too: groups that allow interaction cannot override it.
    slider->setInteractable(false);
    EXPECT_FALSE(slider->IsInteractable());

    // Alpha is clamped to 0..1 when set, so 3 reads back as 1 and -1 as 0.
    outerGroup->setAlpha(3);
    EXPECT_FLOAT_EQ(outerGroup->alpha(), 1.0f);
    outerGroup->setAlpha(-1);
    EXPECT_FLOAT_EQ(outerGroup->alpha(), 0.0f);
}

}  // namespace
}  // namespace bv::test

// Layout groups, elements and fitters against positions worked out by hand. Rectangles are
// checked in the parent's space: left edge from the parent's left, top edge down from its top.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponentTypes.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

// left, top (down from the parent's top), width, height of a child in its parent.
struct Box {
    // Measured with top going down, so the expected values read like a drawing of the layout,
    // while the engine's own rects have y going up.
    float left, top, width, height;
};

// A rect is given relative to its own pivot, and localPosition places that pivot relative to the
// parent's. Adding the two gives the child's edges in the parent's space. For a 40 x 20 child
// centred in a 200 x 100 parent, with centred pivots, left is 0 - 20 + 100 = 80 and top is 50 - (0
// - 10 + 20) = 40. The parent must be a RectTransform, as the cast is not checked.
Box BoxOf(RectTransform* rt) {
    auto* parent = static_cast<RectTransform*>(rt->parent());
    Rect p = parent->rect();
    Rect r = rt->rect();
    Vector3 pos = rt->localPosition();
    float left = pos.x + r.x - p.x;
    float top = (p.y + p.height) - (pos.y + r.y + r.height);
    return {left, top, r.width, r.height};
}

// Compares with a small tolerance, since the edges are sums of floats. The trace adds the object's
// name, so a failure shows which child is off.
void ExpectBox(RectTransform* rt, Box want) {
    Box got = BoxOf(rt);
    SCOPED_TRACE(rt->gameObject()->name());
    EXPECT_NEAR(got.left, want.left, 1e-3f);
    EXPECT_NEAR(got.top, want.top, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

class LayoutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Canvas = MakeCanvas();
    }
    // A test's root layout object, placed directly under the canvas with a fixed size that a group
    // then shares out among its children.
    RectTransform* Group(const char* name, Vector2 size) { return MakeRect(name, m_Canvas->transform(), size); }
    // A child whose wishes come from a LayoutElement. The value -1 leaves a size unset, so that
    // element has no say in it. The 10 x 10 start size is a filler that a controlling group
    // overwrites, and a box that still shows it points to a layout that did not run.
    RectTransform* Child(RectTransform* parent, const char* name, float minW, float prefW, float flexW,
                         float minH = -1, float prefH = -1, float flexH = -1) {
        RectTransform* rt = MakeRect(name, parent, {10, 10});
        auto* le = rt->gameObject()->AddComponent<LayoutElement>();
        le->setMinWidth(minW);
        le->setPreferredWidth(prefW);
        le->setFlexibleWidth(flexW);
        le->setMinHeight(minH);
        le->setPreferredHeight(prefH);
        le->setFlexibleHeight(flexH);
        return rt;
    }
    // Layout is worked out during an engine step and not inside the setters, so positions and
    // sizes are read after a frame.
    void Frame() { engine().step(); }
    Canvas* m_Canvas = nullptr;
};

// With padding and spacing taken off, width 95 leaves 75 for the children. That is halfway from
// min 50 to preferred 100, so each child goes halfway too: 20 to 40 gives 30, and 30 to 60 gives
// 45. At 180 the 60 left over is split 1:2, giving 40 + 20 = 60 and 60 + 40 = 100. At 40 the
// children keep their min and run past the group's edge.
TEST_F(LayoutTest, HorizontalGroupSharesWidthByMinPreferredAndFlexible) {
    struct Case {
        const char* name;
        float width;
        Box a, b;
    } cases[] = {
        // min 20+30 = 50, preferred 40+60 = 100, spacing 10, padding 5 + 5.
        {"below min: children keep their min", 40, {5, 0, 20, 100}, {35, 0, 30, 100}},
        {"between min and preferred: lerp", 95, {5, 0, 30, 100}, {45, 0, 45, 100}},
        {"at preferred", 120, {5, 0, 40, 100}, {55, 0, 60, 100}},
        // 60 left over, flexible 1 and 2.
        {"above preferred: flexible shares", 180, {5, 0, 60, 100}, {75, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* g = Group("row", {c.width, 100});
        auto* h = g->gameObject()->AddComponent<HorizontalLayoutGroup>();
        h->setPadding({5, 5, 0, 0});
        h->setSpacing(10);
        h->setChildForceExpandWidth(false);
        RectTransform* a = Child(g, "a", 20, 40, 1);
        RectTransform* b = Child(g, "b", 30, 60, 2);
        Frame();
        ExpectBox(a, c.a);
        ExpectBox(b, c.b);
        // The group's own wishes include its padding and spacing: 50 + 10 + 10 = 70 and 100 + 10 +
        // 10 = 120. They do not depend on the width it was given, so the same values hold for each
        // case.
        EXPECT_FLOAT_EQ(h->minWidth(), 70);
        EXPECT_FLOAT_EQ(h->preferredWidth(), 120);
        // Each case builds its group afresh, and removing it at once keeps it out of the next
        // case's layout.
        GameObject::DestroyImmediate(g->gameObject());
    }
}

TEST_F(LayoutTest, ChildAlignmentPlacesLeftoverSpaceWithoutFlexibleChildren) {
    struct Case {
        TextAnchor anchor;
        Box a;
    } cases[] = {
        {TextAnchor::UpperLeft, {0, 0, 40, 20}},     {TextAnchor::MiddleCenter, {80, 40, 40, 20}},
        {TextAnchor::LowerRight, {160, 80, 40, 20}}, {TextAnchor::UpperCenter, {80, 0, 40, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        RectTransform* g = Group("row", {200, 100});
        auto* h = g->gameObject()->AddComponent<HorizontalLayoutGroup>();
        // The 40 x 20 child leaves 160 of the width and 80 of the height free. The anchor decides
        // how much of that goes before the child: nothing for upper and left, half for the middle
        // (80 and 40), and the whole for lower and right.
        h->setChildAlignment(c.anchor);
        // With force expand on, the child would be given the spare room and there would be nothing
        // left to align.
        h->setChildForceExpandWidth(false);
        h->setChildForceExpandHeight(false);
        RectTransform* a = Child(g, "a", -1, 40, -1, -1, 20, -1);
        Frame();
        ExpectBox(a, c.a);
        GameObject::DestroyImmediate(g->gameObject());
    }
}

// With control off, the group leaves sizes alone and sets positions. Each child is centred across
// the 100 wide column, (100 - 50) / 2 = 25 and (100 - 80) / 2 = 10, and the second starts at 10 +
// 30 + 4 = 44.
TEST_F(LayoutTest, VerticalGroupWithoutControlMovesChildrenAndKeepsTheirSizes) {
    RectTransform* g = Group("column", {100, 300});
    auto* v = g->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->setChildControlWidth(false);
    v->setChildControlHeight(false);
    v->setChildForceExpandHeight(false);
    v->setSpacing(4);
    // The order is left, right, top, bottom, so this is 10 units above the first child.
    v->setPadding({0, 0, 10, 0});
    v->setChildAlignment(TextAnchor::UpperCenter);
    RectTransform* a = MakeRect("a", g, {50, 30});
    RectTransform* b = MakeRect("b", g, {80, 40});
    Frame();
    ExpectBox(a, {25, 10, 50, 30});
    ExpectBox(b, {10, 44, 80, 40});
    // The children have no LayoutElement, and the column does not control them, so their actual
    // heights are what it adds up.
    EXPECT_FLOAT_EQ(v->preferredHeight(), 10 + 30 + 4 + 40);
}

TEST_F(LayoutTest, ForceExpandFillsTheCrossAxisAndIgnoredChildrenStayPut) {
    RectTransform* g = Group("column", {120, 200});
    g->gameObject()->AddComponent<VerticalLayoutGroup>();
    RectTransform* a = Child(g, "a", -1, -1, -1, -1, 50, -1);
    RectTransform* free = MakeRect("free", g, {7, 7});
    // The ignored child stands between the other two in the hierarchy but takes no slot. That is
    // why b can start at 100, right where a ends, and why the free child keeps the position and
    // size it was given.
    free->gameObject()->AddComponent<LayoutElement>()->setIgnoreLayout(true);
    free->setAnchoredPosition({3, 3});
    RectTransform* b = Child(g, "b", -1, -1, -1, -1, 50, -1);
    Frame();
    // Force expand in both axes: 100 spare height split 1:1 on top of 50 each.
    ExpectBox(a, {0, 0, 120, 100});
    ExpectBox(b, {0, 100, 120, 100});
    EXPECT_NEAR(free->anchoredPosition().x, 3, 1e-4);
    EXPECT_NEAR(free->sizeDelta().x, 7, 1e-4);
}

// Widths of 30 and 70 fill the row exactly, so no spare room blurs the result: the last child
// comes first at 0, and the first child follows at 70.
TEST_F(LayoutTest, ReverseArrangementLaysOutLastFirst) {
    RectTransform* g = Group("row", {100, 10});
    auto* h = g->gameObject()->AddComponent<HorizontalLayoutGroup>();
    h->setReverseArrangement(true);
    RectTransform* a = Child(g, "a", -1, 30, -1);
    RectTransform* b = Child(g, "b", -1, 70, -1);
    h->setChildForceExpandWidth(false);
    Frame();
    ExpectBox(b, {0, 0, 70, 10});
    ExpectBox(a, {70, 0, 30, 10});
}

// In the second case four columns take up 4 * 50 + 3 * 10 = 230, the full width, so counting from
// the right puts the fourth child at left 0. In the other cases child 3 lands one step of 60
// across and one step of 50 down or up.
TEST_F(LayoutTest, GridFillsCellsFromItsCornerAlongItsAxis) {
    struct Case {
        const char* name;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        GridLayoutGroup::Constraint constraint;
        int count;
        // The fourth of five children is the telling one: it ends the first row when there are
        // four columns and is in the second line when there are two, so a wrong corner, axis or
        // count moves it.
        Box fourth;  // the fourth child of five
    } cases[] = {
        // 230 wide: (230 + 10) / (50 + 10) = 4 columns; the fourth child ends the first row.
        {"flexible, rows from upper left", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Horizontal,
         GridLayoutGroup::Constraint::Flexible, 0, {180, 0, 50, 40}},
        {"flexible, rows from upper right", GridLayoutGroup::Corner::UpperRight, GridLayoutGroup::Axis::Horizontal,
         GridLayoutGroup::Constraint::Flexible, 0, {0, 0, 50, 40}},
        // 2 columns: child 3 (0-based) sits at column 1, row 1; from the lower left, rows go up.
        {"two columns from lower left", GridLayoutGroup::Corner::LowerLeft, GridLayoutGroup::Axis::Horizontal,
         GridLayoutGroup::Constraint::FixedColumnCount, 2, {60, 50, 50, 40}},
        // 2 rows, column by column: child 3 is column 1, row 1.
        {"two rows, columns first", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Vertical,
         GridLayoutGroup::Constraint::FixedRowCount, 2, {60, 50, 50, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* g = Group("grid", {230, 300});
        auto* grid = g->gameObject()->AddComponent<GridLayoutGroup>();
        grid->setCellSize({50, 40});
        grid->setSpacing({10, 10});
        grid->setStartCorner(c.corner);
        grid->setStartAxis(c.axis);
        grid->setConstraint(c.constraint);
        // A count of 0 in the table means the flexible case, which works out its own columns, so
        // the setter is left alone there.
        if (c.count) grid->setConstraintCount(c.count);
        std::vector<RectTransform*> kids;
        // The children start at 1 x 1 and carry no layout wishes, so the 50 x 40 boxes below can
        // come just from the grid's cell size.
        for (int i = 0; i < 5; ++i) kids.push_back(MakeRect(("c" + std::to_string(i)).c_str(), g, {1, 1}));
        Frame();
        ExpectBox(kids[3], c.fourth);
        // Three rows of two from the lower left: the first child is in the bottom row.
        if (c.corner == GridLayoutGroup::Corner::LowerLeft) ExpectBox(kids[0], {0, 100, 50, 40});
        // Three rows take 3 * 40 + 2 * 10 = 140 and sit at the top of the 300 high grid, which is
        // why the bottom row above starts at 100 and not near 260.
        GameObject::DestroyImmediate(g->gameObject());
    }
}

TEST_F(LayoutTest, GridAsksForTheHeightOfItsRows) {
    // The height of 10 is far too small for the rows, so the final height has to come from the
    // fitter. The width is left to stand, as it decides how many columns there are.
    RectTransform* g = Group("grid", {230, 10});
    auto* grid = g->gameObject()->AddComponent<GridLayoutGroup>();
    grid->setCellSize({50, 40});
    grid->setSpacing({10, 5});
    grid->setPadding({0, 0, 3, 7});
    // The grid does not resize itself. It reports a preferred height, and the fitter on the same
    // object writes that into the rectangle.
    g->gameObject()->AddComponent<ContentSizeFitter>()->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    // Nine children at four to a row fill two rows and start a third, so the partly filled row has
    // to be counted in full.
    for (int i = 0; i < 9; ++i) MakeRect("c", g, {1, 1});
    Frame();
    // 4 per row -> 3 rows: 3 + 40 * 3 + 5 * 2 + 7.
    EXPECT_FLOAT_EQ(g->rect().height, 140);
}

TEST_F(LayoutTest, ContentSizeFitterFollowsTheGroupAsChildrenComeAndGo) {
    RectTransform* content = Group("content", {200, 0});
    auto* v = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->setSpacing(2);
    v->setChildForceExpandHeight(false);
    auto* fitter = content->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    // Min 10 and preferred 30 differ, so the two fit modes give different heights: 90 + 4 = 94 for
    // preferred and 30 + 4 = 34 for min.
    for (int i = 0; i < 3; ++i) Child(content, "row", -1, -1, -1, 10, 30, -1);
    Frame();
    EXPECT_FLOAT_EQ(content->rect().height, 3 * 30 + 2 * 2);
    // A plain child (nothing on it marks the layout) added, then hidden: the group notices.
    v->setChildControlHeight(false);
    // Without height control the group counts the rows' actual heights. The last layout has
    // already made them 30 each, so the total stays at 94.
    Frame();
    EXPECT_FLOAT_EQ(content->rect().height, 3 * 30 + 2 * 2);
    RectTransform* extra = MakeRect("plain", content, {10, 25});
    Frame();
    EXPECT_FLOAT_EQ(content->rect().height, 3 * 30 + 25 + 3 * 2);
    // An inactive child gives up both its 25 units and its gap, so the height falls from 121 back
    // to 94.
    extra->gameObject()->SetActive(false);
    Frame();
    EXPECT_FLOAT_EQ(content->rect().height, 3 * 30 + 2 * 2);
    // The min height is read from the rows' LayoutElements, so control is turned on again first.
    // Without it the group would go on counting the actual heights of 30.
    v->setChildControlHeight(true);
    fitter->setVerticalFit(ContentSizeFitter::FitMode::MinSize);
    Frame();
    EXPECT_FLOAT_EQ(content->rect().height, 3 * 10 + 2 * 2);
}

TEST_F(LayoutTest, TextSizesItsRowAndAFitterSizesTheText) {
    RectTransform* g = Group("column", {300, 400});
    auto* v = g->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->setChildForceExpandHeight(false);
    // No LayoutElement here: the Text itself tells the group how much room it needs. The start
    // height of 10 is below the 15 checked for, so passing means the row was resized.
    RectTransform* label = MakeRect("label", g, {10, 10});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->setFontSize(20);
    text->setText("Hello");
    Frame();
    EXPECT_GT(label->rect().height, 15);
    EXPECT_NEAR(label->rect().height, text->preferredHeight(), 1e-3);
    float one = label->rect().height;
    text->setText("Hello\nagain\nand again");
    Frame();
    // Three lines should come to about three times the height of one. The factor 2.5 leaves room
    // for line spacing and still fails for two lines.
    EXPECT_GT(label->rect().height, 2.5f * one);

    RectTransform* loose = MakeRect("loose", m_Canvas->transform(), {10, 10});
    auto* t2 = loose->gameObject()->AddComponent<Text>();
    t2->setFontSize(20);
    t2->setText("Wide enough");
    // No group takes part here. The fitter reads the text's preferred width on its own object and
    // sets just the width.
    loose->gameObject()->AddComponent<ContentSizeFitter>()->setHorizontalFit(
        ContentSizeFitter::FitMode::PreferredSize);
    Frame();
    EXPECT_NEAR(loose->rect().width, t2->preferredWidth(), 1e-3);
    EXPECT_GT(loose->rect().width, 50);
}

// The inner group has no LayoutElement, and the outer one stretches it to the full 300 x 300.
// Inside it, the children prefer 100 each and the 100 left over is split evenly, so both get 150.
TEST_F(LayoutTest, NestedGroupsRebuildOnceFromTheOutermost) {
    RectTransform* outer = Group("outer", {300, 300});
    outer->gameObject()->AddComponent<VerticalLayoutGroup>();
    RectTransform* inner = MakeRect("inner", outer, {10, 10});
    auto* h = inner->gameObject()->AddComponent<HorizontalLayoutGroup>();
    RectTransform* a = Child(inner, "a", -1, 100, -1);
    RectTransform* b = Child(inner, "b", -1, 100, -1);
    Frame();
    ExpectBox(inner, {0, 0, 300, 300});
    ExpectBox(a, {0, 0, 150, 300});
    ExpectBox(b, {150, 0, 150, 300});
    LayoutRebuilder* rebuilder = LayoutRebuilder::instance();
    // The building of the scene has already caused rebuilds, so the checks below use the
    // difference from this point.
    uint64_t before = rebuilder->rebuildCount();
    a->gameObject()->GetComponent<LayoutElement>()->setPreferredWidth(200);
    h->setSpacing(0);
    // The changes are made on a child two levels down and on the inner group, yet one root is
    // pending. The two groups are not queued separately, so the frame lays the tree out in a
    // single pass.
    EXPECT_EQ(rebuilder->pendingRoots(), 1u);
    Frame();
    EXPECT_EQ(rebuilder->rebuildCount() - before, 1u);
    // 300 = 200 + 100 preferred exactly: no surplus.
    ExpectBox(a, {0, 0, 200, 300});
    // Nothing changed: no rebuild.
    Frame();
    EXPECT_EQ(rebuilder->rebuildCount() - before, 1u);
}

TEST_F(LayoutTest, TheHighestPriorityElementSpeaksForAnObject) {
    RectTransform* rt = Group("x", {10, 10});
    auto* low = rt->gameObject()->AddComponent<LayoutElement>();
    low->setPreferredWidth(80);
    low->setMinWidth(30);
    auto* high = rt->gameObject()->AddComponent<LayoutElement>();
    // Two elements on one object are asked in order of priority. This one wins the preferred width
    // with 50 against 80, though it was added later and asks for less.
    high->setLayoutPriority(2);
    high->setPreferredWidth(50);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 50);
    // The stronger element leaves its min unset, so the question passes on to the weaker one.
    // Priority is settled for each value by itself and not for the object as a whole.
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinWidth(rt), 30);  // only the low one has a say
    high->setMinWidth(70);
    // Preferred is never below min.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 70);
    // A disabled element drops out for both values: the preferred width is the weaker element's 80
    // again, above its own min of 30. Neither element sets a flexible width, so that one reads 0.
    high->setEnabled(false);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 80);
    EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleWidth(rt), 0);
}

// The layout pass knows components by their type bits: every registered UI type that is a layout
// element or controller must say so, or groups would silently pass it by.
TEST_F(LayoutTest, EveryLayoutTypeDeclaresItselfInItsTypeBits) {
    ComponentRegistry registry;
    RegisterUiComponents(registry);
    int layoutTypes = 0;
    for (const std::string& name : registry.RegisteredTypes()) {
        SCOPED_TRACE(name);
        // Each component is created bare, with no GameObject, and is destroyed at the end of its
        // pass. The checks therefore rest on the type alone and not on a scene.
        std::unique_ptr<Component> c = registry.Find(name)->create();
        uint8_t t = LayoutUtility::TraitsOf(c.get());
        // Comparing two booleans tests both directions: a type that lacks its bit fails, and so
        // does a type that sets a bit without having the interface. The dynamic_cast serves as the
        // reference for the bits.
        EXPECT_EQ(bool(t & LayoutUtility::kElement), dynamic_cast<ILayoutElement*>(c.get()) != nullptr);
        EXPECT_EQ(bool(t & LayoutUtility::kController), dynamic_cast<ILayoutController*>(c.get()) != nullptr);
        EXPECT_EQ(bool(t & LayoutUtility::kGroup), dynamic_cast<LayoutGroup*>(c.get()) != nullptr);
        EXPECT_EQ(bool(t & LayoutUtility::kLayoutElement), dynamic_cast<LayoutElement*>(c.get()) != nullptr);
        EXPECT_EQ(bool(t & LayoutUtility::kText), dynamic_cast<Text*>(c.get()) != nullptr);
        EXPECT_EQ(bool(t & LayoutUtility::kImage), dynamic_cast<Image*>(c.get()) != nullptr);
        if (t & LayoutUtility::kElement) {
            // The addresses are compared, not just tested for null. An interface base can lie at
            // another address than the Component base within the same object, so a plain
            // reinterpretation of the pointer would be wrong.
            EXPECT_EQ(LayoutUtility::AsElement(c.get()), dynamic_cast<ILayoutElement*>(c.get()));
        }
        if (t & LayoutUtility::kController) {
            EXPECT_EQ(LayoutUtility::AsController(c.get()), dynamic_cast<ILayoutController*>(c.get()));
        }
        // A type that is both an element and a controller, as a layout group is, counts once.
        layoutTypes += (t & (LayoutUtility::kElement | LayoutUtility::kController)) ? 1 : 0;
    }
    // With an empty registry the loop would run no checks and pass, so a minimum number of layout
    // types is demanded.
    EXPECT_GE(layoutTypes, 5) << "LayoutElement, the three groups and the fitter are registered";
}

// The object's summary of its components' bits follows components added and removed later.
TEST_F(LayoutTest, ElementsAddedAndRemovedLaterAreSeenByTheGroup) {
    // The column is 300 high with force expand off, so the children get just what they ask for and
    // the spare height does not hide a missing element.
    RectTransform* group = Group("Column", {100, 300});
    auto* v = group->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->setChildForceExpandHeight(false);
    RectTransform* a = MakeRect("A", group, {10, 10});
    RectTransform* b = Child(group, "B", 0, 0, -1, 0, 30);
    Frame();
    // A has no element that asks for height, and the column controls heights, so its starting 10
    // shrinks to 0 and B begins at the very top. The width is the full 100 through force expand
    // across the column.
    ExpectBox(a, {0, 0, 100, 0});
    ExpectBox(b, {0, 0, 100, 30});
    // The group has already been laid out without this element. It must now be noticed: A grows to
    // 50 and pushes B down by the same amount.
    auto* le = a->gameObject()->AddComponent<LayoutElement>();
    le->setPreferredHeight(50);
    Frame();
    ExpectBox(a, {0, 0, 100, 50});
    ExpectBox(b, {0, 50, 100, 30});
    Object::DestroyImmediate(le);
    // The column is marked by hand after the removal, so the next frame is sure to lay it out
    // again. The result must match the first layout exactly, with nothing left of the 50.
    LayoutRebuilder::MarkLayoutForRebuild(group);
    Frame();
    ExpectBox(a, {0, 0, 100, 0});
    ExpectBox(b, {0, 0, 100, 30});
    // The bit has to go with the component. A stale one would still announce a layout element on
    // an object that has none.
    EXPECT_EQ(a->gameObject()->componentTypeBits() & ui_bits::kLayoutElement, 0u);
    Object::DestroyImmediate(v);
    // Read straight after the removal with no frame between, so the object's bits must be updated
    // at once when the group is destroyed.
    EXPECT_EQ(group->gameObject()->componentTypeBits() & ui_bits::kLayoutGroup, 0u);
}

}  // namespace
}  // namespace bv::test

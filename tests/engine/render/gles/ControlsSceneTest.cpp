// Golden frames of the controls as a player sees them: a column laid out by a vertical group with
// a name field being edited (caret lit) above a scroll view whose rows a second group stacks,
// scrolled part way with its scrollbar beside it; and buttons tinted by their state.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/render/gles/RenderFixture.h"

namespace bv::test {
namespace {

// Builds the scene shared by the two column tests and small helpers for child objects. Build hands
// back the scroll view and the name field; the tests then set text and scroll position, run the
// engine and compare the rendered frame with a stored image.
class ControlsScene : public RenderTest {
protected:
    static GameObject* Child(const std::string& name, Transform* parent) { return GameObject::CreateUI(name, parent); }
    static Image* Fill(GameObject* go, Color c) {
        auto* img = go->AddComponent<Image>();
        img->setColor(c);
        return img;
    }
    static void Stretch(RectTransform* rt, Vector2 inset = {}) {
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({1, 1});
        // With the anchors on the parent's corners, the offsets are distances from its edges. The
        // inset is added at the lower left and subtracted at the upper right, so {6, 2} leaves a
        // margin of 6 at the sides and 2 above and below.
        rt->setOffsetMin(inset);
        rt->setOffsetMax(-inset);
    }
    // The column: a 28-high name field, then a scroll view taking the rest.
    void Build(ScrollRect*& scroll, InputField*& field) {
        Canvas* canvas = OverlayCanvas();
        GameObject* column = Place("Column", canvas->transform(), 8, 8, 240, 240);
        Fill(column, {0.15f, 0.15f, 0.2f, 1});
        auto* v = column->AddComponent<VerticalLayoutGroup>();
        v->setPadding({6, 6, 6, 6});
        v->setSpacing(6);
        // Keeps the spare height from being shared out evenly: the field stays at its preferred
        // 28, and the scroll view takes the rest through its flexible height.
        v->setChildForceExpandHeight(false);

        GameObject* name = Child("Name", column->transform());
        Fill(name, {0.95f, 0.95f, 0.9f, 1});
        name->AddComponent<LayoutElement>()->setPreferredHeight(28);
        GameObject* label = Child("Text", name->transform());
        Stretch(label->rectTransform(), {6, 2});
        auto* text = label->AddComponent<Text>();
        text->setFontSize(16);
        text->setColor({0.1f, 0.1f, 0.1f, 1});
        text->setAlignment(TextAnchor::MiddleLeft);
        // Pointer input passes through the label to the field behind it.
        text->setRaycastTarget(false);
        field = name->AddComponent<InputField>();
        field->setTextComponent(text);
        // A rate of 0 keeps the caret steadily lit, so the golden frame does not depend on when it
        // is taken.
        field->setCaretBlinkRate(0);
        field->setCharacterLimit(12);

        GameObject* view = Child("Scroll View", column->transform());
        Fill(view, {0.25f, 0.25f, 0.3f, 1});
        view->AddComponent<LayoutElement>()->setFlexibleHeight(1);
        GameObject* viewport = Child("Viewport", view->transform());
        Stretch(viewport->rectTransform(), {4, 4});
        // Has to follow Stretch, whose right margin of 4 it replaces with 16. That makes room for
        // the scrollbar, which covers the strip from 13 to 3 short of the view's right edge.
        viewport->rectTransform()->setOffsetMax({-16, -4});
        viewport->AddComponent<RectMask2D>();
        GameObject* content = Child("Content", viewport->transform());
        RectTransform* crt = content->rectTransform();
        crt->setAnchorMin({0, 1});
        crt->setAnchorMax({1, 1});
        // Anchored and pivoted at the top, the content grows downwards as rows are added, and its
        // first row stays at the top of the list.
        crt->setPivot({0.5f, 1});
        crt->setSizeDelta({0, 0});
        auto* rows = content->AddComponent<VerticalLayoutGroup>();
        rows->setSpacing(4);
        rows->setChildForceExpandHeight(false);
        // Takes the height from what the row group prefers. The size delta set above is 0, so
        // without the fitter the content would have no height and nothing to scroll.
        content->AddComponent<ContentSizeFitter>()->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        const Color colours[] = {{0.85f, 0.3f, 0.3f, 1}, {0.3f, 0.75f, 0.35f, 1}, {0.3f, 0.45f, 0.85f, 1},
                                 {0.9f, 0.75f, 0.2f, 1}, {0.7f, 0.35f, 0.8f, 1}, {0.3f, 0.8f, 0.8f, 1}};
        for (int i = 0; i < 6; ++i) {
            GameObject* row = Child("Row" + std::to_string(i), content->transform());
            Fill(row, colours[i]);
            row->AddComponent<LayoutElement>()->setPreferredHeight(40);
        }
        GameObject* track = Child("Scrollbar", view->transform());
        RectTransform* trt = track->rectTransform();
        trt->setAnchorMin({1, 0});
        trt->setAnchorMax({1, 1});
        trt->setPivot({1, 0.5f});
        // The anchors span the full height of the view, so -8 makes the track 8 shorter than the
        // view. With the pivot at mid-height that is 4 at each end, level with the viewport's
        // margins.
        trt->setSizeDelta({10, -8});
        trt->setAnchoredPosition({-3, 0});
        Fill(track, {0.1f, 0.1f, 0.12f, 1});
        GameObject* handle = Child("Handle", track->transform());
        Stretch(handle->rectTransform());
        Fill(handle, {0.8f, 0.8f, 0.85f, 1});
        auto* bar = track->AddComponent<Scrollbar>();
        bar->setHandleRect(handle->rectTransform());
        bar->setDirection(Scrollbar::Direction::BottomToTop);

        scroll = view->AddComponent<ScrollRect>();
        scroll->setViewport(viewport->rectTransform());
        scroll->setContent(crt);
        scroll->setHorizontal(false);
        scroll->setVerticalScrollbar(bar);
    }
};

TEST_F(ControlsScene, ColumnWithANameFieldBeingEditedAndAScrolledList) {
    ScrollRect* scroll = nullptr;
    InputField* field = nullptr;
    Build(scroll, field);
    field->setText("Player1");
    // Lays out the scene once, so that the content has its real height before a scroll position is
    // derived from it.
    engine().step();
    // Content: 6 rows of 40 with 4 between = 260, in a viewport of 240 - 12 - 28 - 6 - 8 = 186.
    EXPECT_NEAR(scroll->content()->rect().height, 260, 1e-3);
    // 260 - 186 leaves 74 to scroll, so halfway is 37: the last 3 units of the first row and the
    // first 3 of the last row are in view.
    scroll->setVerticalNormalizedPosition(0.5f);
    field->ActivateInputField();
    // Activating the field selects its whole text, which hides the caret. Moving to the end
    // without extending the selection brings the caret back.
    field->MoveTextEnd(false);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // Checked again after the frame, since another layout pass could have moved the content.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-3);
    EXPECT_TRUE(field->isCaretVisible());
    EXPECT_TRUE(MatchesGolden(*frame, "ui_layout_input_scroll"));
}

TEST_F(ControlsScene, PasswordFieldShowsItsTextMaskedAndTheListAtItsEnd) {
    ScrollRect* scroll = nullptr;
    InputField* field = nullptr;
    Build(scroll, field);
    field->setContentType(InputField::ContentType::Password);
    field->setText("hunter2");
    engine().step();
    // Position 0 is the end of the list, 74 units down. The first row is then out of view and the
    // second, from 44 to 84, shows its last 10.
    scroll->setVerticalNormalizedPosition(0);
    field->ActivateInputField();  // everything selected: the selection shows, the caret does not
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // The masking happens in the text component, with one asterisk for each of the seven
    // characters.
    EXPECT_EQ(field->textComponent()->text(), "*******");
    EXPECT_TRUE(MatchesGolden(*frame, "ui_password_scrolled_end"));
}

// Four orange buttons with labels, top to bottom: at rest, held down by a finger, selected, and
// disabled. The tint multiplies each button's art (its target graphic), not the label: the held
// one darkens, the selected one barely, the disabled one greys and lets the background through.
TEST_F(ControlsScene, ButtonsTintedByTheirState) {
    Canvas* canvas = OverlayCanvas();
    // A known background, needed because the disabled button is partly transparent and the canvas
    // colour shows through it.
    Fill(canvas->gameObject(), {0.12f, 0.14f, 0.2f, 1});
    Button* buttons[4] = {};
    const char* names[] = {"Normal", "Pressed", "Selected", "Disabled"};
    for (int i = 0; i < 4; ++i) {
        // The lower edges are at 196, 136, 76 and 16, so buttons 44 high have gaps of 16 between
        // them.
        GameObject* go = Place(names[i], canvas->transform(), 38, 196 - 60.0f * float(i), 180, 44);
        Image* art = Fill(go, {1, 0.62f, 0.2f, 1});
        GameObject* label = Child("Label", go->transform());
        Stretch(label->rectTransform());
        auto* text = label->AddComponent<Text>();
        text->setText(names[i]);
        text->setFontSize(20);
        text->setColor({0.15f, 0.08f, 0.02f, 1});
        text->setAlignment(TextAnchor::MiddleCenter);
        text->setRaycastTarget(false);
        buttons[i] = go->AddComponent<Button>();
        buttons[i]->setTargetGraphic(art);
    }
    buttons[3]->setInteractable(false);
    EventSystem* es = EventSystem::current();
    es->SetSelectedGameObject(buttons[2]->gameObject());
    // The point is the centre of the second button, 38 + 180 / 2 by 136 + 44 / 2. No release
    // follows, so the button stays held while the frame is drawn.
    es->InjectPointerDown({128, 136 + 22});  // on "Pressed"; its press takes the selection
    // Has to come after the press, which moved the selection to the held button.
    es->SetSelectedGameObject(buttons[2]->gameObject());
    // Gives the tints time to settle before the states are read and the frame is taken.
    engine().runFor(0.2);
    EXPECT_EQ(buttons[1]->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(buttons[2]->currentSelectionState(), Selectable::SelectionState::Selected);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(MatchesGolden(*frame, "ui_button_tints"));
}

}  // namespace
}  // namespace bv::test

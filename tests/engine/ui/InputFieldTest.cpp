// Input fields edited by direct steps and by injected taps: what each content type lets through,
// the character limit, caret and selection moves, and the events a script hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

// A 400 x 60 field in the middle of the 1080 x 1920 screen with a text and a placeholder.
class InputFieldTest : public EngineTest {
protected:
    // The base SetUp runs first, since the canvas and objects need the engine it prepares. Both
    // labels are taken out of raycasting, so a tap at the field's centre lands on the Image of the
    // object that holds the InputField, and the field itself becomes the selected object.
    void SetUp() override {
        EngineTest::SetUp();
        Canvas* canvas = MakeCanvas();
        RectTransform* rt = MakeRect("Name", canvas->transform(), {400, 60});
        rt->gameObject()->AddComponent<Image>();
        RectTransform* textRect = MakeRect("Text", rt, {380, 50});
        m_Text = textRect->gameObject()->AddComponent<Text>();
        m_Text->setFontSize(24);
        m_Text->setRaycastTarget(false);
        RectTransform* hint = MakeRect("Placeholder", rt, {380, 50});
        m_Hint = hint->gameObject()->AddComponent<Text>();
        m_Hint->setText("Your name");
        m_Hint->setRaycastTarget(false);
        m_Field = rt->gameObject()->AddComponent<InputField>();
        m_Field->setTextComponent(m_Text);
        m_Field->setPlaceholder(m_Hint);
        // The three listeners append to the fixture's vectors, so a test can compare the whole
        // history of events, order and repeats included, rather than just the last value.
        m_Field->onValueChanged().AddListener([this](std::string s) { m_Changed.push_back(s); });
        m_Field->onEndEdit().AddListener([this](std::string s) { m_Ended.push_back(s); });
        m_Field->onSubmit().AddListener([this](std::string s) { m_Submitted.push_back(s); });
    }
    // Raw pointers to components that live on the canvas's objects. They are null until SetUp has
    // run.
    InputField* m_Field = nullptr;
    Text* m_Text = nullptr;
    Text* m_Hint = nullptr;
    std::vector<std::string> m_Changed, m_Ended, m_Submitted;
};

// One field is reused for the whole table, so each pass sets the type, empties the text without an
// event, and types into a focused field. In "-12a3-4" the letter and the second minus are dropped,
// which leaves "-1234"; in "3.1.4,5" the second point and the comma go, which leaves "3.145".
TEST_F(InputFieldTest, ContentTypesLetThroughWhatTheyAllow) {
    using CT = InputField::ContentType;
    // The text the field stores and the text its label shows are checked apart, because Password
    // and Pin keep the real characters and show one asterisk for each: "12ab34" is stored as
    // "1234" and shown as "****".
    struct Case {
        CT type;
        const char* typed;
        const char* text;
        const char* shown;
    } cases[] = {
        {CT::Standard, "Hello, World!", "Hello, World!", "Hello, World!"},
        {CT::Standard, "two\nlines\t", "twolines", "twolines"},  // single line, no controls
        {CT::IntegerNumber, "-12a3-4", "-1234", "-1234"},
        {CT::DecimalNumber, "3.1.4,5", "3.145", "3.145"},
        {CT::DecimalNumber, "-.5", "-.5", "-.5"},
        {CT::Alphanumeric, "ab_C 9!", "abC9", "abC9"},
        {CT::Name, "john o'neil  smith", "John O'neil Smith", "John O'neil Smith"},
        {CT::Name, " mARY", "Mary", "Mary"},
        {CT::EmailAddress, "a.b..c@@d.com", "a.b.c@d.com", "a.b.c@d.com"},
        {CT::EmailAddress, "me <x>@d", "mex@d", "mex@d"},
        {CT::Password, "s3cr3t!", "s3cr3t!", "*******"},
        {CT::Pin, "12ab34", "1234", "****"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_Field->setContentType(c.type);
        m_Field->SetTextWithoutNotify("");
        m_Field->ActivateInputField();
        m_Field->Insert(c.typed);
        EXPECT_EQ(m_Field->text(), c.text);
        EXPECT_EQ(m_Text->text(), c.shown);
        // The caret counts code points, so the expected position comes from decoding the UTF-8
        // text. It follows the accepted characters and not the typed ones: "12ab34" as a Pin
        // leaves it at 4, not 6.
        EXPECT_EQ(m_Field->caretPosition(), int(TextGenerator::DecodeUtf8(c.text).size()));
        m_Field->DeactivateInputField();
    }
}

TEST_F(InputFieldTest, TextSetFromCodeIsValidatedAndCutToTheLimit) {
    m_Field->setContentType(InputField::ContentType::IntegerNumber);
    m_Field->setText("12x34");
    EXPECT_EQ(m_Field->text(), "1234");
    // Setting a lower limit cuts the text already there, "1234" to "123", and raises a change
    // event of its own.
    m_Field->setCharacterLimit(3);
    EXPECT_EQ(m_Field->text(), "123");
    m_Field->setContentType(InputField::ContentType::Standard);
    m_Field->setText("abcdef");
    EXPECT_EQ(m_Field->text(), "abc");
    // Three events for five calls that could change the text: neither the switch to Standard nor
    // the first limit-free type change adds one, as the text stays the same across them.
    EXPECT_EQ(m_Changed, (std::vector<std::string>{"1234", "123", "abc"}));
    // The quiet setter still refreshes the label; it just leaves the event count at 3.
    m_Field->SetTextWithoutNotify("xy");
    EXPECT_EQ(m_Changed.size(), 3u);
    EXPECT_EQ(m_Text->text(), "xy");
}

TEST_F(InputFieldTest, CharacterLimitStopsTypingButAllowsReplacingASelection) {
    m_Field->setCharacterLimit(5);
    m_Field->ActivateInputField();
    m_Field->Insert("abcdefg");
    EXPECT_EQ(m_Field->text(), "abcde");
    m_Field->Insert("z");
    EXPECT_EQ(m_Field->text(), "abcde");
    // The caret stands at 5 after "abcde". The plain move takes it to 4, and the extending move
    // then selects from 4 back to 3, which is "d".
    m_Field->MoveLeft(false);
    m_Field->MoveLeft(true);  // select "d"
    EXPECT_EQ(m_Field->selectedText(), "d");
    // The selection is removed before the limit is applied. Without "d" there are four characters,
    // so X fits as the fifth and Y is refused; the caret ends after X, at 3 + 1 = 4.
    m_Field->Insert("XY");  // X replaces the selection, Y would pass the limit
    EXPECT_EQ(m_Field->text(), "abcXe");
    EXPECT_EQ(m_Field->caretPosition(), 4);
}

TEST_F(InputFieldTest, CaretMovesAndDeletesCountCharactersNotBytes) {
    m_Field->ActivateInputField();
    // The text has 11 characters but 13 bytes, as é and ö take two bytes each in UTF-8. A caret or
    // delete that worked on bytes would miss the positions below or split a letter.
    m_Field->Insert("héllo wörld");
    EXPECT_EQ(m_Field->caretPosition(), 11);
    m_Field->Backspace();
    EXPECT_EQ(m_Field->text(), "héllo wörl");
    m_Field->MoveTextStart(false);
    m_Field->MoveRight(false);
    m_Field->ForwardDelete();  // é
    EXPECT_EQ(m_Field->text(), "hllo wörl");
    // The caret is at 1 after the delete, and that stays the fixed end of the selection while the
    // other end goes to 9, the new length.
    m_Field->MoveTextEnd(true);  // select from 1 to the end
    EXPECT_EQ(m_Field->selectedText(), "llo wörl");
    m_Field->MoveLeft(false);  // collapses to the selection's start
    EXPECT_EQ(m_Field->caretPosition(), 1);
    EXPECT_FALSE(m_Field->hasSelection());
    // A position past the end is clamped to the length, 9, and moving right from there stays put.
    m_Field->setCaretPosition(99);
    EXPECT_EQ(m_Field->caretPosition(), 9);
    m_Field->MoveRight(false);
    EXPECT_EQ(m_Field->caretPosition(), 9);
    // Read-only turns away both deleting and inserting, so the text must come through the next two
    // calls unchanged.
    m_Field->setReadOnly(true);
    m_Field->Backspace();
    m_Field->Insert("x");
    EXPECT_EQ(m_Field->text(), "hllo wörl");
}

TEST_F(InputFieldTest, ReturnEndsASingleLineAndEscapeRestoresTheText) {
    m_Field->setText("Ann");
    // setText has already reported "Ann"; clearing here lets the later comparison start with the
    // first edit.
    m_Changed.clear();
    m_Field->ActivateInputField();
    EXPECT_EQ(m_Field->selectedText(), "Ann");  // focus selects everything
    // "Ann" is still selected, so the insert replaces it in one step and raises one change event,
    // with no empty text reported in between.
    m_Field->Insert("Bob");
    m_Field->PressReturn();
    EXPECT_FALSE(m_Field->isFocused());
    EXPECT_EQ(m_Submitted, (std::vector<std::string>{"Bob"}));
    EXPECT_EQ(m_Ended, (std::vector<std::string>{"Bob"}));

    // This second edit starts from "Bob", the text Escape must bring back. Restoring it is a
    // change too, hence the last "Bob" in the history. Escape also ends the edit, with the
    // restored text, but adds no submit.
    m_Field->ActivateInputField();
    m_Field->Insert("Carl");
    m_Field->PressEscape();
    EXPECT_EQ(m_Field->text(), "Bob");
    EXPECT_EQ(m_Changed, (std::vector<std::string>{"Bob", "Carl", "Bob"}));
    EXPECT_EQ(m_Ended.back(), "Bob");
    EXPECT_EQ(m_Submitted.size(), 1u);
}

TEST_F(InputFieldTest, MultiLineFieldsTakeReturnAsANewLineOrASubmit) {
    m_Field->setLineType(InputField::LineType::MultiLineNewline);
    m_Field->ActivateInputField();
    m_Field->Insert("one");
    // With MultiLineNewline, Return goes into the text as a line break and the field keeps its
    // focus, so the next insert continues on the second line.
    m_Field->PressReturn();
    m_Field->Insert("two");
    EXPECT_EQ(m_Field->text(), "one\ntwo");
    EXPECT_TRUE(m_Field->isFocused());
    // The caret is on the second line, below the first.
    Rect second = m_Field->caretRect();
    // Position 3 is the end of "one", just before the line break. Rects have y going up, so the
    // first line has the larger y.
    m_Field->setCaretPosition(3);
    EXPECT_GT(m_Field->caretRect().y, second.y);
    // Changing the line type filters the text already in the field: the line break is dropped and
    // "one\ntwo" becomes "onetwo". Return then submits and ends the edit.
    m_Field->setLineType(InputField::LineType::MultiLineSubmit);
    EXPECT_EQ(m_Field->text(), "onetwo");
    m_Field->PressReturn();
    EXPECT_FALSE(m_Field->isFocused());
    EXPECT_EQ(m_Submitted, (std::vector<std::string>{"onetwo"}));
    // Only free text spans lines.
    m_Field->setContentType(InputField::ContentType::IntegerNumber);
    EXPECT_EQ(m_Field->lineType(), InputField::LineType::SingleLine);
}

TEST_F(InputFieldTest, PlaceholderShowsWhileEmpty) {
    // One frame runs before the first check of the placeholder. After that, setText switches it at
    // once, so the later checks need no frame.
    engine().step();
    EXPECT_TRUE(m_Hint->enabled());
    m_Field->setText("x");
    EXPECT_FALSE(m_Hint->enabled());
    m_Field->setText("");
    EXPECT_TRUE(m_Hint->enabled());
}

TEST_F(InputFieldTest, ATapFocusesAndSelectsAllAndATapElsewhereEndsEditing) {
    m_Field->setText("Ann");
    EventSystem* es = EventSystem::current();
    // This is the centre of the 1080 x 1920 screen, where the field is placed.
    es->InjectClick({540, 960});
    EXPECT_TRUE(m_Field->isFocused());
    EXPECT_EQ(es->currentSelectedGameObject(), m_Field->gameObject());
    EXPECT_EQ(m_Field->selectedText(), "Ann");
    // The highlight and the caret are brought up to date by a frame, so one must pass before their
    // objects are looked up under the text's parent.
    engine().step();
    // The selection is drawn behind the text; no caret while something is selected.
    Transform* parent = m_Text->transform()->parent();
    Transform* selection = parent->Find("Selection");
    ASSERT_TRUE(selection);
    EXPECT_TRUE(selection->gameObject()->activeSelf());
    // Siblings are drawn in order, so the lower index puts the highlight under the letters.
    EXPECT_LT(selection->GetSiblingIndex(), m_Text->transform()->GetSiblingIndex());
    Rect sel = m_Field->selectionRect();
    EXPECT_NEAR(sel.width, m_Text->preferredWidth(), 1.0f);
    // A second tap at the far left puts the caret before the first letter.
    es->InjectClick({345, 960});
    // The field covers x from 340 to 740 and its text rectangle from 350 to 730. A tap at 345
    // still hits the field but lies left of the first letter, which gives position 0.
    EXPECT_EQ(m_Field->caretPosition(), 0);
    EXPECT_FALSE(m_Field->hasSelection());
    // Blinking is set to 0 so the caret check after the frame does not hang on where a blink
    // happens to be.
    m_Field->setCaretBlinkRate(0);
    engine().step();
    Transform* caret = parent->Find("Caret");
    ASSERT_TRUE(caret);
    EXPECT_TRUE(caret->gameObject()->activeSelf());
    EXPECT_FALSE(selection->gameObject()->activeSelf());
    // Tapping empty screen clears the selection and ends the edit.
    es->InjectClick({20, 20});
    EXPECT_FALSE(m_Field->isFocused());
    // One end event in total: the second tap inside the focused field moved the caret without
    // ending the edit.
    EXPECT_EQ(m_Ended, (std::vector<std::string>{"Ann"}));
    engine().step();
    EXPECT_FALSE(caret->gameObject()->activeSelf());
}

TEST_F(InputFieldTest, TypedTextAndKeysReachTheSelectedField) {
    EventSystem* es = EventSystem::current();
    // Injected text goes to the selected object. With none selected it is dropped and not kept for
    // later, or "Zoe" below would have "ignored" before it.
    es->InjectText("ignored");  // nothing selected yet
    es->InjectClick({540, 960});
    es->InjectText("Zoe");
    EXPECT_EQ(m_Field->text(), "Zoe");
    // From the end of "Zoe", at 3, the caret goes to 2, so Backspace removes the "o" and leaves
    // "Ze".
    es->InjectKey(KeyCode::LeftArrow);
    es->InjectKey(KeyCode::Backspace);
    EXPECT_EQ(m_Field->text(), "Ze");
    es->InjectKey(KeyCode::Home);
    es->InjectText("A");
    EXPECT_EQ(m_Field->text(), "AZe");
    es->InjectKey(KeyCode::Return);
    EXPECT_FALSE(m_Field->isFocused());
    EXPECT_EQ(m_Submitted, (std::vector<std::string>{"AZe"}));
    // Typed keys go through the window's queue too, a frame at a time.
    es->InjectClick({540, 960});
    // The tap has selected "AZe" again, so "x" replaces it and Escape then restores it, both
    // within one step. The queue must keep the order: with Escape first, the edit would be over
    // before the letter came.
    KeyInput::PushText("x");
    KeyInput::PushKey(KeyCode::Escape);
    engine().step();
    EXPECT_EQ(m_Field->text(), "AZe");
    EXPECT_FALSE(m_Field->isFocused());
}

TEST_F(InputFieldTest, CaretBlinksOnUnscaledTime) {
    m_Field->ActivateInputField();
    m_Field->MoveTextEnd(false);
    m_Field->setCaretPosition(0);
    EXPECT_TRUE(m_Field->isCaretVisible());
    // 0.85 blinks a second: lit for the first 0.588 s, dark for the next.
    engine().runFor(0.7);
    EXPECT_FALSE(m_Field->isCaretVisible());
    // That makes 1.2 s in total. A full blink lasts 1 / 0.85 = 1.176 s, so the caret is just into
    // its next lit phase.
    engine().runFor(0.5);
    EXPECT_TRUE(m_Field->isCaretVisible());
}

}  // namespace
}  // namespace bv::test

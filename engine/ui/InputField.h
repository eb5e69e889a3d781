#pragma once
// A one- or multi-line text box the player types into. A tap selects it and starts editing (the
// whole text selected, so typing replaces it); typed text and keys come from the event system to
// the selected field. Content types restrict what may be typed (digits, a signed decimal, a
// name with capitals, an e-mail address) and password and pin fields show their text masked.
// onValueChanged hears every edit; onEndEdit hears the text once editing ends (Return in a
// single-line field, Escape, which first restores the text editing began with, or losing the
// selection); onSubmit hears Return. Positions (caret, selection) count characters, not bytes.
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace bv {

class Image;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IUpdateSelectedHandler,
                   public ISubmitHandler {
public:
    enum class ContentType {
        Standard = 0,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
    };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
    enum class CharacterValidation { None = 0, Integer = 1, Decimal = 2, Alphanumeric = 3, Name = 4, EmailAddress = 5 };

    InputField() : Selectable(kUpdate) {}
    std::string_view typeName() const override { return "InputField"; }

    // The text; setting it keeps what the content type allows, cut to the character limit.
    std::string text() const;
    void setText(std::string_view value) { set(value, true); }
    void SetTextWithoutNotify(std::string_view value) { set(value, false); }

    Text* textComponent() const { return m_TextComponent.get(this); }
    void setTextComponent(Text* t);
    ChildReference<Text>& textComponentReference() { return m_TextComponent; }
    const ChildReference<Text>& textComponentReference() const { return m_TextComponent; }
    // Shown while the text is empty.
    Graphic* placeholder() const { return m_Placeholder.get(this); }
    void setPlaceholder(Graphic* g);
    ChildReference<Graphic>& placeholderReference() { return m_Placeholder; }
    const ChildReference<Graphic>& placeholderReference() const { return m_Placeholder; }

    // 0 = no limit. Lowering it cuts the text.
    int characterLimit() const { return m_CharacterLimit; }
    void setCharacterLimit(int n);
    ContentType contentType() const { return m_ContentType; }
    // Also sets the line type (single line except for Standard) and the validation.
    void setContentType(ContentType t);
    LineType lineType() const { return m_LineType; }
    void setLineType(LineType t);
    bool multiLine() const { return m_LineType != LineType::SingleLine; }
    CharacterValidation characterValidation() const;
    bool isPassword() const { return m_ContentType == ContentType::Password || m_ContentType == ContentType::Pin; }
    char32_t asteriskChar() const { return m_AsteriskChar; }
    void setAsteriskChar(char32_t c) { m_AsteriskChar = c ? c : U'*'; refreshText(); }
    bool readOnly() const { return m_ReadOnly; }
    void setReadOnly(bool v) { m_ReadOnly = v; }
    // Caret blinks per second; 0 keeps it lit.
    float caretBlinkRate() const { return m_CaretBlinkRate; }
    void setCaretBlinkRate(float v) { m_CaretBlinkRate = v < 0 ? 0 : v; }
    Color selectionColor() const { return m_SelectionColor; }
    void setSelectionColor(Color c) { m_SelectionColor = c; }
    Color caretColor() const { return m_CaretColor; }
    void setCaretColor(Color c) { m_CaretColor = c; }

    UiEvent<std::string>& onValueChanged() { return m_OnValueChanged; }
    UiEvent<std::string>& onEndEdit() { return m_OnEndEdit; }
    UiEvent<std::string>& onSubmit() { return m_OnSubmit; }

    bool isFocused() const { return m_Focused; }
    // Starts editing: the whole text selected, the caret at its end.
    void ActivateInputField();
    // Ends editing and reports onEndEdit.
    void DeactivateInputField();

    // Characters; setting one clamps it to the text and collapses the selection there.
    int caretPosition() const { return m_CaretFocus; }
    void setCaretPosition(int pos);
    int selectionAnchorPosition() const { return m_CaretAnchor; }
    void setSelectionAnchorPosition(int pos);
    int selectionFocusPosition() const { return m_CaretFocus; }
    void setSelectionFocusPosition(int pos);
    bool hasSelection() const { return m_CaretAnchor != m_CaretFocus; }
    std::string selectedText() const;

    // Editing steps, as typing does them while focused (nothing while not focused or read-only).
    // Text goes through the content type's validation character by character.
    void Insert(std::string_view utf8);
    void Backspace();
    void ForwardDelete();
    void MoveLeft(bool extendSelection);
    void MoveRight(bool extendSelection);
    void MoveTextStart(bool extendSelection);
    void MoveTextEnd(bool extendSelection);
    void SelectAll();
    // Return or Escape as typed.
    void PressReturn();
    void PressEscape();

    // The character (or 0 to refuse it) that may go in at pos, as validation allows.
    char32_t Validate(const std::u32string& text, int pos, char32_t ch) const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnDisable() override;
    void Start() override { refreshText(); }
    void Update() override;

    // The caret's and the selection's rectangles in the text's local space (for drawing and tests).
    Rect caretRect() const;
    Rect selectionRect() const;
    bool isCaretVisible() const;

private:
    void set(std::string_view value, bool notify);
    void replaceSelection(const std::u32string& with);
    void changed();
    void refreshText();
    void updateCaretGraphics();
    // Width of the shown characters from lineStart up to chars.
    float prefixWidth(int lineStart, int chars) const;
    Rect caretAt(int pos) const;
    std::u32string displayed() const;
    Image* ensureChild(Handle<Image>& handle, const char* name, bool behind);
    // The frame's typed text and keys from the event system.
    void processFrameInput();

    std::u32string m_Chars;
    std::u32string m_OriginalText;
    ChildReference<Text> m_TextComponent;
    ChildReference<Graphic> m_Placeholder;
    int m_CharacterLimit = 0;
    ContentType m_ContentType = ContentType::Standard;
    LineType m_LineType = LineType::SingleLine;
    char32_t m_AsteriskChar = U'*';
    bool m_ReadOnly = false;
    float m_CaretBlinkRate = 0.85f;
    Color m_SelectionColor{0.66f, 0.81f, 1.0f, 0.75f};
    Color m_CaretColor{0.2f, 0.2f, 0.2f, 1};
    UiEvent<std::string> m_OnValueChanged;
    UiEvent<std::string> m_OnEndEdit;
    UiEvent<std::string> m_OnSubmit;
    bool m_Focused = false;
    int m_CaretAnchor = 0;
    int m_CaretFocus = 0;
    double m_BlinkStart = 0;
    Handle<Image> m_Caret;
    Handle<Image> m_Selection;
};

}  // namespace bv

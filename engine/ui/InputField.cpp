/*
 * Edits text held as 32-bit code points in m_Chars, with the selection kept as two offsets, an
 * anchor and a focus, that coincide when it is just a caret. While the field is focused,
 * OnUpdateSelected feeds it the frame's text and keys; typed characters pass through Validate and
 * replaceSelection, and changed() then refreshes the display and tells listeners. Text set from
 * code is filtered again from its first character by set(). refreshText sends the shown text to
 * the Text component, and updateCaretGraphics places the caret and selection images beside it.
 * ActivateInputField stores the text that Escape restores, and DeactivateInputField ends the edit.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/render/TextGenerator.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace bv {

namespace {

std::string Utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The lead byte holds the top bits and the following bytes six bits each: U+00E9
            // becomes C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// These three tests cover ASCII, so digits of other scripts do not pass as digits.
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char32_t c) { return c >= 'a' && c <= 'z'; }
// Letters beyond ASCII (names in other scripts) count as letters without case.
bool IsLetter(char32_t c) { return IsUpper(c) || IsLower(c) || c > 0x7F; }
bool Has(const std::u32string& s, char32_t c) { return s.find(c) != std::u32string::npos; }

// The dot and the at sign are absent because Validate has separate rules for them.
constexpr std::u32string_view kEmailSpecial = U"!#$%&'*+-/=?^_`{|}~";

}  // namespace

std::string InputField::text() const { return Utf8(m_Chars); }

// Content types not listed here put no limit on the characters beyond the control character checks
// in Validate.
InputField::CharacterValidation InputField::characterValidation() const {
    switch (m_ContentType) {
        case ContentType::IntegerNumber:
        case ContentType::Pin: return CharacterValidation::Integer;
        case ContentType::DecimalNumber: return CharacterValidation::Decimal;
        case ContentType::Alphanumeric: return CharacterValidation::Alphanumeric;
        case ContentType::Name: return CharacterValidation::Name;
        case ContentType::EmailAddress: return CharacterValidation::EmailAddress;
        default: return CharacterValidation::None;
    }
}

// Returns the character to insert at pos, possibly with its case changed, or 0 to refuse it. The
// number rules also read the current selection, so m_CaretAnchor and m_CaretFocus must belong to
// the given text when this is called.
char32_t InputField::Validate(const std::u32string& text, int pos, char32_t ch) const {
    // Line breaks only where the line type takes them; no other control characters.
    if (ch == '\n') return m_LineType == LineType::MultiLineNewline ? ch : 0;
    if (ch < 0x20 || ch == 0x7F) return 0;
    int len = int(text.size());
    pos = std::clamp(pos, 0, len);
    char32_t last = pos > 0 ? text[pos - 1] : U' ';
    char32_t next = pos < len ? text[pos] : U'\n';
    switch (characterValidation()) {
        case CharacterValidation::None: return ch;
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal: {
            // Nothing may go in front of a leading minus unless the selection covers that minus
            // and is about to replace it. In "-5" with the caret at 0, typing 3 is refused; with
            // the whole text selected, it is accepted.
            bool dashFirst = len > 0 && text[0] == '-';
            bool cursorBeforeDash = pos == 0 && dashFirst;
            int lo = std::min(m_CaretAnchor, m_CaretFocus), hi = std::max(m_CaretAnchor, m_CaretFocus);
            bool dashInSelection = dashFirst && lo == 0 && hi > 0;
            if (cursorBeforeDash && !dashInSelection) return 0;
            if (IsDigit(ch)) return ch;
            if (ch == '-' && pos == 0 && (!dashFirst || dashInSelection)) return ch;
            if ((ch == '.' || ch == ',') && characterValidation() == CharacterValidation::Decimal &&
                !Has(text, U'.') && !Has(text, U','))
                return ch;
            return 0;
        }
        case CharacterValidation::Alphanumeric: return (IsDigit(ch) || IsUpper(ch) || IsLower(ch)) ? ch : 0;
        case CharacterValidation::Name:
            if (IsLetter(ch)) {
                // Capital at the start of each word, small letters inside it.
                if (IsLower(ch) && (pos == 0 || last == ' ')) return ch - 'a' + 'A';
                // A capital after an apostrophe is left alone, so "O'Brien" keeps its B while
                // "JOHN" becomes "John".
                if (IsUpper(ch) && pos > 0 && last != ' ' && last != '\'') return ch - 'A' + 'a';
                return ch;
            }
            // At most one apostrophe, and not at the start, since last is a space there.
            if (ch == '\'' && last != ' ' && last != '\'' && next != '\'' && !Has(text, U'\'')) return ch;
            // A space needs a finished word before it and no space or apostrophe on either side,
            // so words stay one space apart.
            if (ch == ' ' && pos != 0 && last != ' ' && last != '\'' && next != ' ' && next != '\'') return ch;
            return 0;
        case CharacterValidation::EmailAddress:
            if (IsDigit(ch) || IsUpper(ch) || IsLower(ch)) return ch;
            if (ch == '@' && !Has(text, U'@')) return ch;
            if (kEmailSpecial.find(ch) != std::u32string_view::npos) return ch;
            if (ch == '.' && last != '.' && next != '.') return ch;
            return 0;
    }
    return 0;
}

// Filters the whole value, whoever calls it, and refreshes the display even if the result equals
// the current text.
void InputField::set(std::string_view value, bool notify) {
    std::u32string in = TextGenerator::DecodeUtf8(value);
    std::u32string out;
    // Characters one by one, as if typed at the end (with no selection in the way).
    int anchor = m_CaretAnchor, focus = m_CaretFocus;
    // Validate reads the caret members, so they follow the end of the text being built and are put
    // back after the loop. A selection left over from the old text would otherwise affect the
    // minus rule.
    m_CaretAnchor = m_CaretFocus = 0;
    for (char32_t c : in) {
        // The limit counts accepted characters, so refused ones take no room.
        if (m_CharacterLimit > 0 && int(out.size()) >= m_CharacterLimit) break;
        // Text set from code may carry line breaks a single line cannot show.
        if (c == '\r') continue;
        m_CaretAnchor = m_CaretFocus = int(out.size());
        if (char32_t v = Validate(out, int(out.size()), c)) out += v;
    }
    m_CaretAnchor = anchor;
    m_CaretFocus = focus;
    if (out == m_Chars) {
        refreshText();
        return;
    }
    m_Chars = std::move(out);
    int len = int(m_Chars.size());
    // The new text may be shorter, and offsets past its end would break the later replace and
    // substr calls.
    m_CaretAnchor = std::min(m_CaretAnchor, len);
    m_CaretFocus = std::min(m_CaretFocus, len);
    refreshText();
    // Listeners run last, when the text, caret and display already agree.
    if (notify) m_OnValueChanged.Invoke(text());
}

void InputField::setTextComponent(Text* t) {
    m_TextComponent.set(t);
    refreshText();
}

void InputField::setPlaceholder(Graphic* g) {
    m_Placeholder.set(g);
    refreshText();
}

void InputField::setCharacterLimit(int n) {
    // 0 means no limit, and negative values become 0.
    m_CharacterLimit = std::max(0, n);
    if (m_CharacterLimit > 0 && int(m_Chars.size()) > m_CharacterLimit) setText(text());
}

// The new type and line type are stored before the text is set again, because Validate reads both.
void InputField::setContentType(ContentType t) {
    m_ContentType = t;
    if (t != ContentType::Standard) m_LineType = LineType::SingleLine;
    // What was typed before may not be allowed any more.
    setText(text());
    refreshText();
}

void InputField::setLineType(LineType t) {
    m_LineType = t;
    // Only free text can span lines.
    if (t != LineType::SingleLine && m_ContentType != ContentType::Standard) m_ContentType = ContentType::Standard;
    // The other line types refuse line breaks, so the text is set again to drop those it already
    // has: "a" and "b" on two lines become "ab".
    if (t != LineType::MultiLineNewline) setText(text());
}

void InputField::setCaretPosition(int pos) {
    m_CaretAnchor = m_CaretFocus = std::clamp(pos, 0, int(m_Chars.size()));
    // Restarting the blink shows the caret at once after a move, not in the dark half of its
    // cycle.
    m_BlinkStart = Time::unscaledTime();
    updateCaretGraphics();
}

// The anchor is the fixed end of a selection and the focus the moving end; either may be the
// larger.
void InputField::setSelectionAnchorPosition(int pos) {
    m_CaretAnchor = std::clamp(pos, 0, int(m_Chars.size()));
    updateCaretGraphics();
}

void InputField::setSelectionFocusPosition(int pos) {
    m_CaretFocus = std::clamp(pos, 0, int(m_Chars.size()));
    updateCaretGraphics();
}

std::string InputField::selectedText() const {
    int lo = std::min(m_CaretAnchor, m_CaretFocus), hi = std::max(m_CaretAnchor, m_CaretFocus);
    return Utf8(std::u32string_view(m_Chars).substr(size_t(lo), size_t(hi - lo)));
}

// Changes text and caret but neither redraws nor notifies, so callers follow it with changed(). In
// "hello" with anchor 4 and focus 1, putting in "a" replaces "ell", giving "hao" with the caret at
// 2. An empty string just deletes.
void InputField::replaceSelection(const std::u32string& with) {
    int lo = std::min(m_CaretAnchor, m_CaretFocus), hi = std::max(m_CaretAnchor, m_CaretFocus);
    m_Chars.replace(size_t(lo), size_t(hi - lo), with);
    m_CaretAnchor = m_CaretFocus = lo + int(with.size());
}

void InputField::changed() {
    m_BlinkStart = Time::unscaledTime();
    refreshText();
    m_OnValueChanged.Invoke(text());
}

// Characters are checked one by one against the text as it grows, and refused ones are skipped.
// Listeners hear of the whole insertion once.
void InputField::Insert(std::string_view utf8) {
    if (!m_Focused || m_ReadOnly) return;
    bool any = false;
    for (char32_t c : TextGenerator::DecodeUtf8(utf8)) {
        if (c == '\r') continue;
        int pos = std::min(m_CaretAnchor, m_CaretFocus);
        char32_t v = Validate(m_Chars, pos, c);
        if (!v) continue;
        // The limit does not stop a character that replaces a selection, as the text cannot grow
        // by it. At limit 4, inserting "XYZ" over the "bc" of "abcd" gives "aXd", then "aXYd", and
        // stops before Z.
        if (!hasSelection() && m_CharacterLimit > 0 && int(m_Chars.size()) >= m_CharacterLimit) break;
        replaceSelection(std::u32string(1, v));
        any = true;
    }
    if (any) changed();
}

void InputField::Backspace() {
    if (!m_Focused || m_ReadOnly) return;
    if (!hasSelection()) {
        if (m_CaretFocus == 0) return;
        // With no selection, the character before the caret is selected first, so both cases end
        // in the same replacement.
        m_CaretAnchor = m_CaretFocus - 1;
    }
    replaceSelection({});
    changed();
}

void InputField::ForwardDelete() {
    if (!m_Focused || m_ReadOnly) return;
    if (!hasSelection()) {
        if (m_CaretFocus >= int(m_Chars.size())) return;
        // The same approach as Backspace, with the character after the caret.
        m_CaretAnchor = m_CaretFocus + 1;
    }
    replaceSelection({});
    changed();
}

void InputField::MoveLeft(bool extend) {
    if (!m_Focused) return;
    // Without extend, a selection collapses to its left edge and the caret takes no further step:
    // with 1 to 3 selected it lands on 1.
    if (hasSelection() && !extend) {
        setCaretPosition(std::min(m_CaretAnchor, m_CaretFocus));
        return;
    }
    m_CaretFocus = std::max(0, m_CaretFocus - 1);
    if (!extend) m_CaretAnchor = m_CaretFocus;
    m_BlinkStart = Time::unscaledTime();
    updateCaretGraphics();
}

void InputField::MoveRight(bool extend) {
    if (!m_Focused) return;
    // The mirror of MoveLeft: the caret lands on the right edge of the selection.
    if (hasSelection() && !extend) {
        setCaretPosition(std::max(m_CaretAnchor, m_CaretFocus));
        return;
    }
    m_CaretFocus = std::min(int(m_Chars.size()), m_CaretFocus + 1);
    if (!extend) m_CaretAnchor = m_CaretFocus;
    m_BlinkStart = Time::unscaledTime();
    updateCaretGraphics();
}

// Goes to the start of the whole text, not of the current line.
void InputField::MoveTextStart(bool extend) {
    if (!m_Focused) return;
    m_CaretFocus = 0;
    if (!extend) m_CaretAnchor = 0;
    updateCaretGraphics();
}

void InputField::MoveTextEnd(bool extend) {
    if (!m_Focused) return;
    m_CaretFocus = int(m_Chars.size());
    if (!extend) m_CaretAnchor = m_CaretFocus;
    updateCaretGraphics();
}

void InputField::SelectAll() {
    m_CaretAnchor = 0;
    m_CaretFocus = int(m_Chars.size());
    updateCaretGraphics();
}

// A line break goes through Insert and so obeys the read-only flag and the character limit.
// Otherwise submit listeners run while the field is still focused, and the end-of-edit event
// follows.
void InputField::PressReturn() {
    if (!m_Focused) return;
    if (m_LineType == LineType::MultiLineNewline) {
        Insert("\n");
        return;
    }
    m_OnSubmit.Invoke(text());
    DeactivateInputField();
}

void InputField::PressEscape() {
    if (!m_Focused) return;
    // The value event is sent only if there was something to restore; the edit ends either way.
    if (m_Chars != m_OriginalText) {
        m_Chars = m_OriginalText;
        m_CaretAnchor = m_CaretFocus = int(m_Chars.size());
        refreshText();
        m_OnValueChanged.Invoke(text());
    }
    DeactivateInputField();
}

void InputField::ActivateInputField() {
    if (m_Focused || !IsActive() || !IsInteractable()) return;
    // Set before the object is selected, because OnSelect calls this method again and the first
    // test must then stop it.
    m_Focused = true;
    m_OriginalText = m_Chars;
    m_BlinkStart = Time::unscaledTime();
    if (EventSystem* es = EventSystem::current();
        es && !es->alreadySelecting() && es->currentSelectedGameObject() != gameObject())
        es->SetSelectedGameObject(gameObject());
    // With everything selected, the first character typed replaces the old text.
    SelectAll();
    refreshText();
}

void InputField::DeactivateInputField() {
    if (!m_Focused) return;
    // Cleared before the listeners run, so a second call made from one of them returns at once and
    // the end of the edit is reported once.
    m_Focused = false;
    m_CaretAnchor = m_CaretFocus = int(m_Chars.size());
    refreshText();
    m_OnEndEdit.Invoke(text());
}

void InputField::OnPointerDown(PointerEventData& eventData) {
    // Read before the base call, which may select the object and so focus the field. A press that
    // starts the edit thus leaves the whole text selected.
    bool wasFocused = m_Focused;
    Selectable::OnPointerDown(eventData);
    if (!wasFocused || eventData.button != PointerEventData::InputButton::Left) return;
    // A press in a field being edited moves the caret under the pointer (along one line).
    Text* t = textComponent();
    Vector2 local;
    if (!t || !RectTransformUtility::ScreenPointToLocalPointInRectangle(t->rectTransform(), eventData.position,
                                                                        eventData.pressEventCamera(), local))
        return;
    int best = 0;
    float bestDistance = 1e30f;
    // There is one more caret position than there are characters, hence the <=. caretAt measures
    // the text anew for each position, so the cost climbs steeply with length.
    for (int i = 0; i <= int(m_Chars.size()); ++i) {
        Rect r = caretAt(i);
        // On a single line the height of the pointer is ignored; with several lines it is added,
        // so the nearest line wins.
        float d = std::abs(r.x - local.x) + (multiLine() ? std::abs(r.center().y - local.y) : 0);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    setCaretPosition(best);
}

// A click in a field already being edited changes nothing here, as ActivateInputField returns
// early, so the caret placed by the press stays.
void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerEventData::InputButton::Left) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData& eventData) {
    if (!m_Focused) return;
    processFrameInput();
    eventData.Use();
}

void InputField::processFrameInput() {
    EventSystem* es = EventSystem::current();
    if (!es) return;
    // The frame's text before its keys: "abc" then Backspace leaves "ab".
    if (!es->frameText().empty()) Insert(es->frameText());
    for (KeyCode key : es->frameKeys()) {
        // Return or Escape may have ended the edit, and the keys left in the frame must not act on
        // it.
        if (!m_Focused) return;
        switch (key) {
            case KeyCode::Return:
            case KeyCode::KeypadEnter: PressReturn(); break;
            case KeyCode::Escape: PressEscape(); break;
            case KeyCode::Backspace: Backspace(); break;
            case KeyCode::Delete: ForwardDelete(); break;
            case KeyCode::LeftArrow: MoveLeft(false); break;
            case KeyCode::RightArrow: MoveRight(false); break;
            // Up and Down jump to the ends of the text just as Home and End do.
            case KeyCode::Home:
            case KeyCode::UpArrow: MoveTextStart(false); break;
            case KeyCode::End:
            case KeyCode::DownArrow: MoveTextEnd(false); break;
            default: break;
        }
    }
}

void InputField::OnSubmit(BaseEventData&) {
    if (!m_Focused) ActivateInputField();
}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

// Disabling the field in mid-edit still ends the edit and keeps the typed text. The last call
// finds m_Focused false and hides the caret and selection images.
void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
    updateCaretGraphics();
}

// The blink depends on time alone, so the caret has to be checked each frame during an edit.
void InputField::Update() {
    if (m_Focused) updateCaretGraphics();
}

// A password shows one mask character per code point, so an offset into m_Chars also fits the
// shown text. The caret measurements rely on this.
std::u32string InputField::displayed() const {
    return isPassword() ? std::u32string(m_Chars.size(), m_AsteriskChar) : m_Chars;
}

void InputField::refreshText() {
    if (Text* t = textComponent()) {
        // What the player typed is shown as typed, never as markup.
        if (t->supportRichText()) t->setSupportRichText(false);
        std::string shown = Utf8(displayed());
        // This method also runs when nothing has changed, so the component is touched only for a
        // different string.
        if (shown != t->text()) t->setText(std::move(shown));
    }
    // The placeholder depends on the text being empty, not on focus, so it stays during an edit
    // until something is typed.
    if (Graphic* p = placeholder()) p->setEnabled(m_Chars.empty());
    updateCaretGraphics();
}

// Both arguments are offsets from the start of the whole text, and the result is the width of what
// lies between them.
float InputField::prefixWidth(int lineStart, int chars) const {
    Text* t = textComponent();
    if (!t || chars <= lineStart) return 0;
    std::u32string shown = displayed();
    return t->WidthOf(Utf8(std::u32string_view(shown).substr(size_t(lineStart), size_t(chars - lineStart))));
}

// Gives the caret before character pos in the local space of the Text, with y pointing up.
// Positions out of range are clamped.
Rect InputField::caretAt(int pos) const {
    Text* t = textComponent();
    if (!t) return {};
    std::u32string shown = displayed();
    pos = std::clamp(pos, 0, int(shown.size()));
    // The caret's line: line breaks before it; wrapping is not followed.
    int line = 0, lineStart = 0, lines = 1;
    for (int i = 0; i < int(shown.size()); ++i)
        if (shown[i] == '\n') {
            if (i < pos) {
                ++line;
                lineStart = i + 1;
            }
            ++lines;
        }
    int lineEnd = int(shown.find(U'\n', size_t(lineStart)));
    // A failed find turns negative in the cast to int, which means the line runs to the end of the
    // text.
    if (lineEnd < 0) lineEnd = int(shown.size());
    float lineWidth = prefixWidth(lineStart, lineEnd);
    float x = prefixWidth(lineStart, pos);
    float h = t->LineHeight();
    Rect r = t->rectTransform()->rect();
    // The alignment is read as row * 3 + column, with columns left, centre, right and rows top,
    // middle, bottom. Value 5 is row 1, column 2: middle right.
    int a = int(t->alignment());
    float left = a % 3 == 0 ? r.x : (a % 3 == 1 ? r.center().x - lineWidth * 0.5f : r.xMax() - lineWidth);
    float block = h * float(lines);
    float top = a / 3 == 0 ? r.yMax() : (a / 3 == 1 ? r.center().y + block * 0.5f : r.y + block);
    return {left + x, top - h * float(line + 1), 2, h};
}

Rect InputField::caretRect() const { return caretAt(m_CaretFocus); }

Rect InputField::selectionRect() const {
    if (!hasSelection()) return {};
    Rect a = caretAt(std::min(m_CaretAnchor, m_CaretFocus)), b = caretAt(std::max(m_CaretAnchor, m_CaretFocus));
    // One rectangle from the first to the last selected character's line.
    float lo = std::min(a.y, b.y), hi = std::max(a.yMax(), b.yMax());
    // On one line the two carets bound the selection. Across lines the start may lie to the right
    // of the end, so the smaller and larger x are taken.
    float left = a.y == b.y ? a.x : std::min(a.x, b.x);
    float right = a.y == b.y ? b.x : std::max(a.x, b.x);
    return Rect::MinMaxRect(left, lo, std::max(left, right), hi);
}

bool InputField::isCaretVisible() const {
    if (!m_Focused || hasSelection()) return false;
    // A rate of 0 or less means a steady caret and must not reach the division below.
    if (m_CaretBlinkRate <= 0) return true;
    double period = 1.0 / m_CaretBlinkRate;
    // Visible in the first half of each period: at rate 2 that is 0.25 of every 0.5 seconds,
    // counted from the last restart.
    return std::fmod(Time::unscaledTime() - m_BlinkStart, period) < period * 0.5;
}

// Creates the image on first use and keeps it in the handle for later calls. The result is null
// while there is no Text or the Text has no parent to hold a sibling.
Image* InputField::ensureChild(Handle<Image>& handle, const char* name, bool behind) {
    if (Image* img = handle.get()) return img;
    Text* t = textComponent();
    if (!t || !t->transform()->parent()) return nullptr;
    GameObject* go = GameObject::CreateUI(name, t->transform()->parent());
    // The selection goes behind the text, the caret in front.
    int textIndex = t->transform()->GetSiblingIndex();
    // Taking the text's own index puts the image before it, and the next index puts it after;
    // later siblings are drawn on top.
    go->transform()->SetSiblingIndex(behind ? textIndex : textIndex + 1);
    Image* img = go->AddComponent<Image>();
    // The image lies over or under the text and must not take pointer hits meant for the field.
    img->setRaycastTarget(false);
    handle = Handle<Image>(img);
    return img;
}

// Images are created when they first need to show; after that they are switched on and off.
void InputField::updateCaretGraphics() {
    Text* t = textComponent();
    bool showCaret = t && isActiveAndEnabled() && isCaretVisible();
    bool showSelection = t && isActiveAndEnabled() && m_Focused && hasSelection();
    // The image is a sibling of the Text, so the text's local position is added to a rectangle
    // given in text space. With the pivot at the lower-left corner, the position is that corner:
    // origin (10, 5) and caret (-40, -8) give (-30, -3). The two anchors coincide, so sizeDelta is
    // the actual size.
    auto place = [t](Image* img, Rect inText, Color color) {
        RectTransform* rt = img->rectTransform();
        rt->setAnchorMin({0.5f, 0.5f});
        rt->setAnchorMax({0.5f, 0.5f});
        rt->setPivot({0, 0});
        rt->setSizeDelta(inText.size());
        Vector3 origin = t->transform()->localPosition();
        rt->setLocalPosition({origin.x + inText.x, origin.y + inText.y, origin.z});
        if (!(img->color() == color)) img->setColor(color);
    };
    if (Image* caret = showCaret ? ensureChild(m_Caret, "Caret", false) : m_Caret.get()) {
        if (showCaret) place(caret, caretRect(), m_CaretColor);
        // This runs every frame during an edit, so the active state is set only when it differs.
        if (caret->gameObject()->activeSelf() != showCaret) caret->gameObject()->SetActive(showCaret);
    }
    if (Image* sel = showSelection ? ensureChild(m_Selection, "Selection", true) : m_Selection.get()) {
        if (showSelection) place(sel, selectionRect(), m_SelectionColor);
        if (sel->gameObject()->activeSelf() != showSelection) sel->gameObject()->SetActive(showSelection);
    }
}

}  // namespace bv

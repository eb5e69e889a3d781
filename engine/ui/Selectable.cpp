/*
 * Holds a control's pressed, selected and hovered flags, shows them as a tint on its graphic, and
 * finds the next control when the player navigates. Event handlers change a flag and call refresh,
 * which reduces the flags to one state and hands it to DoStateTransition. Enabling puts the
 * control in a list shared by all instances, and disabling or destroying takes it out;
 * FindSelectable searches that list. OnMove asks the overridable FindSelectableOn... methods for a
 * target, and Navigate passes it to the EventSystem, whose select and deselect events come back to
 * set the flag.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/task/Task.h"
#include "engine/ui/AxisEventData.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace bv {

namespace {

// The list doesn't own its entries. As a local static it is built on first use, whatever order
// other statics start in.
std::vector<Selectable*>& Registry() {
    static std::vector<Selectable*> all;
    return all;
}

// The point of r's edge that dir points at (dir in r's local space).
Vector3 PointOnRectEdge(const RectTransform* r, Vector3 dir) {
    if (!r) return {};
    Rect rect = r->rect();
    Vector2 d{dir.x, dir.y};
    // Dividing by the larger component pushes the point out to the edge: (0.5, 0.25) becomes (1,
    // 0.5), the right edge at three quarters of the height. A zero direction gives the centre.
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    if (m > 0) d = {d.x / m, d.y / m};
    return {rect.x + rect.width * (0.5f + d.x * 0.5f), rect.y + rect.height * (0.5f + d.y * 0.5f), 0};
}

// Uses the rectangle's centre rather than the transform's position, which depends on the pivot.
Vector3 WorldCenter(const Selectable* s) {
    const Transform* t = s->transform();
    const RectTransform* r = t->asRectTransform();
    if (!r) return t->position();
    Rect rect = r->rect();
    return t->TransformPoint({rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0});
}

// Explicit is excluded by name because its targets come from the stored links, not from a search.
bool AllowsHorizontal(Selectable::NavigationMode m) { return (int(m) & 1) != 0 && m != Selectable::NavigationMode::Explicit; }
bool AllowsVertical(Selectable::NavigationMode m) { return (int(m) & 2) != 0 && m != Selectable::NavigationMode::Explicit; }

}  // namespace

const std::vector<Selectable*>& Selectable::allSelectables() { return Registry(); }

// Covers a control destroyed while still listed, which would leave a dangling pointer for the next
// search.
Selectable::~Selectable() { std::erase(Registry(), this); }

void Selectable::setInteractable(bool v) {
    if (m_Interactable == v) return;
    m_Interactable = v;
    // A control turned off while selected gives up the selection.
    if (!v) {
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    refresh();
}

// The control's own flag and its canvas groups must both agree, so a control can be Disabled while
// m_Interactable is true.
bool Selectable::IsInteractable() const { return m_Interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Selectable::setTransition(Transition t) {
    if (m_Transition == t) return;
    // The old tint must not stay behind on the graphic.
    if (Graphic* g = targetGraphic(); g && t == Transition::None) g->CrossFadeColor(Color::white(), 0, true, true);
    m_Transition = t;
    refresh(true);
}

void Selectable::setColors(const ColorBlock& colors) {
    m_Colors = colors;
    m_Colors.colorMultiplier = std::clamp(colors.colorMultiplier, 1.0f, 5.0f);
    m_Colors.fadeDuration = std::max(0.0f, colors.fadeDuration);
    refresh(true);
}

// The order of the tests is the priority. While a selected control is held it shows Pressed, and
// on release it shows Selected even with the pointer still over it.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_PointerDown) return SelectionState::Pressed;
    if (m_HasSelection) return SelectionState::Selected;
    if (m_PointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state) {
    if (m_Transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic();
    if (!g) return;
    Color tint = m_Colors.normalColor;
    switch (state) {
        case SelectionState::Normal: tint = m_Colors.normalColor; break;
        case SelectionState::Highlighted: tint = m_Colors.highlightedColor; break;
        case SelectionState::Pressed: tint = m_Colors.pressedColor; break;
        case SelectionState::Selected: tint = m_Colors.selectedColor; break;
        case SelectionState::Disabled: tint = m_Colors.disabledColor; break;
    }
    // m_InstantTransition is how refresh tells this method to skip the fade, since only the state
    // is passed.
    g->CrossFadeColor(tint * m_Colors.colorMultiplier, m_InstantTransition ? 0 : m_Colors.fadeDuration, true, true);
}

void Selectable::refresh(bool instant) {
    bool was = m_InstantTransition;
    // An inactive control takes its tint at once instead of fading. The earlier flag is put back
    // afterwards, so a direct DoStateTransition call, as in FlashState, still fades.
    m_InstantTransition = instant || !isActiveAndEnabled();
    DoStateTransition(currentSelectionState());
    m_InstantTransition = was;
}

void Selectable::FlashState(SelectionState state) {
    if (!isActiveAndEnabled()) return;
    // Each flash takes a new number; one that wakes to find a different number leaves the tint to
    // the later flash. OnDisable also raises it, which cancels a waiting flash.
    uint64_t id = ++m_FlashId;
    DoStateTransition(state);
    float hold = m_Colors.fadeDuration;
    // Back to the real state once the fade in is over, unless another flash came since.
    auto back = [](Selectable* self, uint64_t flash, float seconds) -> Task {
        // The coroutine gets all it needs as parameters, which live in its frame; lambda captures
        // would be gone once FlashState returns.
        float waited = 0;
        while (waited < seconds) {
            co_await NextFrame{};
            Engine* engine = Engine::current();
            // Unscaled time lets the flash end in a paused game. Without an engine, a single frame
            // counts as the whole wait.
            waited += engine ? engine->time().unscaledDeltaTime : seconds;
        }
        if (self->m_FlashId == flash) self->refresh();
    };
    StartTask(this, back(this, id, hold));
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // A selection change already under way is left to finish rather than started again from inside
    // it.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // A control with navigation None doesn't take the selection when clicked, but still records
    // and shows the press.
    if (IsInteractable() && m_Navigation != NavigationMode::None)
        if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject(), &eventData);
    m_PointerDown = true;
    refresh();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    m_PointerDown = false;
    refresh();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_PointerInside = true;
    refresh();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_PointerInside = false;
    refresh();
}

void Selectable::OnSelect(BaseEventData&) {
    m_HasSelection = true;
    refresh();
}

void Selectable::OnDeselect(BaseEventData&) {
    m_HasSelection = false;
    refresh();
}

void Selectable::OnEnable() {
    auto& all = Registry();
    // The check keeps one entry per control even if OnEnable runs more than once.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    // OnDisable cleared the flag, so a control that is the current selection when enabled must
    // pick it up here.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        m_HasSelection = true;
    refresh(true);
}

void Selectable::OnDisable() {
    std::erase(Registry(), this);
    m_PointerInside = false;
    m_PointerDown = false;
    m_HasSelection = false;
    ++m_FlashId;
    // Runs after the flags are cleared, so no hover or press tint remains.
    refresh(true);
}

// Scores each candidate by its distance along dir divided by its squared distance, and keeps the
// highest. With dir to the right, a centre at (10, 0) scores 10 / 100 = 0.1, one at (10, 10)
// scores 10 / 200 = 0.05, and one at (5, 0) wins with 0.2. On a tie the control listed first
// stays.
Selectable* Selectable::FindSelectable(Vector3 dir) const {
    float len = dir.magnitude();
    if (len <= 0) return nullptr;
    dir = dir / len;
    const Transform* t = transform();
    Vector3 localDir = t->InverseTransformDirection(dir);
    // Measures from the edge facing dir, not the centre, so a wide control doesn't count its own
    // half width as distance.
    Vector3 from = t->TransformPoint(PointOnRectEdge(t->asRectTransform(), localDir));
    float best = -std::numeric_limits<float>::infinity();
    Selectable* found = nullptr;
    for (Selectable* s : Registry()) {
        if (s == this || !s->IsInteractable() || s->navigation() == NavigationMode::None) continue;
        if (!s->isActiveAndEnabled()) continue;
        Vector3 to = WorldCenter(s) - from;
        float along = Vector3::Dot(dir, to);
        // Only what lies that way; nearer and straighter ahead scores higher.
        if (along <= 0) continue;
        // A positive along means the offset isn't zero, so this doesn't divide by zero.
        float score = along / to.sqrMagnitude();
        if (score > best) {
            best = score;
            found = s;
        }
    }
    return found;
}

Selectable* Selectable::FindExplicitOr(const ObjectPath<Selectable>& target, Vector3 localDir, bool axisAllowed) const {
    // Explicit mode returns its link even when that is null, and doesn't fall back to a search.
    if (m_Navigation == NavigationMode::Explicit) return target.get(this);
    if (!axisAllowed) return nullptr;
    // The direction follows the control's own rotation: on one turned by 90 degrees, "left"
    // searches along its turned left side.
    return FindSelectable(transform()->TransformDirection(localDir));
}

Selectable* Selectable::FindSelectableOnLeft() const {
    return FindExplicitOr(m_SelectOnLeft, {-1, 0, 0}, AllowsHorizontal(m_Navigation));
}
Selectable* Selectable::FindSelectableOnRight() const {
    return FindExplicitOr(m_SelectOnRight, {1, 0, 0}, AllowsHorizontal(m_Navigation));
}
Selectable* Selectable::FindSelectableOnUp() const {
    return FindExplicitOr(m_SelectOnUp, {0, 1, 0}, AllowsVertical(m_Navigation));
}
Selectable* Selectable::FindSelectableOnDown() const {
    return FindExplicitOr(m_SelectOnDown, {0, -1, 0}, AllowsVertical(m_Navigation));
}

// The event is marked used only when the selection is handed over; with no usable target it stays
// unused.
void Selectable::Navigate(AxisEventData& eventData, Selectable* target) {
    if (!target || !target->isActiveAndEnabled() || !target->IsInteractable()) return;
    EventSystem* es = EventSystem::current();
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(target->gameObject(), &eventData);
    eventData.Use();
}

void Selectable::OnMove(AxisEventData& eventData) {
    switch (eventData.moveDir) {
        // The lookups are virtual, so a subclass can block or redirect a direction without
        // replacing OnMove.
        case MoveDirection::Left: Navigate(eventData, FindSelectableOnLeft()); break;
        case MoveDirection::Right: Navigate(eventData, FindSelectableOnRight()); break;
        case MoveDirection::Up: Navigate(eventData, FindSelectableOnUp()); break;
        case MoveDirection::Down: Navigate(eventData, FindSelectableOnDown()); break;
        case MoveDirection::None: break;
    }
}

// Gives a signed step only when the arrow lies along axis and no control is found that way;
// otherwise 0, which tells the caller to navigate. Right and up are positive, and a reversed
// control flips the sign itself.
float Selectable::AxisStep(const AxisEventData& eventData, int axis, float step) const {
    switch (eventData.moveDir) {
        case MoveDirection::Left: return axis == 0 && !FindSelectableOnLeft() ? -step : 0;
        case MoveDirection::Right: return axis == 0 && !FindSelectableOnRight() ? step : 0;
        case MoveDirection::Down: return axis == 1 && !FindSelectableOnDown() ? -step : 0;
        case MoveDirection::Up: return axis == 1 && !FindSelectableOnUp() ? step : 0;
        case MoveDirection::None: return 0;
    }
    return 0;
}

}  // namespace bv

/*
 * Keeps a value between 0 and 1 and shows it by placing the handle's anchors inside its parent,
 * the track. Pointer, drag and arrow input is turned back into a value and goes through setValue,
 * so snapping, redrawing and notifying happen in one place. A press decides once between two
 * modes: on the handle, later DragTo calls move it; beside it, Update pages each frame. Both modes
 * last until Release, which pointer up and disabling call. Points are compared in the track's
 * local space, so a handle without a RectTransform parent takes no pointer input.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/AxisEventData.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace bv {

namespace {

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

// Snapping rounds to the nearest of the evenly spaced positions: with 5 steps, 0.3 becomes
// round(1.2) / 4 = 0.25.
float Scrollbar::value() const {
    float v = Clamp01(m_Value);
    if (m_NumberOfSteps > 1) v = std::round(v * float(m_NumberOfSteps - 1)) / float(m_NumberOfSteps - 1);
    return v;
}

// Compares snapped values before and after, so a drag that stays within one step neither redraws
// nor notifies.
void Scrollbar::set(float v, bool notify) {
    if (std::isnan(v)) return;
    float before = value();
    m_Value = Clamp01(v);
    float now = value();
    if (now == before) return;
    m_Value = now;
    updateVisuals();
    // Raised last, so a listener that reads the value or the handle sees the new state.
    if (notify) m_OnValueChanged.Invoke(now);
}

void Scrollbar::setSize(float v) {
    if (std::isnan(v)) return;
    float next = Clamp01(v);
    if (next == m_Size) return;
    m_Size = next;
    updateVisuals();
}

// A new step count can move the value by itself, and listeners then hear of it: 0.3 with 3 steps
// becomes round(0.6) / 2 = 0.5.
void Scrollbar::setNumberOfSteps(int n) {
    n = std::max(0, n);
    if (n == m_NumberOfSteps) return;
    float before = value();
    m_NumberOfSteps = n;
    float now = value();
    m_Value = now;
    updateVisuals();
    if (now != before) m_OnValueChanged.Invoke(now);
}

void Scrollbar::setDirection(Direction d) {
    m_Direction = d;
    updateVisuals();
}

void Scrollbar::setHandleRect(RectTransform* rt) {
    m_HandleRect.set(rt);
    updateVisuals();
}

RectTransform* Scrollbar::container() const {
    RectTransform* handle = handleRect();
    return handle ? dynamic_cast<RectTransform*>(handle->parent()) : nullptr;
}

void Scrollbar::updateVisuals() {
    RectTransform* handle = handleRect();
    if (!handle) return;
    int a = axis();
    // The handle's low edge can only travel the part of the track it doesn't cover. Value 0.5 with
    // size 0.2 gives 0.5 * 0.8 = 0.4, so the anchors run from 0.4 to 0.6.
    float movement = Clamp01(value()) * (1 - m_Size);
    // The handle spans the whole track across its axis, whatever the direction was before.
    Vector2 lo{0, 0}, hi{1, 1};
    // Reversed directions mirror the span: value 0 with size 0.2 runs from 0.8 to 1.
    float from = reverseValue() ? 1 - movement - m_Size : movement;
    float to = reverseValue() ? 1 - movement : movement + m_Size;
    (a == 0 ? lo.x : lo.y) = from;
    (a == 0 ? hi.x : hi.y) = to;
    handle->setAnchorMin(lo);
    handle->setAnchorMax(hi);
}

void Scrollbar::PressAt(Vector2 localPoint) {
    if (!IsInteractable()) return;
    RectTransform* handle = handleRect();
    RectTransform* box = container();
    if (!handle || !box) return;
    m_Pressing = true;
    m_PressPoint = localPoint;
    // The handle's rectangle in the container's space.
    Rect hr = handle->rect();
    Vector3 hp = handle->localPosition();
    Rect inBox{hp.x + hr.x, hp.y + hr.y, hr.width, hr.height};
    m_DraggingHandle = inBox.Contains(localPoint);
    // Remembers where the handle was grabbed, so it doesn't jump to centre itself on the pointer.
    m_Offset = m_DraggingHandle ? localPoint - inBox.center() : Vector2{};
}

void Scrollbar::DragTo(Vector2 localPoint) {
    if (!m_Pressing || !IsInteractable()) return;
    // Stored even while paging, because Update aims at the latest pointer position.
    m_PressPoint = localPoint;
    if (!m_DraggingHandle) return;
    RectTransform* handle = handleRect();
    RectTransform* box = container();
    if (!handle || !box) return;
    int a = axis();
    Rect br = box->rect();
    // Where the handle's lower corner would go, measured from the container's lower corner.
    Vector2 centre = localPoint - m_Offset - br.position();
    // Leaves out sizeDelta, so only the anchored part of the handle counts. On a 100 wide track
    // with size 0.2, a centre at 50 gives corner 40, and 40 / 80 is value 0.5.
    Vector2 corner = centre - (handle->rect().size() - handle->sizeDelta()) * 0.5f;
    float parentSize = a == 0 ? br.width : br.height;
    float remaining = parentSize * (1 - m_Size);
    // A handle that fills the track has nowhere to go, and the division below would be by zero.
    if (remaining <= 0) return;
    float position = Axis(corner, a) / remaining;
    setValue(reverseValue() ? 1 - position : position);
}

void Scrollbar::Release() {
    m_Pressing = false;
    m_DraggingHandle = false;
}

void Scrollbar::Update() {
    // Paging while the track is held beside the handle, until the handle reaches the pointer.
    if (!m_Pressing || m_DraggingHandle || !IsInteractable()) return;
    RectTransform* handle = handleRect();
    if (!handle) return;
    Rect hr = handle->rect();
    Vector3 hp = handle->localPosition();
    float lo = Axis({hp.x + hr.x, hp.y + hr.y}, axis());
    float hi = lo + (axis() == 0 ? hr.width : hr.height);
    float p = Axis(m_PressPoint, axis());
    // Paging ends once the pointer lies within the handle's span on the axis; its position across
    // the axis doesn't matter.
    if (p >= lo && p <= hi) return;
    bool towardsLow = p < lo;
    // Low on screen is value 0 unless reversed.
    float step = (towardsLow != reverseValue()) ? -m_Size : m_Size;
    // A handle of size 0 would page by nothing, so it moves by 0.1 instead.
    setValue(value() + (m_Size > 0 ? step : (step < 0 ? -0.1f : 0.1f)));
}

bool Scrollbar::toContainer(const PointerEventData& eventData, Vector2& local) const {
    RectTransform* box = container();
    return box && RectTransformUtility::ScreenPointToLocalPointInRectangle(box, eventData.position,
                                                                         eventData.pressEventCamera(), local);
}

void Scrollbar::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    Vector2 local;
    if (eventData.button == PointerEventData::InputButton::Left && toContainer(eventData, local)) PressAt(local);
}

void Scrollbar::OnPointerUp(PointerEventData& eventData) {
    Selectable::OnPointerUp(eventData);
    if (eventData.button == PointerEventData::InputButton::Left) Release();
}

// Handle drags follow the pointer from the first pixel.
void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

// Usually pointer down has already made the press; pressing again here would replace the grab
// offset with one taken after the pointer moved.
void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || m_Pressing) return;
    Vector2 local;
    if (toContainer(eventData, local)) PressAt(local);
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
    Vector2 local;
    if (eventData.button == PointerEventData::InputButton::Left && toContainer(eventData, local)) DragTo(local);
}

// Drops a held press, so paging doesn't resume when the scrollbar is enabled again.
void Scrollbar::OnDisable() {
    Selectable::OnDisable();
    Release();
}

namespace {
bool ScrollbarHorizontal(int axis) { return axis == 0; }
}  // namespace

// Reporting no neighbour along the scrollbar's own axis under Automatic makes AxisStep return a
// value step instead of letting the arrow navigate away. Other modes keep the base lookup, so an
// explicit link still wins.
Selectable* Scrollbar::FindSelectableOnLeft() const {
    int axis = this->axis();
    if (navigation() == NavigationMode::Automatic && ScrollbarHorizontal(axis)) return nullptr;
    return Selectable::FindSelectableOnLeft();
}
Selectable* Scrollbar::FindSelectableOnRight() const {
    int axis = this->axis();
    if (navigation() == NavigationMode::Automatic && ScrollbarHorizontal(axis)) return nullptr;
    return Selectable::FindSelectableOnRight();
}
Selectable* Scrollbar::FindSelectableOnUp() const {
    int axis = this->axis();
    if (navigation() == NavigationMode::Automatic && !ScrollbarHorizontal(axis)) return nullptr;
    return Selectable::FindSelectableOnUp();
}
Selectable* Scrollbar::FindSelectableOnDown() const {
    int axis = this->axis();
    if (navigation() == NavigationMode::Automatic && !ScrollbarHorizontal(axis)) return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Scrollbar::OnMove(AxisEventData& eventData) {
    if (!IsActive() || !IsInteractable()) {
        Selectable::OnMove(eventData);
        return;
    }
    const int axis = this->axis();
    const bool reverse = reverseValue();
    // One arrow press moves exactly one snap position, 0.25 with 5 steps, or 0.1 when the value is
    // continuous.
    const float step = numberOfSteps() > 1 ? 1.0f / float(numberOfSteps() - 1) : 0.1f;
    if (float delta = AxisStep(eventData, axis, step); delta != 0) {
        // AxisStep counts right and up as positive, so the sign flips for reversed directions to
        // keep the handle moving the way the arrow points.
        setValue(value() + (reverse ? -delta : delta));
        eventData.Use();
        return;
    }
    Selectable::OnMove(eventData);
}

}  // namespace bv

/*
 * Turns pointer positions and arrow presses into a value between two bounds, and that value into
 * anchors for the fill and the handle. Changes to the value go through set(), which clamps,
 * stores, redraws and then tells listeners if asked. Pointer input runs from OnPointerDown or
 * OnDrag through SetValueFromPoint to setNormalizedValue. The press records m_Offset and the drags
 * after it subtract it, so a drag relies on the press that began it. updateVisuals works from
 * stored state alone, so repeating it is harmless.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/AxisEventData.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace bv {

float Slider::clampValue(float v) const {
    // Sorted because the minimum may exceed the maximum, while std::clamp requires lo <= hi.
    float lo = std::min(m_MinValue, m_MaxValue), hi = std::max(m_MinValue, m_MaxValue);
    // Clamping comes before rounding; the setters keep the bounds whole in that mode, so rounding
    // stays in range. From 0 to 10, 2.5 gives 2 and 12 gives 10.
    v = std::clamp(v, lo, hi);
    // nearbyint rounds half to even under the default rounding mode.
    return m_WholeNumbers ? std::nearbyint(v) : v;
}

float Slider::value() const { return clampValue(m_Value); }

void Slider::set(float v, bool notify) {
    if (std::isnan(v)) return;
    float next = clampValue(v);
    if (next == m_Value) return;
    m_Value = next;
    updateVisuals();
    // Listeners run last, so one that reads the slider or sets it again finds the value and
    // visuals already in step.
    if (notify) m_OnValueChanged.Invoke(next);
}

void Slider::setMinValue(float v) {
    if (std::isnan(v) || v == m_MinValue) return;
    m_MinValue = m_WholeNumbers ? std::nearbyint(v) : v;
    set(m_Value, true);
    // set() returns early when the value stays put, yet its fraction still moves: 5 in 0 to 10
    // drops from 0.5 to 0 when the minimum becomes 5.
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    if (std::isnan(v) || v == m_MaxValue) return;
    m_MaxValue = m_WholeNumbers ? std::nearbyint(v) : v;
    set(m_Value, true);
    updateVisuals();
}

void Slider::setWholeNumbers(bool v) {
    if (v == m_WholeNumbers) return;
    m_WholeNumbers = v;
    if (v) {
        // The bounds are rounded before the value, so that set() clamps against whole bounds.
        m_MinValue = std::nearbyint(m_MinValue);
        m_MaxValue = std::nearbyint(m_MaxValue);
    }
    set(m_Value, true);
    updateVisuals();
}

float Slider::normalizedValue() const {
    if (m_MinValue == m_MaxValue) return 0.0f;
    // Also holds for inverted bounds: minimum 10, maximum 0 and value 7 give -3 / -10 = 0.3.
    return Clamp01((value() - m_MinValue) / (m_MaxValue - m_MinValue));
}

void Slider::setNormalizedValue(float v) {
    if (std::isnan(v)) return;
    setValue(Lerp(m_MinValue, m_MaxValue, Clamp01(v)));
}

void Slider::setDirection(Direction d) {
    m_Direction = d;
    updateVisuals();
}

void Slider::setFillRect(RectTransform* rt) {
    m_FillRect.set(rt);
    updateVisuals();
}

void Slider::setHandleRect(RectTransform* rt) {
    m_HandleRect.set(rt);
    updateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    updateVisuals();
}

RectTransform* Slider::clickRect() const {
    RectTransform* r = handleRect();
    if (!r) r = fillRect();
    return r ? dynamic_cast<RectTransform*>(r->parent()) : nullptr;
}

void Slider::SetValueFromPoint(Vector2 localPoint) {
    RectTransform* box = clickRect();
    if (!box) return;
    int axis = this->axis();
    Rect r = box->rect();
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // Measures from the rectangle's origin, less the grab offset. With origin x -100, width 200
    // and no offset, x 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
    Vector2 p = localPoint - r.position() - m_Offset;
    float t = Clamp01((axis == 0 ? p.x : p.y) / size);
    bool reverse = reverseValue();
    setNormalizedValue(reverse ? 1 - t : t);
}

bool Slider::mayDrag(const PointerEventData& eventData) const {
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left;
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!mayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    // Cleared on each accepted press, or an earlier grab of the handle would shift a press on the
    // track.
    m_Offset = {};
    const Camera* cam = eventData.pressEventCamera();
    RectTransform* handle = handleRect();
    Vector2 local;
    if (handle && clickRect() && RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position, cam) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData.position, cam, local)) {
        // Grabbing the handle off-centre does not make it jump.
        m_Offset = local - handle->rect().center();
        // A press on the handle leaves the value alone until a drag moves it.
        return;
    }
    if (RectTransform* box = clickRect();
        box && RectTransformUtility::ScreenPointToLocalPointInRectangle(box, eventData.position, cam, local))
        SetValueFromPoint(local);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& eventData) {
    if (!mayDrag(eventData)) return;
    Vector2 local;
    if (RectTransform* box = clickRect(); box && RectTransformUtility::ScreenPointToLocalPointInRectangle(
                                                     box, eventData.position, eventData.pressEventCamera(), local))
        SetValueFromPoint(local);
}

void Slider::updateVisuals() {
    bool reverse = reverseValue();
    int axis = this->axis();
    float t = normalizedValue();
    auto setAxis = [axis](Vector2 v, float value) {
        (axis == 0 ? v.x : v.y) = value;
        return v;
    };
    if (RectTransform* fill = fillRect()) {
        Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
        if (reverse) {
            // A reversed fill is pinned to the far end: a fraction of 0.3 covers 0.7 to 1. The
            // anchors on the other axis are kept.
            lo = setAxis(lo, 1 - t);
            hi = setAxis(hi, 1);
        } else {
            lo = setAxis(lo, 0);
            hi = setAxis(hi, t);
        }
        fill->setAnchorMin(lo);
        fill->setAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect()) {
        float at = reverse ? 1 - t : t;
        // Both anchors meet at one point, so the handle moves along the axis without being
        // stretched.
        handle->setAnchorMin(setAxis(handle->anchorMin(), at));
        handle->setAnchorMax(setAxis(handle->anchorMax(), at));
    }
}

namespace {
bool SliderHorizontal(int axis) { return axis == 0; }
}  // namespace

Selectable* Slider::FindSelectableOnLeft() const {
    int axis = this->axis();
    // Reporting no neighbour along the slider's own axis is what lets AxisStep turn the arrow into
    // a step. Other navigation modes still look for one.
    if (navigation() == NavigationMode::Automatic && SliderHorizontal(axis)) return nullptr;
    return Selectable::FindSelectableOnLeft();
}
Selectable* Slider::FindSelectableOnRight() const {
    int axis = this->axis();
    if (navigation() == NavigationMode::Automatic && SliderHorizontal(axis)) return nullptr;
    return Selectable::FindSelectableOnRight();
}
Selectable* Slider::FindSelectableOnUp() const {
    int axis = this->axis();
    if (navigation() == NavigationMode::Automatic && !SliderHorizontal(axis)) return nullptr;
    return Selectable::FindSelectableOnUp();
}
Selectable* Slider::FindSelectableOnDown() const {
    int axis = this->axis();
    if (navigation() == NavigationMode::Automatic && !SliderHorizontal(axis)) return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Slider::OnMove(AxisEventData& eventData) {
    if (!IsActive() || !IsInteractable()) {
        Selectable::OnMove(eventData);
        return;
    }
    const int axis = this->axis();
    const bool reverse = reverseValue();
    // A tenth of the range per press, so 0 to 5 moves by 0.5; whole numbers move by 1.
    const float step = wholeNumbers() ? 1.0f : (maxValue() - minValue()) * 0.1f;
    if (float delta = AxisStep(eventData, axis, step); delta != 0) {
        setValue(value() + (reverse ? -delta : delta));
        eventData.Use();
        return;
    }
    // Reached when AxisStep gives 0, so the arrow navigates instead of changing the value.
    Selectable::OnMove(eventData);
}

}  // namespace bv

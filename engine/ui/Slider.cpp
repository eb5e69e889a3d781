#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace bv {

float Slider::clampValue(float v) const {
    float lo = std::min(m_MinValue, m_MaxValue), hi = std::max(m_MinValue, m_MaxValue);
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
    if (notify) m_OnValueChanged.Invoke(next);
}

void Slider::setMinValue(float v) {
    if (std::isnan(v) || v == m_MinValue) return;
    m_MinValue = m_WholeNumbers ? std::nearbyint(v) : v;
    set(m_Value, true);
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
        m_MinValue = std::nearbyint(m_MinValue);
        m_MaxValue = std::nearbyint(m_MaxValue);
    }
    set(m_Value, true);
    updateVisuals();
}

float Slider::normalizedValue() const {
    if (m_MinValue == m_MaxValue) return 0.0f;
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

void Slider::OnEnable() { updateVisuals(); }

void Slider::updateVisuals() {
    bool reverse = m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
    int axis = (m_Direction == Direction::BottomToTop || m_Direction == Direction::TopToBottom) ? 1 : 0;
    float t = normalizedValue();
    auto setAxis = [axis](Vector2 v, float value) {
        (axis == 0 ? v.x : v.y) = value;
        return v;
    };
    if (RectTransform* fill = fillRect()) {
        Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
        if (reverse) {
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
        handle->setAnchorMin(setAxis(handle->anchorMin(), at));
        handle->setAnchorMax(setAxis(handle->anchorMax(), at));
    }
}

}  // namespace bv

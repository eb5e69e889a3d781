#pragma once
// A value between a minimum and a maximum, optionally whole numbers, shown by stretching a fill
// rectangle and moving a handle. Listeners hear every change made through setValue, not those made
// with SetValueWithoutNotify. The player sets it by pressing on the track (the value jumps there)
// or dragging; a press on the handle keeps the handle's offset from the pointer while dragging.
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace bv {

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Slider() = default;
    std::string_view typeName() const override { return "Slider"; }

    // Changing a bound re-clamps the value (and notifies when that moves it). A minimum above the
    // maximum is allowed; the value then stays between the two.
    float minValue() const { return m_MinValue; }
    void setMinValue(float v);
    float maxValue() const { return m_MaxValue; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return m_WholeNumbers; }
    void setWholeNumbers(bool v);

    float value() const;
    // Clamped to the bounds and rounded (half to even) with wholeNumbers; NaN is refused.
    void setValue(float v) { set(v, true); }
    void SetValueWithoutNotify(float v) { set(v, false); }
    // 0 at minValue, 1 at maxValue; 0 when the bounds are equal.
    float normalizedValue() const;
    void setNormalizedValue(float v);

    Direction direction() const { return m_Direction; }
    void setDirection(Direction d);
    // 0 for a horizontal slider, 1 for a vertical one; whether the value grows against the axis.
    int axis() const { return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1; }
    bool reverseValue() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
    RectTransform* fillRect() const { return m_FillRect.get(this); }
    void setFillRect(RectTransform* rt);
    RectTransform* handleRect() const { return m_HandleRect.get(this); }
    void setHandleRect(RectTransform* rt);
    // Path forms, for templates and copies (see ChildReference).
    ChildReference<RectTransform>& fillRectReference() { return m_FillRect; }
    const ChildReference<RectTransform>& fillRectReference() const { return m_FillRect; }
    ChildReference<RectTransform>& handleRectReference() { return m_HandleRect; }
    const ChildReference<RectTransform>& handleRectReference() const { return m_HandleRect; }

    UiEvent<float>& onValueChanged() { return m_OnValueChanged; }

    // The rectangle a pointer sets the value in: the handle's parent, else the fill's parent.
    RectTransform* clickRect() const;
    // Sets the value from a point in clickRect's local space, less the offset of a press on the handle.
    void SetValueFromPoint(Vector2 localPoint);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    // Arrows along the axis step the value (when automatic navigation has no control that way
    // to go to instead, which it never has along the axis); across it they navigate.
    void OnMove(AxisEventData& eventData) override;
    Selectable* FindSelectableOnLeft() const override;
    Selectable* FindSelectableOnRight() const override;
    Selectable* FindSelectableOnUp() const override;
    Selectable* FindSelectableOnDown() const override;

    void OnEnable() override;
    // Paths resolve once the whole tree exists.
    void Start() override { updateVisuals(); }

private:
    void set(float v, bool notify);
    float clampValue(float v) const;
    void updateVisuals();
    bool mayDrag(const PointerEventData& eventData) const;

    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
    Direction m_Direction = Direction::LeftToRight;
    ChildReference<RectTransform> m_FillRect;
    ChildReference<RectTransform> m_HandleRect;
    UiEvent<float> m_OnValueChanged;
    Vector2 m_Offset;
};

}  // namespace bv

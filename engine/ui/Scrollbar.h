#pragma once
// A handle that slides along a track: value (0..1) is where it is, size (0..1) how much of the
// track it covers, numberOfSteps > 1 snaps the value to that many positions. Dragging the handle
// moves it with the pointer; pressing the track beside it pages towards the pointer, one handle
// length per frame while held. Scroll views drive and follow it.
#include <string_view>

#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace bv {

class Scrollbar : public Selectable, public IInitializePotentialDragHandler, public IBeginDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Scrollbar() : Selectable(kUpdate) {}
    std::string_view typeName() const override { return "Scrollbar"; }

    RectTransform* handleRect() const { return m_HandleRect.get(this); }
    void setHandleRect(RectTransform* rt);
    ChildReference<RectTransform>& handleRectReference() { return m_HandleRect; }
    const ChildReference<RectTransform>& handleRectReference() const { return m_HandleRect; }
    Direction direction() const { return m_Direction; }
    void setDirection(Direction d);
    int axis() const { return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1; }
    bool reverseValue() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }

    // Snapped to the steps when there are more than one; NaN is refused.
    float value() const;
    void setValue(float v) { set(v, true); }
    void SetValueWithoutNotify(float v) { set(v, false); }
    float size() const { return m_Size; }
    void setSize(float v);
    // 0 or 1: any value; 2..n: that many positions. Negative is taken as 0.
    int numberOfSteps() const { return m_NumberOfSteps; }
    void setNumberOfSteps(int n);
    UiEvent<float>& onValueChanged() { return m_OnValueChanged; }

    // Pointer steps, in the handle's parent's local space. Pressing on the handle starts a drag;
    // pressing beside it pages while held.
    void PressAt(Vector2 localPoint);
    void DragTo(Vector2 localPoint);
    void Release();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    // Arrows along the axis step the value (when automatic navigation has no control that way
    // to go to instead, which it never has along the axis); across it they navigate.
    void OnMove(AxisEventData& eventData) override;
    Selectable* FindSelectableOnLeft() const override;
    Selectable* FindSelectableOnRight() const override;
    Selectable* FindSelectableOnUp() const override;
    Selectable* FindSelectableOnDown() const override;
    void OnDisable() override;

    void OnEnable() override {
        Selectable::OnEnable();
        updateVisuals();
    }
    void Start() override { updateVisuals(); }
    void Update() override;

private:
    void set(float v, bool notify);
    void updateVisuals();
    RectTransform* container() const;
    bool toContainer(const PointerEventData& eventData, Vector2& local) const;

    ChildReference<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    float m_Value = 0;
    float m_Size = 0.2f;
    int m_NumberOfSteps = 0;
    UiEvent<float> m_OnValueChanged;
    bool m_Pressing = false;
    bool m_DraggingHandle = false;
    Vector2 m_Offset;
    Vector2 m_PressPoint;
};

}  // namespace bv

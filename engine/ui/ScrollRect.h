#pragma once
// A viewport onto larger content that the player drags or scrolls. Dragging moves the content with
// the pointer (rubber-banding past the edges when Elastic); let go, it glides on with its velocity,
// slowed by decelerationRate per second (inertia), and an Elastic content springs back inside the
// viewport over about `elasticity` seconds; Clamped never leaves it, Unrestricted goes anywhere.
// normalizedPosition is (0, 0) at the bottom-left end and (1, 1) at the top-right. Linked
// scrollbars show the position and size and move the content when dragged. Steps in LateUpdate on
// unscaled time, so a paused game still scrolls.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiEvent.h"

namespace bv {

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1 };

    ScrollRect() : Behaviour(kLateUpdate) {}
    std::string_view typeName() const override { return "ScrollRect"; }

    RectTransform* content() const { return m_Content.get(this); }
    void setContent(RectTransform* rt) { m_Content.set(rt); }
    ChildReference<RectTransform>& contentReference() { return m_Content; }
    const ChildReference<RectTransform>& contentReference() const { return m_Content; }
    // The visible area; its own rectangle when not set.
    RectTransform* viewport() const { return m_Viewport.get(this); }
    void setViewport(RectTransform* rt) { m_Viewport.set(rt); }
    ChildReference<RectTransform>& viewportReference() { return m_Viewport; }
    const ChildReference<RectTransform>& viewportReference() const { return m_Viewport; }
    RectTransform* viewRect() const;

    bool horizontal() const { return m_Horizontal; }
    void setHorizontal(bool v) { m_Horizontal = v; }
    bool vertical() const { return m_Vertical; }
    void setVertical(bool v) { m_Vertical = v; }
    MovementType movementType() const { return m_MovementType; }
    void setMovementType(MovementType m) { m_MovementType = m; }
    // Seconds the spring back takes, roughly; at least 0.
    float elasticity() const { return m_Elasticity; }
    void setElasticity(float v) { m_Elasticity = v > 0 ? v : 0; }
    bool inertia() const { return m_Inertia; }
    void setInertia(bool v) { m_Inertia = v; }
    // The share of velocity kept after one second (0 stops at once, 1 never slows); 0..1.
    float decelerationRate() const { return m_DecelerationRate; }
    void setDecelerationRate(float v) { m_DecelerationRate = Clamp01(v); }
    // Units moved per scroll-wheel step.
    float scrollSensitivity() const { return m_ScrollSensitivity; }
    void setScrollSensitivity(float v) { m_ScrollSensitivity = v; }

    Scrollbar* horizontalScrollbar() const { return m_HorizontalScrollbar.get(this); }
    void setHorizontalScrollbar(Scrollbar* s);
    ChildReference<Scrollbar>& horizontalScrollbarReference() { return m_HorizontalScrollbar; }
    const ChildReference<Scrollbar>& horizontalScrollbarReference() const { return m_HorizontalScrollbar; }
    Scrollbar* verticalScrollbar() const { return m_VerticalScrollbar.get(this); }
    void setVerticalScrollbar(Scrollbar* s);
    ChildReference<Scrollbar>& verticalScrollbarReference() { return m_VerticalScrollbar; }
    const ChildReference<Scrollbar>& verticalScrollbarReference() const { return m_VerticalScrollbar; }
    ScrollbarVisibility horizontalScrollbarVisibility() const { return m_HorizontalVisibility; }
    void setHorizontalScrollbarVisibility(ScrollbarVisibility v) { m_HorizontalVisibility = v; }
    ScrollbarVisibility verticalScrollbarVisibility() const { return m_VerticalVisibility; }
    void setVerticalScrollbarVisibility(ScrollbarVisibility v) { m_VerticalVisibility = v; }

    Vector2 velocity() const { return m_Velocity; }
    void setVelocity(Vector2 v) { m_Velocity = v; }
    void StopMovement() { m_Velocity = {}; }
    bool isDragging() const { return m_Dragging; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void setNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const { return normalizedOnAxis(0); }
    void setHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float verticalNormalizedPosition() const { return normalizedOnAxis(1); }
    void setVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
    void SetNormalizedPosition(float value, int axis);

    // Heard whenever the content moved or the view or content changed size: the new position.
    UiEvent<Vector2>& onValueChanged() { return m_OnValueChanged; }

    // Drag and scroll steps with the pointer in the view rectangle's local space. A drag that did
    // not begin (inactive view, not interactable) ignores its later steps.
    void BeginDragAt(Vector2 localCursor);
    void DragTo(Vector2 localCursor);
    void EndDrag();
    // A wheel or two-finger scroll; y up. With only one direction allowed, the larger component
    // scrolls along it.
    void ScrollBy(Vector2 scrollDelta);

    // Pointer handlers (left button only): a press stops the glide, a drag moves the content.
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    // The content's own position, kept on the axes that may not move.
    void SetContentAnchoredPosition(Vector2 position);
    // How far the content must move (plus delta) to sit inside the view; zero when Unrestricted.
    Vector2 CalculateOffset(Vector2 delta) const;
    // The distance a drag of `overStretching` past an edge shows, for a view of viewSize.
    static float RubberDelta(float overStretching, float viewSize);
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

    void OnEnable() override;
    // Scrollbar paths resolve once the whole tree exists.
    void Start() override { OnEnable(); }
    void OnDisable() override;
    void LateUpdate() override;
    // Advances the glide and spring by dt seconds, as LateUpdate does with the frame's time.
    void Step(float deltaTime);

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds& o) const { return min == o.min && max == o.max; }
    };
    void UpdateBounds() const;
    bool toView(const PointerEventData& eventData, Vector2& local) const;
    float normalizedOnAxis(int axis) const;
    void UpdateScrollbars(Vector2 offset);
    void UpdateScrollbarVisibility();
    void linkScrollbar(Scrollbar* bar, int axis, int& listener);
    void unlinkScrollbars();

    ChildReference<RectTransform> m_Content;
    ChildReference<RectTransform> m_Viewport;
    ChildReference<Scrollbar> m_HorizontalScrollbar;
    ChildReference<Scrollbar> m_VerticalScrollbar;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1;
    ScrollbarVisibility m_HorizontalVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalVisibility = ScrollbarVisibility::Permanent;
    UiEvent<Vector2> m_OnValueChanged;

    Vector2 m_Velocity;
    bool m_Dragging = false;
    bool m_Scrolling = false;
    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;
    mutable Bounds m_ViewBounds, m_ContentBounds;
    Bounds m_PrevViewBounds, m_PrevContentBounds;
    Vector2 m_PrevPosition;
    bool m_HasPrev = false;
    Handle<Scrollbar> m_LinkedH, m_LinkedV;
    int m_HListener = 0, m_VListener = 0;
};

}  // namespace bv

/*
 * Moves a content rectangle behind a view. Drags, the wheel, scrollbars and leftover velocity all
 * end in a new content position; UpdateBounds then measures view and content in the view's local
 * space, and CalculateOffset tells from those cached bounds how far the content must move to cover
 * the view again. The bounds therefore have to be fresh before an offset is asked for. Input
 * handlers act at once, while Step, run from LateUpdate, does the springing back and coasting,
 * gathers velocity during a drag, and reports changes to scrollbars and listeners.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace bv {

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Pending layout first: bounds read from a stale layout would jump next frame.
void EnsureLayoutHasRebuilt() {
    if (auto* r = LayoutRebuilder::instance(); r && r->pendingRoots() > 0) r->PerformLayout();
}

}  // namespace

// Without a viewport of its own the object's rectangle serves as the view.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport()) return v;
    return gameObject() ? gameObject()->rectTransform() : nullptr;
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewRect();
    RectTransform* c = content();
    if (!view) return;
    Rect vr = view->rect();
    m_ViewBounds = {vr.position(), vr.position() + vr.size()};
    if (!c) {
        m_ContentBounds = {};
        return;
    }
    // The corners go through world space because content and view may differ in parent, scale or
    // rotation; the result is the box around them, aligned to the view.
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Matrix4x4 toView = view->worldToLocalMatrix();
    // Starting inside out lets the first corner set both ends.
    Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 hi{-lo.x, -lo.y};
    for (Vector3 w : corners) {
        Vector3 p = toView.MultiplyPoint3x4(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Content smaller than the view counts as the view's size, placed by its pivot.
    Vector2 size = hi - lo, centre = (lo + hi) * 0.5f;
    Vector2 excess = m_ViewBounds.size() - size;
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a)
        if (At(excess, a) > 0) {
            // This keeps the pivot's side in place. Content from 40 to 100 in a view from 0 to 100
            // has excess 40; with pivot 1 the centre goes from 70 to 50, so the bounds become 0 to
            // 100 and the top stays.
            At(centre, a) -= At(excess, a) * (At(pivot, a) - 0.5f);
            At(size, a) = At(m_ViewBounds.size(), a);
        }
    m_ContentBounds = {centre - size * 0.5f, centre + size * 0.5f};
}

// Gives the correction needed if the content were moved by delta from where the bounds were
// measured; zero means no gap. For a view from 0 to 100 and content from 0 to 300, a delta of 20
// in x opens a gap on the left and gives -20.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (m_MovementType == MovementType::Unrestricted) return offset;
    Vector2 lo = m_ContentBounds.min, hi = m_ContentBounds.max;
    if (m_Horizontal) {
        lo.x += delta.x;
        hi.x += delta.x;
        float maxOffset = m_ViewBounds.max.x - hi.x, minOffset = m_ViewBounds.min.x - lo.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (m_Vertical) {
        lo.y += delta.y;
        hi.y += delta.y;
        float maxOffset = m_ViewBounds.max.y - hi.y, minOffset = m_ViewBounds.min.y - lo.y;
        // Content shorter than the view sticks to the top.
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float sign = overStretching < 0 ? -1.0f : 1.0f;
    // The result grows ever more slowly and stays below viewSize: in a view of 100, a pull of 100
    // past the edge shows as about 35.5.
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// A critically damped spring: it closes in on the target without swinging, and velocity carries
// its state from one call to the next. The polynomial in e stands in for exp(-x).
float ScrollRect::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (deltaTime <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * deltaTime;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Never past the target.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        // Output equals the target here, so this sets the velocity to zero and the spring comes to
        // rest.
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}

// An axis that may not scroll keeps its present value, whatever the caller passes. The bounds are
// measured again after a move so that later offsets start from the new place.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    Vector2 now = c->anchoredPosition();
    if (!m_Horizontal) position.x = now.x;
    if (!m_Vertical) position.y = now.y;
    if (position.x != now.x || position.y != now.y) {
        c->setAnchoredPosition(position);
        UpdateBounds();
    }
}

float ScrollRect::normalizedOnAxis(int axis) const {
    UpdateBounds();
    float contentSize = At(m_ContentBounds.size(), axis), viewSize = At(m_ViewBounds.size(), axis);
    float viewMin = At(m_ViewBounds.min, axis), contentMin = At(m_ContentBounds.min, axis);
    // With nothing to scroll the division would be by zero or nearly so, and the answer is one end
    // or the other.
    if (contentSize <= viewSize || Approximately(contentSize, viewSize)) return viewMin > contentMin ? 1.0f : 0.0f;
    // A view from 0 to 100 over content from -50 to 250 gives 50 / 200 = 0.25; 0 is the left or
    // bottom end, 1 the right or top.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::setNormalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content();
    if (!c || std::isnan(value)) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    float hidden = At(m_ContentBounds.size(), axis) - At(m_ViewBounds.size(), axis);
    // The inverse of normalizedOnAxis: 0.25 with 200 hidden puts the content's lower edge 50 below
    // the view's. The distance from the present edge is then added to the local position.
    float contentMin = At(m_ViewBounds.min, axis) - value * hidden;
    Vector3 local = c->localPosition();
    float next = (axis == 0 ? local.x : local.y) + contentMin - At(m_ContentBounds.min, axis);
    float& cur = axis == 0 ? local.x : local.y;
    if (std::abs(cur - next) > 0.01f) {
        cur = next;
        c->setLocalPosition(local);
        // Otherwise leftover velocity would carry the content away from the position just set.
        At(m_Velocity, axis) = 0;
        UpdateBounds();
    }
}

void ScrollRect::BeginDragAt(Vector2 localCursor) {
    if (!isActiveAndEnabled() || !content()) return;
    UpdateBounds();
    m_PointerStartLocalCursor = localCursor;
    m_ContentStartPosition = content()->anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::DragTo(Vector2 localCursor) {
    if (!m_Dragging || !isActiveAndEnabled() || !content()) return;
    UpdateBounds();
    // Measured from the start of the drag, not from the last move, so the rubber band's shortening
    // does not add up from one event to the next.
    Vector2 position = m_ContentStartPosition + (localCursor - m_PointerStartLocalCursor);
    // Past an edge the content follows the pointer less and less (rubber band), or not at all.
    Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
    // This brings the content back to the edge; an elastic view then lets it out again by the
    // damped amount, on the side it was pulled to.
    position += offset;
    if (m_MovementType == MovementType::Elastic) {
        for (int a = 0; a < 2; ++a)
            if (At(offset, a) != 0) At(position, a) -= RubberDelta(At(offset, a), At(m_ViewBounds.size(), a));
    }
    SetContentAnchoredPosition(position);
}

// The velocity stays, so the content can coast on after release.
void ScrollRect::EndDrag() { m_Dragging = false; }

void ScrollRect::ScrollBy(Vector2 delta) {
    if (!isActiveAndEnabled() || !content()) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // Down the wheel is up the content.
    delta.y *= -1;
    if (m_Vertical && !m_Horizontal) {
        // A view with one axis takes whichever wheel direction is stronger, so a sideways wheel
        // also scrolls a vertical list.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (m_Horizontal && !m_Vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // The drag's start moves along, or the next DragTo would undo the scroll.
    if (m_Dragging) m_ContentStartPosition += delta * m_ScrollSensitivity;
    Vector2 position = content()->anchoredPosition() + delta * m_ScrollSensitivity;
    // Only a clamped view is held at the edge here; an elastic one may go past it and is pulled
    // back by Step.
    if (m_MovementType == MovementType::Clamped) position += CalculateOffset(position - content()->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
    m_Scrolling = true;
}

bool ScrollRect::toView(const PointerEventData& eventData, Vector2& local) const {
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                                  eventData.pressEventCamera(), local);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // Content still coasting stops here, before any drag has begun.
    m_Velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    Vector2 local;
    if (eventData.button != PointerEventData::InputButton::Left || !toView(eventData, local)) return;
    BeginDragAt(local);
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    Vector2 local;
    if (eventData.button != PointerEventData::InputButton::Left || !toView(eventData, local)) return;
    DragTo(local);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button == PointerEventData::InputButton::Left) EndDrag();
}

void ScrollRect::OnScroll(PointerEventData& eventData) { ScrollBy(eventData.scrollDelta); }

void ScrollRect::LateUpdate() { Step(Time::unscaledDeltaTime()); }

void ScrollRect::Step(float dt) {
    RectTransform* c = content();
    if (!c) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // A zero delta asks how far the content is out of place as it stands.
    Vector2 offset = CalculateOffset({});
    if (!m_Dragging && dt > 0 && (offset.sqrMagnitude() > 0 || m_Velocity.sqrMagnitude() > 0)) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (m_MovementType == MovementType::Elastic && At(offset, a) != 0) {
                float speed = At(m_Velocity, a);
                // In the step after a wheel turn the spring is three times slower, so it works
                // less hard against the wheel.
                float smoothTime = m_Scrolling ? m_Elasticity * 3 : m_Elasticity;
                At(position, a) = SmoothDamp(At(c->anchoredPosition(), a), At(c->anchoredPosition(), a) + At(offset, a),
                                             speed, smoothTime, dt);
                if (std::abs(speed) < 1) speed = 0;
                At(m_Velocity, a) = speed;
            } else if (m_Inertia) {
                // Raising the rate to the power dt makes the decay independent of frame rate: two
                // steps of half the length slow the content as much as one whole step.
                At(m_Velocity, a) *= std::pow(m_DecelerationRate, dt);
                if (std::abs(At(m_Velocity, a)) < 1) At(m_Velocity, a) = 0;
                At(position, a) += At(m_Velocity, a) * dt;
            } else {
                At(m_Velocity, a) = 0;
            }
        }
        if (m_MovementType == MovementType::Clamped) {
            // Coasting may have gone past the edge within this step, so the offset is taken anew
            // for the position about to be set.
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (m_Dragging && m_Inertia && dt > 0) {
        Vector2 newVelocity = (c->anchoredPosition() - m_PrevPosition) / dt;
        // Blending evens out jerky pointer moves: a dt of 0.02 takes a fifth of the new value.
        // Holding still feeds in zeros, so a drag that pauses before release loses its speed.
        m_Velocity = Vector2::Lerp(m_Velocity, newVelocity, std::min(1.0f, dt * 10));
    }
    if (!m_HasPrev || !(m_ViewBounds == m_PrevViewBounds) || !(m_ContentBounds == m_PrevContentBounds) ||
        !(c->anchoredPosition() == m_PrevPosition)) {
        UpdateScrollbars(offset);
        // Stored before the listeners run, so if one of them moves the content, the next step sees
        // the difference and reports it.
        m_PrevPosition = c->anchoredPosition();
        m_PrevViewBounds = m_ViewBounds;
        m_PrevContentBounds = m_ContentBounds;
        m_HasPrev = true;
        m_OnValueChanged.Invoke(normalizedPosition());
    }
    UpdateScrollbarVisibility();
    m_Scrolling = false;
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
    for (int a = 0; a < 2; ++a) {
        Scrollbar* bar = a == 0 ? horizontalScrollbar() : verticalScrollbar();
        if (!bar) continue;
        float contentSize = At(m_ContentBounds.size(), a), viewSize = At(m_ViewBounds.size(), a);
        // The handle shrinks while the content is past its edge: view 100, content 400 and offset
        // 20 give 0.2 instead of 0.25.
        bar->setSize(contentSize > 0 ? Clamp01((viewSize - std::abs(At(offset, a))) / contentSize) : 1);
        // A notifying call would come back through SetNormalizedPosition, which can move the
        // content and stop its velocity.
        bar->SetValueWithoutNotify(normalizedOnAxis(a));
    }
}

void ScrollRect::UpdateScrollbarVisibility() {
    for (int a = 0; a < 2; ++a) {
        Scrollbar* bar = a == 0 ? horizontalScrollbar() : verticalScrollbar();
        ScrollbarVisibility vis = a == 0 ? m_HorizontalVisibility : m_VerticalVisibility;
        if (!bar || vis == ScrollbarVisibility::Permanent) continue;
        // The small margin keeps rounding errors from showing a bar for content that just fits.
        bool needed = At(m_ContentBounds.size(), a) > At(m_ViewBounds.size(), a) + 0.01f;
        if (bar->gameObject()->activeSelf() != needed) bar->gameObject()->SetActive(needed);
    }
}

void ScrollRect::linkScrollbar(Scrollbar* bar, int axis, int& listener) {
    // The linked bar is remembered apart from the configured one, which the setters have already
    // replaced by now; the listener must be removed from the bar it was added to. Linking the same
    // bar again therefore leaves one listener.
    Handle<Scrollbar>& linked = axis == 0 ? m_LinkedH : m_LinkedV;
    if (Scrollbar* old = linked.get()) old->onValueChanged().RemoveListener(listener);
    listener = 0;
    linked = Handle<Scrollbar>(bar);
    if (!bar) return;
    Handle<ScrollRect> self(this);
    listener = bar->onValueChanged().AddListener([self, axis](float v) {
        if (ScrollRect* s = self.get()) s->SetNormalizedPosition(v, axis);
    });
}

void ScrollRect::unlinkScrollbars() {
    linkScrollbar(nullptr, 0, m_HListener);
    linkScrollbar(nullptr, 1, m_VListener);
}

void ScrollRect::setHorizontalScrollbar(Scrollbar* s) {
    m_HorizontalScrollbar.set(s);
    // While disabled the bar is merely stored, and OnEnable links it later.
    if (isActiveAndEnabled()) linkScrollbar(s, 0, m_HListener);
}

void ScrollRect::setVerticalScrollbar(Scrollbar* s) {
    m_VerticalScrollbar.set(s);
    if (isActiveAndEnabled()) linkScrollbar(s, 1, m_VListener);
}

void ScrollRect::OnEnable() {
    linkScrollbar(horizontalScrollbar(), 0, m_HListener);
    linkScrollbar(verticalScrollbar(), 1, m_VListener);
}

void ScrollRect::OnDisable() {
    unlinkScrollbars();
    // Drag events that still arrive are ignored until a new drag begins, and no old speed is left
    // when the object is enabled again.
    m_Dragging = false;
    m_Scrolling = false;
    m_Velocity = {};
}

}  // namespace bv

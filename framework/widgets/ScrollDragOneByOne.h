#pragma once
// A strip of items that a drag moves and a release snaps item by item (the same speed and length
// rule as the pager), fading out the items more than one away from the current one. No scripts.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/task/Task.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"

namespace bv::fw {

class ScrollDragOneByOne : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    ScrollDragOneByOne() = default;
    std::string_view typeName() const override { return "ScrollDragOneByOne"; }

    void Awake() override;
    void Init(int count, float width, float leftPadding, float rightPadding);
    void UpdatePosition();
    void MoveToIndex(int index, bool skipTween);
    void AutoHide(int from, int to);

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    RectTransform* strip() const { return contentRect.get(this); }
    bool isMoving() const { return bool(m_Move); }

    int itemCount = 1;
    float itemWidth = 100;
    float smoothSpeed = 10;
    ChildReference<RectTransform> contentRect;
    float left = 50;
    float right = 50;
    Vector2 startPosition{-1, -1};
    float time = 0;
    int curIndex = -1;
    int lastIndex = -1;

private:
    Task Move(float value, bool skipTween);
    void startMove(float value, bool skipTween);
    void stopMove();
    TaskHandle m_Move;
};

}  // namespace bv::fw

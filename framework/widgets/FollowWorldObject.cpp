/*
 * Follow goes from world position to screen point to a local position in ParentRectTransform, and
 * places UIRectTrans there plus the offset. Its failure exits all come before the first write, so
 * a false result leaves the rectangles untouched.
 */
#include "framework/widgets/FollowWorldObject.h"

#include <algorithm>

#include "engine/ui/RectTransformUtility.h"

namespace bv::fw {

void FollowWorldObject::AddUILinkRectTransform(RectTransform* rect) {
    if (!rect) return;
    // A rectangle listed twice would be shifted twice in each Follow.
    if (std::find(UILinkRectTransList.begin(), UILinkRectTransList.end(), rect) != UILinkRectTransList.end()) return;
    UILinkRectTransList.emplace_back(rect);
}

void FollowWorldObject::Reset() {
    UILinkRectTransList.clear();
    UICamera.reset();
    UIRectTrans.reset();
    ParentRectTransform.reset();
}

bool FollowWorldObject::Follow() {
    RectTransform* ui = UIRectTrans.get();
    RectTransform* parent = ParentRectTransform.get();
    Camera* world = Camera::main();
    if (!ui || !parent || !world) return false;
    Vector3 screen = world->WorldToScreenPoint(transform()->position());
    // Behind the camera the projection comes out mirrored; the element stays where it was.
    if (screen.z < 0) return false;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, {screen.x, screen.y}, UICamera.get(), local))
        return false;
    Vector3 before = ui->localPosition();
    Vector3 after{local.x + offset.x, local.y + offset.y, before.z};
    ui->setLocalPosition(after);
    // If the element goes from (100, 50) to (110, 45), a link at (20, 20) goes to (30, 15).
    Vector3 moved = after - before;
    for (auto& link : UILinkRectTransList)
        if (RectTransform* r = link.get()) r->setLocalPosition(r->localPosition() + moved);
    return true;
}

}  // namespace bv::fw

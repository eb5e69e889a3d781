/*
 * Projects the collider's bounds to the screen with WorldCamera, then turns the screen points into
 * local UI positions with UICamera. Start, Update and setHudRoot all go through UpdateHud, which
 * gives up until both cameras, a mount point and the collider found by Awake are there.
 */
#include "framework/widgets/ColliderHudContainer.h"

#include <cstdint>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransformUtility.h"

namespace bv::fw {

namespace {
RectTransform* ChildRect(RectTransform* root, const char* name) {
    Transform* t = root->Find(name);
    return t ? dynamic_cast<RectTransform*>(t) : nullptr;
}

// Keeps the rectangle's own z, and leaves it where it was when a pointer is null or the conversion
// fails.
void Place(RectTransform* rect, RectTransform* space, Vector3 screen, const Camera* uiCamera) {
    Vector2 local;
    if (!rect || !space) return;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(space, {screen.x, screen.y}, uiCamera, local)) return;
    Vector3 p = rect->localPosition();
    rect->setLocalPosition({local.x, local.y, p.z});
}
}  // namespace

void ColliderHudContainer::Awake() { _collider = GetComponent<Collider>(); }

void ColliderHudContainer::setHudRoot(RectTransform* root) {
    _hudRoot = root;
    _swaped = false;
    if (root) {
        _topMountPoint = ChildRect(root, "Top");
        _bottomMountPoint = ChildRect(root, "Bottom");
        UpdateHud();
    } else {
        _topMountPoint.reset();
        _bottomMountPoint.reset();
    }
}

// Exchanges the handles only; nothing moves until UpdateHud next places them, with "Bottom" then
// at the highest corner.
void ColliderHudContainer::SwapTopAndBottom() {
    std::swap(_topMountPoint, _bottomMountPoint);
    _swaped = !_swaped;
}

void ColliderHudContainer::ResetSwap() {
    if (_swaped) SwapTopAndBottom();
}

bool ColliderHudContainer::UpdateHud() {
    Camera* world = WorldCamera.get();
    Camera* ui = UICamera.get();
    Collider* collider = _collider.get();
    RectTransform* top = _topMountPoint.get();
    RectTransform* bottom = _bottomMountPoint.get();
    if (!world || !ui || (!top && !bottom) || !collider) return false;
    Vector3 position = transform()->position();
    Quaternion rotation = transform()->rotation();
    if (position == _lastPosition && rotation == _lastRotation) return false;
    _lastPosition = position;
    _lastRotation = rotation;

    Bounds b = collider->bounds();
    Vector3 c = world->WorldToScreenPoint(b.center);
    // Behind the camera the projection is mirrored: nothing sensible to show.
    if (c.z < 0) return false;
    Vector3 corners[8];
    b.GetCorners(corners);
    // The start values lie beyond real screen heights, so the first corner replaces both.
    Vector3 highest{0, float(INT32_MIN), 0}, lowest{0, float(INT32_MAX), 0};
    for (const Vector3& corner : corners) {
        Vector3 s = world->WorldToScreenPoint(corner);
        if (s.y > highest.y) highest = s;
        if (s.y < lowest.y) lowest = s;
    }
    // Both points take the centre's x: a highest corner at (410, 620) with the centre at x 400
    // gives (400, 620).
    highest.x = lowest.x = c.x;
    highest.z = lowest.z = c.z;

    RectTransform* root = _hudRoot.get();
    // The root moves first because the mount points are placed in its local space; moving it
    // afterwards would carry them off their targets.
    if (root && root->parent()) Place(root, dynamic_cast<RectTransform*>(root->parent()), c, ui);
    Place(top, root, highest, ui);
    Place(bottom, root, lowest, ui);
    return true;
}

}  // namespace bv::fw

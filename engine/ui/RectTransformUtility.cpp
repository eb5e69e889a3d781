/*
 * Turns a screen point into a ray, meets it with the rectangle's plane, and takes the hit into
 * local space, where the containment test is a plain comparison with the rectangle. Each step
 * builds on the one before, so a miss in the plane test comes back as false through all of them,
 * with the output point set to zero.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace bv {

namespace {

// Overlay rays start in front of everything an overlay canvas can hold.
constexpr float kOverlayRayStart = -100.0f;

}  // namespace

Ray RectTransformUtility::ScreenPointToRay(const Camera* cam, Vector2 screenPoint) {
    if (cam) return cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    return {{screenPoint.x, screenPoint.y, kOverlayRayStart}, Vector3::forward()};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector3& worldPoint) {
    worldPoint = {};
    if (!rect) return false;
    Ray ray = ScreenPointToRay(cam, screenPoint);
    // The sign of the normal does not matter, since it cancels in the division below. An unrotated
    // overlay rectangle at z = 0 gives denom -1 and -100 / -1 = 100, which takes the ray from z =
    // -100 to the plane.
    Vector3 normal = rect->rotation() * Vector3{0, 0, -1};
    float denom = Vector3::Dot(ray.direction, normal);
    if (std::fabs(denom) < 1e-6f) return false;  // edge-on, within float error of cos 90°
    float distance = Vector3::Dot(rect->position() - ray.origin, normal) / denom;
    // A negative distance puts the plane behind the ray's start, where the point would be a
    // mirrored hit.
    if (distance < 0) return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2& localPoint) {
    localPoint = {};
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world)) return false;
    Vector3 local = rect->InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 worldPoint) {
    if (!cam) return {worldPoint.x, worldPoint.y};
    Vector3 s = cam->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
    Rect r = rect->rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Camera* RectTransformUtility::EventCamera(const Canvas* canvas) { return canvas ? canvas->eventCamera() : nullptr; }

}  // namespace bv

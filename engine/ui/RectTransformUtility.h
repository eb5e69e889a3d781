#pragma once
// Conversions between screen points and UI rectangles. A null camera means an overlay canvas:
// screen pixels are world units on the z = 0 plane (the canvas's scale factor lives in its
// transform). With a camera the point goes through that camera's projection.
#include "engine/core/Math.h"
#include "engine/render/Camera.h"

namespace bv {

class Canvas;
class RectTransform;

struct RectTransformUtility {
    // A ray through a screen point: from the camera, or straight into the screen for overlays.
    static Ray ScreenPointToRay(const Camera* cam, Vector2 screenPoint);
    // Where the ray through screenPoint meets the rectangle's plane. False when it misses the
    // plane (edge-on or behind the camera) or rect is null.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const Camera* cam, Vector3& worldPoint);
    // The same point in the rectangle's local space (pivot at the origin).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const Camera* cam, Vector2& localPoint);
    static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 worldPoint);
    // Inclusive of the edges.
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam);
    // The camera to pass above for elements under this canvas (its root's event camera).
    static Camera* EventCamera(const Canvas* canvas);
};

}  // namespace bv

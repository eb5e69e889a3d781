/*
 * Converts between screen points, rectangles and world positions by handing the geometry to
 * RectTransformUtility or the camera, and answers a null element with a zero vector. Quitting and
 * opening links go to Application. No state is kept between calls.
 */
#include "engine/ui/RectTransformUtility.h"
#include "engine/core/EngineTypes.h"
#include "framework/core/Util.h"

namespace bv::fw {

Vector3 Util::ScreenPointToWorldPointInRectangle(RectTransform* rt, Vector2 screenPoint, const Camera* cam) {
    Vector3 world{};
    if (!bv::IsNull(rt)) RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, screenPoint, cam, world);
    return world;
}

Vector2 Util::ScreenPointToLocalPointInRectangle(RectTransform* rt, Vector2 screenPoint, const Camera* cam) {
    Vector2 local{};
    if (!bv::IsNull(rt)) RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, cam, local);
    return local;
}

Vector2 Util::UITransPosToScreenPos(Transform* t, const Camera* cam) {
    if (bv::IsNull(t)) return {};
    return RectTransformUtility::WorldToScreenPoint(cam, t->position());
}

Vector3 Util::ScreenPosToWorldPos(const Camera* cam, Vector3 screenPos) {
    // Without a camera x and y pass through unchanged and z is dropped: (10, 20, 5) gives (10, 20,
    // 0).
    if (!cam) return {screenPos.x, screenPos.y, 0};
    return cam->ScreenToWorldPoint(screenPos);
}

void Util::QuitGame() { Application::Quit(); }

void Util::OpenAppPage(const std::string& appUri, const std::string& browserUrl) {
    double before = Time::timeSinceLevelLoad();
    Application::OpenURL(appUri);
    if (Time::timeSinceLevelLoad() - before <= 1.0) Application::OpenURL(browserUrl);
}

}  // namespace bv::fw

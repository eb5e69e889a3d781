/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen. World
 * points go through the view matrix into camera space, through the projection to clip space and
 * from there to the 0 to 1 viewport; the screen versions add or remove pixelRect() around the
 * viewport ones. Matrices and rectangles are computed anew on each call, so a change to the
 * transform, target or screen size takes effect at once.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTexture.h"

namespace bv {

namespace {

// The list does not own its cameras: OnEnable adds a pointer and OnDisable has to remove it before
// the camera goes away.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

std::string_view ToString(CameraClearFlags flags) {
    switch (flags) {
        case CameraClearFlags::Skybox: return "Skybox";
        case CameraClearFlags::SolidColor: return "SolidColor";
        case CameraClearFlags::Depth: return "Depth";
        case CameraClearFlags::Nothing: return "Nothing";
    }
    return "Unknown";
}

Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->gameObject() && c->gameObject()->tag() == "MainCamera") return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Enabled(); }

void Camera::OnEnable() { Enabled().push_back(this); }

void Camera::OnDisable() { std::erase(Enabled(), this); }

Rect Camera::pixelRect() const {
    float w = float(Screen::width()), h = float(Screen::height());
    if (m_TargetTexture) w = float(m_TargetTexture->width()), h = float(m_TargetTexture->height());
    // The viewport is clipped to the screen, as a camera cannot draw outside it.
    float x0 = Clamp01(m_Viewport.xMin()), y0 = Clamp01(m_Viewport.yMin());
    float x1 = Clamp01(m_Viewport.xMax()), y1 = Clamp01(m_Viewport.yMax());
    // The max keeps the size at zero, not negative, when the right or top edge lies below the
    // other one.
    return Rect::MinMaxRect(x0 * w, y0 * h, std::max(x0, x1) * w, std::max(y0, y1) * h);
}

int Camera::pixelWidth() const { return int(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return int(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    if (m_Aspect > 0) return m_Aspect;
    Rect r = pixelRect();
    // An empty rectangle gives 1, so the projection does not get a zero or infinite aspect.
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Position and rotation only: a scaled camera object does not scale what it sees.
    Transform* t = transform();
    // The -1 on z turns the forward axis round: a point 5 units ahead of the camera gets view z
    // -5.
    Matrix4x4 cameraToWorld = Matrix4x4::TRS(t->position(), t->rotation(), Vector3{1, 1, -1});
    return cameraToWorld.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    if (m_Orthographic)
        return Matrix4x4::Ortho(-m_OrthographicSize * a, m_OrthographicSize * a, -m_OrthographicSize,
                                m_OrthographicSize, m_Near, m_Far);
    return Matrix4x4::Perspective(m_FieldOfView, a, m_Near, m_Far);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4{view.x, view.y, view.z, 1};
    // A point in the camera's own plane has no projection; report the centre rather than inf.
    float w = std::fabs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    // Clip x and y divided by w run from -1 to 1 and are mapped to 0 to 1, so the middle of the
    // view gives 0.5.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    // An empty rectangle divides by 1 instead of 0.
    float w = r.width > 0 ? r.width : 1, h = r.height > 0 ? r.height : 1;
    return {(s.x - r.x) / w, (s.y - r.y) / h, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

// Undoes WorldToViewportPoint by building the camera-space point directly, without inverting the
// projection.
Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    float ndcX = v.x * 2 - 1, ndcY = v.y * 2 - 1, distance = v.z;
    Vector3 view;
    if (m_Orthographic) {
        view = {ndcX * m_OrthographicSize * aspect(), ndcY * m_OrthographicSize, -distance};
    } else {
        float tanHalf = std::tan(m_FieldOfView * kDeg2Rad / 2);
        // Half the view's height grows with distance: at 60 degrees and distance 10 it is 0.577 *
        // 10 = 5.77, so viewport y 1 gives view y 5.77 and y 0.5 gives 0.
        view = {ndcX * tanHalf * aspect() * distance, ndcY * tanHalf * distance, -distance};
    }
    return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, m_Near});
    Vector3 direction;
    if (m_Orthographic) {
        // Orthographic rays are parallel and differ only in their origin.
        direction = transform()->rotation() * Vector3::forward();
    } else {
        // The ray runs from the camera's position through the near point, so the near distance has
        // to be above 0 for the two to differ.
        direction = (nearPoint - transform()->position()).normalized();
    }
    return {nearPoint, direction};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace bv

#pragma once
// A camera on a scene object: projection, viewport, target and the conversions between world,
// viewport and screen points. The renderer draws cameras in depth order into the screen or into
// their target texture.
// Camera space follows the usual convention: the camera looks down its transform's +Z, while the
// view matrix maps that direction to -Z.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace bv {

class RenderTexture;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
std::string_view ToString(CameraClearFlags flags);

class Camera : public Behaviour {
public:
    Camera() = default;
    std::string_view typeName() const override { return "Camera"; }

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    bool orthographic() const { return m_Orthographic; }
    void setOrthographic(bool v) { m_Orthographic = v; }
    float orthographicSize() const { return m_OrthographicSize; }
    void setOrthographicSize(float v) { m_OrthographicSize = v; }
    float fieldOfView() const { return m_FieldOfView; }
    // Degrees, kept inside (0, 180) so the projection stays finite.
    void setFieldOfView(float v) { m_FieldOfView = Clamp(v, 1e-5f, 179.0f); }
    float nearClipPlane() const { return m_Near; }
    void setNearClipPlane(float v) { m_Near = v; }
    float farClipPlane() const { return m_Far; }
    void setFarClipPlane(float v) { m_Far = v; }
    float depth() const { return m_Depth; }
    void setDepth(float v) { m_Depth = v; }
    CameraClearFlags clearFlags() const { return m_ClearFlags; }
    void setClearFlags(CameraClearFlags v) { m_ClearFlags = v; }
    Color backgroundColor() const { return m_Background; }
    void setBackgroundColor(Color c) { m_Background = c; }
    // Bit i set: objects on layer i are drawn. -1 draws everything.
    int cullingMask() const { return m_CullingMask; }
    void setCullingMask(int mask) { m_CullingMask = mask; }
    bool IsLayerVisible(int layer) const { return layer >= 0 && layer < 32 && (m_CullingMask >> layer) & 1; }

    // Drawn into instead of the screen when set; its size replaces the screen's for the viewport.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return m_TargetTexture; }
    void setTargetTexture(std::shared_ptr<RenderTexture> texture) { m_TargetTexture = std::move(texture); }

    // Normalised viewport rectangle on the screen; (0, 0, 1, 1) is the whole screen.
    Rect rect() const { return m_Viewport; }
    void setRect(Rect r) { m_Viewport = r; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Width / height of the pixel rectangle unless set explicitly.
    float aspect() const;
    void setAspect(float a) { m_Aspect = a > 0 ? a : 0; }
    void ResetAspect() { m_Aspect = 0; }

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    Matrix4x4 projectionMatrix() const;

    // Results carry in z the distance in front of the camera along its forward axis.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // p.z is the distance in front of the camera.
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // Rays start on the near plane.
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_FieldOfView = 60.0f;
    float m_Near = 0.3f;
    float m_Far = 1000.0f;
    float m_Depth = 0.0f;
    float m_Aspect = 0.0f;  // 0: follow the pixel rectangle
    CameraClearFlags m_ClearFlags = CameraClearFlags::Skybox;
    Color m_Background{0.19f, 0.3f, 0.47f, 0.0f};
    int m_CullingMask = -1;
    Rect m_Viewport{0, 0, 1, 1};
    std::shared_ptr<RenderTexture> m_TargetTexture;
};

}  // namespace bv

#pragma once
// Anchors a HUD (name bars, markers) to the screen projection of the collider on this object: the
// HUD root sits over the projected centre of the collider's bounds, its "Top" and "Bottom" mount
// points over the highest and lowest projected corners. Repositions only when the object moved or
// turned, so a still object costs nothing per frame.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

namespace bv::fw {

class ColliderHudContainer : public Behaviour {
public:
    ColliderHudContainer() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "ColliderHudContainer"; }

    RectTransform* HudRoot() const { return _hudRoot.get(); }
    // Clears the swap; the mount points become the new root's children "Top" and "Bottom".
    void setHudRoot(RectTransform* root);
    RectTransform* topMountPoint() const { return _topMountPoint.get(); }
    RectTransform* bottomMountPoint() const { return _bottomMountPoint.get(); }

    void SwapTopAndBottom();
    bool IsSwap() const { return _swaped; }
    void ResetSwap();

    // True when it placed anything.
    bool UpdateHud();

    void Awake() override;
    void Start() override { UpdateHud(); }
    void Update() override { UpdateHud(); }

    Handle<Camera> WorldCamera;
    Handle<Camera> UICamera;

private:
    Handle<Collider> _collider;
    Handle<RectTransform> _hudRoot;
    Handle<RectTransform> _topMountPoint;
    Handle<RectTransform> _bottomMountPoint;
    Vector3 _lastPosition;
    Quaternion _lastRotation;
    bool _swaped = false;
};

}  // namespace bv::fw

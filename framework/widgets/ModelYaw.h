#pragma once
// Turns a model about the vertical axis under a horizontal drag: one degree per pixel, to the
// left for a drag to the right. Sits on the UI element that receives the drag (the model view).
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"

namespace bv::fw {

class ModelYaw : public Behaviour, public IDragHandler {
public:
    ModelYaw() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "ModelYaw"; }

    void Update() override;
    void OnDrag(PointerEventData& eventData) override;
    // Turns by a horizontal pointer movement of dx pixels.
    void Turn(float dx);
    void ResetRotation();

    Transform* modelTransform() const { return model.get(); }
    void setModel(Transform* t);
    bool isInited() const { return _inited; }

    Handle<Transform> model;

private:
    bool _inited = false;
    Vector3 _rotAngle;
    Vector3 _rawAngle;
};

}  // namespace bv::fw

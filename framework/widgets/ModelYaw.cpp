/*
 * Reads the model's angles once, on the first Update after a model is set, then keeps a running
 * copy that drags change and resets restore. Drags that arrive before that reading are ignored.
 */
#include "framework/widgets/ModelYaw.h"

namespace bv::fw {

void ModelYaw::setModel(Transform* t) {
    model = t;
    _inited = false;
}

void ModelYaw::Update() {
    if (_inited) return;
    if (Transform* t = model.get()) {
        _rotAngle = _rawAngle = t->localEulerAngles();
        _inited = true;
    }
}

void ModelYaw::OnDrag(PointerEventData& eventData) { Turn(eventData.delta.x); }

void ModelYaw::Turn(float dx) {
    Transform* t = model.get();
    if (!_inited || !t) return;
    _rotAngle -= Vector3{0, dx, 0};
    t->setLocalEulerAngles(_rotAngle);
}

void ModelYaw::ResetRotation() {
    _rotAngle = _rawAngle;
    if (Transform* t = model.get(); t && _inited) t->setLocalEulerAngles(_rotAngle);
}

}  // namespace bv::fw

#pragma once
// A bullet flying straight from `from` to `to`, optionally facing its flight direction.
// Setting `from` moves the object there at once.
#include "engine/core/Transform.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class TweenBulletStraightPosition : public ValueTween<Vector3> {
public:
    std::string_view typeName() const override { return "TweenBulletStraightPosition"; }
    bool autoRatate = false;
    bool isGlobal = false;

    Vector3 getFrom() const { return from; }
    void setFrom(Vector3 v) {
        from = v;
        curPos = v;
        Apply();
    }

protected:
    void Apply() override {
        if (isGlobal) transform()->setPosition(curPos);
        else transform()->setLocalPosition(curPos);
    }
    void OnInitTween() override {
        if (!autoRatate) return;
        Vector3 dir = to - from;
        if (dir.sqrMagnitude() <= 0) return;  // no direction to face
        Quaternion look = Quaternion::LookRotation(dir.normalized());
        if (isGlobal) transform()->setRotation(look);
        else transform()->setLocalRotation(look);
    }
};

}  // namespace bv::fw

#pragma once
// Keeps a UI rectangle over the screen projection of this object (seen by the main camera), with
// an offset; linked rectangles move by the same amount and keep their distance to it.
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"

namespace bv::fw {

class FollowWorldObject : public Behaviour {
public:
    FollowWorldObject() : Behaviour(kLateUpdate) {}
    std::string_view typeName() const override { return "FollowWorldObject"; }

    // Adds a rectangle once.
    void AddUILinkRectTransform(RectTransform* rect);
    // Empties the links and forgets the three references.
    void Reset();
    // Places the rectangles now; false when nothing moved (missing pieces, behind the camera).
    bool Follow();

    void LateUpdate() override { Follow(); }

    Handle<Camera> UICamera;
    Handle<RectTransform> UIRectTrans;
    Handle<RectTransform> ParentRectTransform;
    Vector2 offset;
    std::vector<Handle<RectTransform>> UILinkRectTransList;
};

}  // namespace bv::fw

#pragma once
// An invisible hit area shaped like a rectangle on the ground: Size (x by z, centred on
// TouchTransform) is projected with MainCamera, and a screen point hits when it lies strictly
// inside the projected quadrilateral.
#include <array>
#include <string_view>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"

namespace bv::fw {

class Touchable3DGrid : public Graphic {
public:
    Touchable3DGrid() = default;
    std::string_view typeName() const override { return "Touchable3DGrid"; }

    void Awake() override { UpdateCorners(); }
    // The corner offsets from Size.
    void UpdateCorners();

    bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const override;
    bool CheckPoint(Vector2 screenPoint) const;

    Handle<Camera> MainCamera;
    Handle<Transform> TouchTransform;
    Vector2 Size{1, 1};
    Vector3 lt, rt, rb, lb;

protected:
    void OnPopulateMesh(VertexHelper& vh) override { vh.Clear(); }
};

}  // namespace bv::fw

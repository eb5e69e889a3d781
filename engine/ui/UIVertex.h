#pragma once
// One vertex of a UI graphic's mesh, as graphics build it and mesh effects rewrite it.
#include "engine/core/Math.h"

namespace bv {

struct UIVertex {
    Vector3 position;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vector2 uv0;
    Vector2 uv1;
    Vector2 uv2;
    Vector2 uv3;

    static UIVertex simpleVert() { return {}; }
};

}  // namespace bv

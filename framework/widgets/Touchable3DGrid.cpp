/*
 * Tests a screen point against a ground rectangle projected through MainCamera, by checking on
 * which side of each edge the point lies.
 */
#include "framework/widgets/Touchable3DGrid.h"

namespace bv::fw {

void Touchable3DGrid::UpdateCorners() {
    float w = Size.x / 2, h = Size.y / 2;
    lt = {-w, 0, h};
    rt = {w, 0, h};
    rb = {w, 0, -h};
    lb = {-w, 0, -h};
}

bool Touchable3DGrid::Raycast(Vector2 screenPoint, const Camera*) const { return CheckPoint(screenPoint); }

bool Touchable3DGrid::CheckPoint(Vector2 s) const {
    const Camera* cam = MainCamera.get();
    const Transform* t = TouchTransform.get();
    if (!cam || !t) return false;
    Vector3 origin = t->position();
    auto project = [&](Vector3 offset) {
        Vector3 p = cam->WorldToScreenPoint(origin + offset);
        return Vector2{p.x, p.y};
    };
    // The edges rb->lb, lb->lt, lt->rt, rt->rb.
    const std::array<Vector2, 4> q{project(rb), project(lb), project(lt), project(rt)};
    // The sign depends on the winding seen on screen, so four of either kind mean inside. For a
    // square from (0,0) to (10,10), the point (5,5) gives 50 four times, while (0,5) gives one
    // zero and misses.
    int positive = 0, negative = 0;
    for (size_t i = 0; i < 4; ++i) {
        Vector2 a = q[i], b = q[(i + 1) % 4];
        float cross = (b.x - a.x) * (s.y - a.y) - (b.y - a.y) * (s.x - a.x);
        if (cross > 0) ++positive;
        else if (cross < 0) ++negative;
    }
    return positive == 4 || negative == 4;
}

}  // namespace bv::fw

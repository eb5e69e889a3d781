#pragma once
// A five-axis radar chart drawn as a UI mesh: a fan of triangles from a centre point to one point
// on each axis, each pulled in from its axis end by that axis's percentage. The centre and the
// axis ends are rectangles placed in the template (their anchored positions are the geometry).
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/Graphic.h"

namespace bv::fw {

class Radar : public Graphic {
public:
    static constexpr int kAxes = 5;

    Radar() : Graphic(kUpdate) {}
    std::string_view typeName() const override { return "Radar"; }

    // Ignored outside 0..Percents.size() - 1.
    void SetPercent(int index, float value);
    void Refresh();
    void Update() override;

    const std::array<Vector2, kAxes + 1>& vertexes() const { return _vertexes; }
    bool isDirty() const { return _isDirty; }

    // The centre first, then one end point per axis.
    std::vector<ChildReference<RectTransform>> MaxPoints;
    std::array<float, kAxes> Percents{1, 1, 1, 1, 1};

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::array<Vector2, kAxes + 1> _vertexes{};
    bool _isDirty = true;
};

}  // namespace bv::fw

#pragma once
// Finds the graphics under a screen point across every active canvas, topmost first, in the
// order the renderer draws them: overlay canvases over camera ones, then camera depth, sorting
// layer, sorting order, canvas order and the draw order inside a canvas. Only active, enabled
// raycast-target graphics count; canvas groups that do not block rays, masks and rect masks
// that clip the point away, and graphics turned away from the camera are skipped.
// Every canvas takes part; a disabled GraphicRaycaster on a canvas takes it out.
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/RaycastResult.h"

namespace bv {

class GraphicRaycaster : public Behaviour {
public:
    GraphicRaycaster() = default;
    std::string_view typeName() const override { return "GraphicRaycaster"; }

    // Graphics whose front faces away from the event camera are not hit (world and camera canvases).
    bool ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void setIgnoreReversedGraphics(bool v) { m_IgnoreReversedGraphics = v; }

    // Appends every hit, topmost first, to out (which is cleared first).
    static void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out);
    // The topmost hit, or an invalid result.
    static RaycastResult RaycastTop(Vector2 screenPoint);

private:
    bool m_IgnoreReversedGraphics = true;
};

}  // namespace bv

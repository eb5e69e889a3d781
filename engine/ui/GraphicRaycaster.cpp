/*
 * Finds the graphics under a screen point and orders them topmost first. Each eligible canvas is
 * walked depth first in draw order, carrying world matrices, rectangles and group blocking down
 * the tree, and every hit is appended to one shared list. That list is then sorted across canvases
 * by overlay, camera, sorting values and draw depth. Nested canvases with their own sorting are
 * left out of their parent's walk and get one of their own, so no graphic is collected twice.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/SortingLayer.h"

namespace bv {

namespace {

// A result together with the keys that only the sort needs; these are dropped when results are
// copied out.
struct Hit {
    RaycastResult result;
    bool overlay;
    float cameraDepth;
    size_t canvasSequence;
};

// Where a node sits: its world matrix and its local rectangle. The walk derives a child's from its
// parent's, so each node costs one matrix product however deep it is.
struct Place {
    Matrix4x4 world;
    Rect rect;
};

Place ChildPlace(const Place& parent, const Transform* t) {
    Place out;
    Vector3 local;
    if (const RectTransform* rt = t->asRectTransform()) {
        // RectTransform::rect and localPosition, from the rectangle the walk already has.
        const Rect& p = parent.rect;
        // The anchors take a share of the parent's size and sizeDelta is added. A parent 200 wide
        // with anchors 0.25 and 0.75 and a sizeDelta of 10 gives 0.5 * 200 + 10 = 110; with pivot
        // 0.5 the local rectangle starts at x = -55.
        Vector2 size = Vector2::Scale(p.size(), rt->anchorMax() - rt->anchorMin()) + rt->sizeDelta();
        Vector2 pivot = rt->pivot();
        out.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        // The point inside the anchor span that the pivot hangs from. In the same example it is
        // 0.25 + 0.5 * 0.5 = 0.5, so a parent rectangle starting at x = -100 gives -100 + 200 *
        // 0.5 = 0 before anchoredPosition is added.
        Vector2 anchorRef = rt->anchorMin() + Vector2::Scale(rt->anchorMax() - rt->anchorMin(), pivot);
        Vector2 pos = p.position() + Vector2::Scale(p.size(), anchorRef) + rt->anchoredPosition();
        local = {pos.x, pos.y, rt->anchoredPosition3D().z};
    } else {
        local = t->localPosition();
    }
    out.world = parent.world * Matrix4x4::TRS(local, t->localRotation(), t->localScale());
    return out;
}

// The ray through the screen point in the node's plane, in its local space: false when the ray
// runs along the plane or the plane is behind the ray's start.
bool LocalHit(const Place& place, const Ray& ray, Vector2& local, Vector3& world) {
    // The matrix columns are the node's origin and its local x and y axes in world space, scale
    // included; their cross product is the plane's normal.
    const Matrix4x4& m = place.world;
    Vector3 o{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    Vector3 ex{m.at(0, 0), m.at(1, 0), m.at(2, 0)};
    Vector3 ey{m.at(0, 1), m.at(1, 1), m.at(2, 1)};
    Vector3 n = Vector3::Cross(ex, ey);
    float denom = Vector3::Dot(ray.direction, n);
    float scale = n.magnitude();
    // The limit on denom grows with the normal's length, so a tiny or huge scale does not change
    // which angles count as edge-on. The first test rejects a node scaled to nothing, before the
    // division.
    if (scale < 1e-12f || std::fabs(denom) < 1e-6f * scale) return false;  // edge-on
    float t = Vector3::Dot(o - ray.origin, n) / denom;
    if (t < 0) return false;
    world = ray.GetPoint(t);
    Vector3 d = world - o;
    // Solves d = x * ex + y * ey through dot products, which stays right when the axes are scaled
    // or skewed. With ex = (2,0,0), ey = (0,1,0) and d = (6,3,0): xx = 4, xy = 0, yy = 1, det = 4,
    // dx = 12, dy = 3, giving local (3, 3).
    float xx = Vector3::Dot(ex, ex), xy = Vector3::Dot(ex, ey), yy = Vector3::Dot(ey, ey);
    float det = xx * yy - xy * xy;
    if (std::fabs(det) < 1e-20f) return false;
    float dx = Vector3::Dot(d, ex), dy = Vector3::Dot(d, ey);
    local = {(dx * yy - dy * xy) / det, (dy * xx - dx * xy) / det};
    return true;
}

bool Inside(const Rect& r, Vector2 p, Vector4 padding) {
    // Edges count as inside. Padding is left, bottom, right, top, and positive values shrink the
    // area.
    return p.x >= r.xMin() + padding.x && p.x <= r.xMax() - padding.z && p.y >= r.yMin() + padding.y &&
           p.y <= r.yMax() - padding.w;
}

// Walks one sorting canvas in draw order, collecting the graphics the point hits.
class CanvasWalk {
public:
    // Reversed graphics can only be judged against a viewing direction, so the option is off
    // without a camera and m_View is then not read. Depth starts at zero for each walker, so one
    // is made per canvas.
    CanvasWalk(Vector2 point, const Camera* cam, bool ignoreReversed, Hit base, std::vector<Hit>& out)
        : m_Point(point),
          m_Camera(cam),
          m_Ray(RectTransformUtility::ScreenPointToRay(cam, point)),
          m_IgnoreReversed(ignoreReversed && cam),
          m_Base(base),
          m_Out(out) {
        if (cam) m_View = cam->transform()->rotation() * Vector3::forward();
    }

    void visitRoot(GameObject* obj, bool blocks) {
        Place place;
        // Only the starting node asks its transform for the full world matrix; everything below is
        // derived from it.
        place.world = obj->transform()->localToWorldMatrix();
        if (RectTransform* rt = obj->rectTransform()) place.rect = rt->rect();
        visit(obj, place, blocks, true);
    }

private:
    // The blocks flag is passed by value, so a canvas group changes it for its own object and
    // descendants but not for siblings. Nothing is tested until all components have been read, so
    // a group listed after the graphic still applies to it.
    void visit(GameObject* obj, const Place& place, bool blocks, bool isRoot) {
        if (!obj->activeInHierarchy()) return;
        Graphic* graphic = nullptr;
        Mask* mask = nullptr;
        RectMask2D* rectMask = nullptr;
        for (const auto& c : obj->components()) {
            Component* comp = c.get();
            // The type bits stand in for a dynamic_cast on every component; the static casts below
            // rely on them being correct. Of several enabled graphics or masks on one object, the
            // first counts.
            const uint32_t bits = comp->typeBits();
            if (!bits) continue;
            if (bits & ui_bits::kGraphic) {
                auto* g = static_cast<Graphic*>(comp);
                if (!graphic && g->isActiveAndEnabled()) graphic = g;
            } else if (bits & ui_bits::kCanvas) {
                auto* nested = static_cast<Canvas*>(comp);
                // A nested canvas that sorts on its own is walked as its own entry.
                if (!isRoot && nested->enabled() && nested->overrideSorting()) return;
            } else if (bits & ui_bits::kCanvasGroup) {
                auto* group = static_cast<CanvasGroup*>(comp);
                // A disabled group has no effect. One that ignores its parents starts afresh from
                // true, so it can take hits again below a group that had turned them off.
                if (group->enabled())
                    blocks = (group->ignoreParentGroups() ? true : blocks) && group->blocksRaycasts();
            } else if (bits & ui_bits::kMask) {
                auto* m = static_cast<Mask*>(comp);
                if (!mask && m->isActiveAndEnabled()) mask = m;
            } else if (bits & ui_bits::kRectMask2D) {
                auto* rm = static_cast<RectMask2D*>(comp);
                if (!rectMask && rm->isActiveAndEnabled()) rectMask = rm;
            }
        }
        const bool isRect = obj->transform()->asRectTransform() != nullptr;
        Vector2 local;
        Vector3 world;
        // The plane is intersected only if something here needs it; local and world hold values
        // only when onPlane is true.
        const bool onPlane = isRect && (graphic || mask || rectMask) && LocalHit(place, m_Ray, local, world);
        // Tested before the masks below can end the visit, so the masking object's own graphic is
        // still numbered and tested.
        if (graphic) test(*graphic, place, blocks, onPlane, local, world);
        // Clipped children cannot be hit where the mask cuts them away.
        if (mask && mask->graphic() && !(onPlane && Inside(place.rect, local, {}))) return;
        // Returning here skips the whole subtree, which is also what happens when the ray misses
        // the plane.
        if (rectMask && !(onPlane && Inside(place.rect, local, rectMask->padding()))) return;
        for (size_t i = 0; i < obj->childCount(); ++i) {
            GameObject* child = obj->child(i);
            if (!child->activeInHierarchy()) continue;
            visit(child, ChildPlace(place, child->transform()), blocks, false);
        }
    }

    void test(Graphic& g, const Place& place, bool blocks, bool onPlane, Vector2 local, Vector3 world) {
        // Taken before any rejection, so graphics that cannot be hit use up a number too. Later
        // drawn means a higher depth.
        int depth = m_Depth++;
        if (!blocks || !g.raycastTarget() || !onPlane || !Inside(place.rect, local, {})) return;
        if (m_IgnoreReversed) {
            const Matrix4x4& m = place.world;
            // With a camera looking along +z, an unrotated rectangle gives a positive dot product
            // and is kept; turned 180 degrees about y it gives a negative one and is dropped.
            Vector3 facing = Vector3::Cross({m.at(0, 0), m.at(1, 0), m.at(2, 0)}, {m.at(0, 1), m.at(1, 1), m.at(2, 1)});
            // The front of a rectangle faces along +z of its local space.
            if (Vector3::Dot(facing, m_View) <= 0) return;
        }
        Hit h = m_Base;
        h.result.gameObject = g.gameObject();
        h.result.graphic = &g;
        h.result.depth = depth;
        h.result.worldPosition = world;
        h.result.screenPosition = m_Point;
        // Without a camera the distance keeps its default; the sort does not use it.
        if (m_Camera) h.result.distance = (world - m_Camera->transform()->position()).magnitude();
        m_Out.push_back(h);
    }

    Vector2 m_Point;
    const Camera* m_Camera;
    Ray m_Ray;
    bool m_IgnoreReversed;
    Vector3 m_View;
    Hit m_Base;
    std::vector<Hit>& m_Out;
    int m_Depth = 0;
};

}  // namespace

void GraphicRaycaster::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out) {
    // Cleared first, so earlier contents never survive, even when there is no registry.
    out.clear();
    auto* registry = CanvasUpdateRegistry::instance();
    if (!registry) return;
    std::vector<Hit> hits;
    size_t sequence = 0;
    for (Canvas* c : registry->canvases()) {
        if (!c->isActiveAndEnabled() || !c->gameObject()->activeInHierarchy()) continue;
        // A nested canvas without its own sorting is covered by the walk of the canvas above it.
        if (!c->isRootCanvas() && !c->overrideSorting()) continue;
        ++sequence;
        bool ignoreReversed = true;
        // A canvas without a raycaster is still walked, ignoring reversed graphics; a disabled
        // raycaster takes the canvas out.
        if (auto* raycaster = c->GetComponent<GraphicRaycaster>()) {
            if (!raycaster->enabled()) continue;
            ignoreReversed = raycaster->ignoreReversedGraphics();
        }
        // A nested canvas is seen through its root's camera and render mode, while the sorting
        // values below are its own.
        Canvas* root = c->rootCanvas();
        Camera* cam = root->eventCamera();
        bool overlay = cam == nullptr;
        // A world-space canvas needs an active camera that shows its layer; without a camera it is
        // skipped, not treated as an overlay.
        if (root->renderMode() == RenderMode::WorldSpace) {
            if (!cam || !cam->isActiveAndEnabled() || !cam->IsLayerVisible(c->gameObject()->layer())) continue;
        }
        if (cam && !cam->pixelRect().Contains(screenPoint)) continue;
        Hit base;
        base.overlay = overlay;
        base.cameraDepth = cam ? cam->depth() : std::numeric_limits<float>::infinity();
        base.canvasSequence = sequence;
        base.result.eventCamera = cam;
        base.result.sortingLayer = SortingLayer::GetLayerValueFromID(c->sortingLayerID());
        base.result.sortingOrder = c->renderOrder();
        GameObject* obj = c->gameObject();
        // The walk starts at this object and sees no ancestors, so groups above it are evaluated
        // here.
        bool blocks = obj->parent() ? CanvasGroup::AllowsRaycasts(obj->parent()) : true;
        CanvasWalk(screenPoint, cam, ignoreReversed, base, hits).visitRoot(obj, blocks);
    }
    // Larger values come first at each step, and a later key matters only when all earlier ones
    // tie: sorting order 5 beats order 2 whatever their depths. Sequence differs between canvases
    // and depth within one, so two hits never tie completely.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.overlay != b.overlay) return a.overlay;
        if (a.cameraDepth != b.cameraDepth) return a.cameraDepth > b.cameraDepth;
        if (a.result.sortingLayer != b.result.sortingLayer) return a.result.sortingLayer > b.result.sortingLayer;
        if (a.result.sortingOrder != b.result.sortingOrder) return a.result.sortingOrder > b.result.sortingOrder;
        if (a.canvasSequence != b.canvasSequence) return a.canvasSequence > b.canvasSequence;
        return a.result.depth > b.result.depth;
    });
    out.reserve(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        // Set after sorting, so index 0 is the topmost hit.
        hits[i].result.index = int(i);
        out.push_back(hits[i].result);
    }
}

RaycastResult GraphicRaycaster::RaycastTop(Vector2 screenPoint) {
    std::vector<RaycastResult> hits;
    RaycastAll(screenPoint, hits);
    // A miss returns a default-constructed result.
    return hits.empty() ? RaycastResult{} : hits.front();
}

}  // namespace bv

#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>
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

struct Hit {
    RaycastResult result;
    bool overlay;
    float cameraDepth;
    size_t canvasSequence;
};

bool LocalPointIn(const RectTransform* rt, Vector2 screen, const Camera* cam, Vector4 padding, Vector3* world) {
    Vector3 w;
    if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, screen, cam, w)) return false;
    Vector3 l = rt->InverseTransformPoint(w);
    Rect r = rt->rect();
    if (world) *world = w;
    return l.x >= r.xMin() + padding.x && l.x <= r.xMax() - padding.z && l.y >= r.yMin() + padding.y &&
           l.y <= r.yMax() - padding.w;
}

// Walks one sorting canvas in draw order, collecting the graphics the point hits.
class CanvasWalk {
public:
    CanvasWalk(Vector2 point, const Camera* cam, bool ignoreReversed, Hit base, std::vector<Hit>& out)
        : m_Point(point), m_Camera(cam), m_IgnoreReversed(ignoreReversed && cam), m_Base(base), m_Out(out) {}

    void visit(GameObject* obj, bool blocks, bool isRoot) {
        if (!obj->activeInHierarchy()) return;
        Graphic* graphic = nullptr;
        Mask* mask = nullptr;
        RectMask2D* rectMask = nullptr;
        for (const auto& c : obj->components()) {
            Component* comp = c.get();
            if (!comp->isBehaviour()) continue;
            if (auto* g = dynamic_cast<Graphic*>(comp)) {
                if (!graphic && g->isActiveAndEnabled()) graphic = g;
            } else if (auto* nested = dynamic_cast<Canvas*>(comp)) {
                // A nested canvas that sorts on its own is walked as its own entry.
                if (!isRoot && nested->enabled() && nested->overrideSorting()) return;
            } else if (auto* group = dynamic_cast<CanvasGroup*>(comp)) {
                if (group->enabled())
                    blocks = (group->ignoreParentGroups() ? true : blocks) && group->blocksRaycasts();
            } else if (auto* m = dynamic_cast<Mask*>(comp)) {
                if (!mask && m->isActiveAndEnabled()) mask = m;
            } else if (auto* rm = dynamic_cast<RectMask2D*>(comp)) {
                if (!rectMask && rm->isActiveAndEnabled()) rectMask = rm;
            }
        }
        if (graphic) test(*graphic, blocks);
        RectTransform* rt = obj->rectTransform();
        // Clipped children cannot be hit where the mask cuts them away.
        if (mask && mask->graphic() && rt && !LocalPointIn(rt, m_Point, m_Camera, {}, nullptr)) return;
        if (rectMask && rt && !LocalPointIn(rt, m_Point, m_Camera, rectMask->padding(), nullptr)) return;
        for (size_t i = 0; i < obj->childCount(); ++i) visit(obj->child(i), blocks, false);
    }

private:
    void test(Graphic& g, bool blocks) {
        int depth = m_Depth++;
        if (!blocks || !g.raycastTarget()) return;
        RectTransform* rt = g.rectTransform();
        if (!rt) return;
        if (m_IgnoreReversed) {
            Vector3 facing = rt->rotation() * Vector3::forward();
            Vector3 view = m_Camera->transform()->rotation() * Vector3::forward();
            if (Vector3::Dot(facing, view) <= 0) return;
        }
        Vector3 world;
        if (!LocalPointIn(rt, m_Point, m_Camera, {}, &world)) return;
        Hit h = m_Base;
        h.result.gameObject = g.gameObject();
        h.result.graphic = &g;
        h.result.depth = depth;
        h.result.worldPosition = world;
        h.result.screenPosition = m_Point;
        if (m_Camera) h.result.distance = (world - m_Camera->transform()->position()).magnitude();
        m_Out.push_back(h);
    }

    Vector2 m_Point;
    const Camera* m_Camera;
    bool m_IgnoreReversed;
    Hit m_Base;
    std::vector<Hit>& m_Out;
    int m_Depth = 0;
};

}  // namespace

void GraphicRaycaster::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out) {
    out.clear();
    auto* registry = CanvasUpdateRegistry::instance();
    if (!registry) return;
    std::vector<Hit> hits;
    size_t sequence = 0;
    for (Canvas* c : registry->canvases()) {
        if (!c->isActiveAndEnabled() || !c->gameObject()->activeInHierarchy()) continue;
        if (!c->isRootCanvas() && !c->overrideSorting()) continue;
        ++sequence;
        bool ignoreReversed = true;
        if (auto* raycaster = c->GetComponent<GraphicRaycaster>()) {
            if (!raycaster->enabled()) continue;
            ignoreReversed = raycaster->ignoreReversedGraphics();
        }
        Canvas* root = c->rootCanvas();
        Camera* cam = root->eventCamera();
        bool overlay = cam == nullptr;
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
        bool blocks = obj->parent() ? CanvasGroup::AllowsRaycasts(obj->parent()) : true;
        CanvasWalk(screenPoint, cam, ignoreReversed, base, hits).visit(obj, blocks, true);
    }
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
        hits[i].result.index = int(i);
        out.push_back(hits[i].result);
    }
}

RaycastResult GraphicRaycaster::RaycastTop(Vector2 screenPoint) {
    std::vector<RaycastResult> hits;
    RaycastAll(screenPoint, hits);
    return hits.empty() ? RaycastResult{} : hits.front();
}

}  // namespace bv

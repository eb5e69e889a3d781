/*
 * Keeps weak references to canvases and queued graphics and works through them at two frame
 * phases. FrameStart only places canvases; EndOfFrame places them again, then runs layout and
 * geometry rebuilds. References are resolved just before use, so objects destroyed while waiting
 * are skipped.
 */
#include "engine/ui/CanvasUpdateRegistry.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"

namespace bv {

CanvasUpdateRegistry* CanvasUpdateRegistry::instance() {
    Engine* engine = Engine::current();
    return engine ? &engine->extension<CanvasUpdateRegistry>() : nullptr;
}

void CanvasUpdateRegistry::RegisterCanvas(Canvas* canvas) {
    if (!canvas) return;
    ObjectRef ref = canvas->ref();
    // Registering twice keeps one entry, so a single unregister is enough.
    if (std::find(m_Canvases.begin(), m_Canvases.end(), ref) == m_Canvases.end()) m_Canvases.push_back(ref);
}

void CanvasUpdateRegistry::UnregisterCanvas(Canvas* canvas) {
    if (canvas) std::erase(m_Canvases, canvas->ref());
}

std::vector<Canvas*> CanvasUpdateRegistry::canvases() const {
    std::vector<Canvas*> out;
    for (ObjectRef ref : m_Canvases)
        if (auto* c = dynamic_cast<Canvas*>(Object::Resolve(ref))) out.push_back(c);
    return out;
}

void CanvasUpdateRegistry::QueueGraphicRebuild(Graphic* graphic) {
    // Duplicates are not filtered here: a graphic queued twice gets two Rebuild calls.
    if (graphic) m_GraphicQueue.push_back(graphic->ref());
}

void CanvasUpdateRegistry::QueueLayoutRebuild(Graphic* graphic) {
    if (graphic) m_LayoutQueue.push_back(graphic->ref());
}

void CanvasUpdateRegistry::UpdateCanvases() {
    std::erase_if(m_Canvases, [](ObjectRef ref) { return Object::Resolve(ref) == nullptr; });
    // Loops over the copy that canvases() returns, so a change to m_Canvases during placement does
    // not disturb the loop.
    for (Canvas* c : canvases()) c->UpdatePlacement();
}

void CanvasUpdateRegistry::PerformUpdate() {
    // A rebuild that marks graphics again queues them for the next pass, not this one.
    if (m_Updating) return;
    m_Updating = true;
    UpdateCanvases();
    // Moved out first, because RebuildLayout may queue more entries while the loop runs; those
    // wait for the next pass.
    auto layout = std::move(m_LayoutQueue);
    m_LayoutQueue.clear();
    for (ObjectRef ref : layout)
        if (auto* g = dynamic_cast<Graphic*>(Object::Resolve(ref))) g->RebuildLayout();
    // Layout before geometry: groups resize the graphics they place.
    if (auto* layout = LayoutRebuilder::instance()) layout->PerformLayout();
    // Taken only after layout, so graphics that layout queued are rebuilt in this same pass.
    auto graphics = std::move(m_GraphicQueue);
    m_GraphicQueue.clear();
    for (ObjectRef ref : graphics)
        if (auto* g = dynamic_cast<Graphic*>(Object::Resolve(ref))) g->Rebuild();
    m_Updating = false;
}

void CanvasUpdateRegistry::onPhase(FramePhase phase) {
    if (phase == FramePhase::FrameStart) UpdateCanvases();
    if (phase == FramePhase::EndOfFrame) PerformUpdate();
}

}  // namespace bv

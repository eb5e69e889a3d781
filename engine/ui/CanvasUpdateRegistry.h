#pragma once
// Per-engine list of enabled canvases and of graphics waiting for a rebuild. At the start of a
// frame and again at its end the root canvases are placed (screen size, scaler, camera may have
// changed); at the end of the frame the queued graphics rebuild once each, however often they
// were marked during the frame.
#include <cstddef>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace bv {

class Canvas;
class Graphic;

class CanvasUpdateRegistry : public EngineExtension {
public:
    explicit CanvasUpdateRegistry(Engine& engine) {}
    // The registry of the current engine (created on first use); null without an engine.
    static CanvasUpdateRegistry* instance();

    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    std::vector<Canvas*> canvases() const;

    void QueueGraphicRebuild(Graphic* graphic);
    void QueueLayoutRebuild(Graphic* graphic);
    size_t pendingGraphicRebuilds() const { return m_GraphicQueue.size(); }
    size_t pendingLayoutRebuilds() const { return m_LayoutQueue.size(); }

    // Places every root canvas.
    void UpdateCanvases();
    // Places canvases, then runs the queued layout and graphic rebuilds.
    void PerformUpdate();

    void onPhase(FramePhase phase) override;

private:
    std::vector<ObjectRef> m_Canvases;
    std::vector<ObjectRef> m_LayoutQueue;
    std::vector<ObjectRef> m_GraphicQueue;
    bool m_Updating = false;
};

}  // namespace bv

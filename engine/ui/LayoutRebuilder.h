#pragma once
// The layout pass: UI trees whose layout changed are marked here and rebuilt once each, right
// before the graphics rebuild and the frame is drawn (CanvasUpdateRegistry::PerformUpdate). A mark
// climbs to the outermost enclosing layout group, so a change deep inside a nest of groups rebuilds
// the nest once. Groups and fitters also notice on their own when their child count, active
// children or own size changed since the last pass; a script that resizes a child by hand marks it.
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace bv {

class Component;
class RectTransform;

class LayoutRebuilder : public EngineExtension {
public:
    explicit LayoutRebuilder(Engine&) {}
    // The rebuilder of the current engine; null without one.
    static LayoutRebuilder* instance();

    static void MarkLayoutForRebuild(RectTransform* rect);
    // Calculates and applies the layout of rect's tree now (rect as the root).
    static void ForceRebuildLayoutImmediate(RectTransform* rect);

    // Layout groups and fitters register while enabled, so the pass can look for changes.
    void RegisterController(Component* controller);
    void UnregisterController(Component* controller);

    // Rebuilds every marked root once; marks made meanwhile wait for the next pass.
    void PerformLayout();
    size_t pendingRoots() const { return m_Roots.size(); }
    uint64_t rebuildCount() const { return m_RebuildCount; }

private:
    void markRoot(RectTransform* root);
    static void Rebuild(RectTransform* root);

    std::vector<ObjectRef> m_Roots;
    std::vector<ObjectRef> m_Controllers;
    uint64_t m_RebuildCount = 0;
    bool m_Running = false;
};

}  // namespace bv

/*
 * Swaps the material of a collected set of graphics for the shared grey one and back. Collection
 * runs once, at Awake or at the first Apply, and Apply runs on each enable and each setIsGray;
 * graphics added later are not picked up.
 */
#include "framework/widgets/UIGray.h"

#include "engine/content/Material.h"
#include "engine/core/GameObject.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ResourceManager.h"

namespace bv::fw {

std::shared_ptr<Object> UIGray::_grayMaterial;

const std::shared_ptr<Object>& UIGray::grayMaterial() {
    if (!_grayMaterial) {
        // A failed load leaves this null, so the next call tries again.
        if (ResourceManager* rm = App::resourceManager()) _grayMaterial = rm->LoadResourceSync<Material>(kGrayMaterialPath);
        if (!_grayMaterial) Debugger::LogError(std::string("UIGray: the grey material ") + kGrayMaterialPath + " cannot be loaded");
    }
    return _grayMaterial;
}

void UIGray::CollectGraphics() {
    m_Collected = true;
    _graphics.clear();
    GameObject* root = gameObject();
    if (!root) return;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o != root && o->GetComponent<UIGray>()) continue;  // that subtree greys itself
        for (Graphic* g : o->GetComponents<Graphic>()) _graphics.push_back({Handle<Graphic>(g), g->material()});
        // Pushed last to first, so children are popped in their own order.
        for (size_t i = o->childCount(); i-- > 0;) stack.push_back(o->child(i));
    }
}

void UIGray::Awake() {
    if (!m_Collected) CollectGraphics();
}

void UIGray::OnEnable() { Apply(); }

void UIGray::setIsGray(bool value) {
    _isGray = value;
    Apply();
}

void UIGray::Apply() {
    if (!m_Collected) CollectGraphics();
    // When the grey goes, nothing is loaded just to compare against.
    const std::shared_ptr<Object>& gray = _isGray ? grayMaterial() : _grayMaterial;
    for (Entry& e : _graphics) {
        Graphic* g = e.graphic.get();
        if (!g) continue;
        if (_isGray) {
            if (!gray) continue;
            // A graphic that is already grey keeps its saved material; saving again would store
            // the grey as its own.
            if (g->material() != gray) e.own = g->material();
            g->setMaterial(gray);
        } else if (gray && g->material() == gray) {
            g->setMaterial(e.own);
        }
    }
}

}  // namespace bv::fw

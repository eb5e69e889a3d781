// The effect manager's coloured line templates and the line pairs made from them.
#include "engine/content/Material.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Shader.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/effects/LineEffect.h"
#include "framework/effects/NEffectManager.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"

namespace bv::fw {

// Loads one template for each name in LineNames() and keeps it in m_LineGroup, where
// CreateLineEffects looks it up. The templates can come in after this method returns. Until both
// templates of a colour are there, CreateLineEffects returns without drawing.
void NEffectManager::InitLine() {
    ObjectPoolManager* pools = App::objectPoolManager();
    // The root is taken from the pool manager, else found by name, else created, so "Lines" gets a
    // parent even when the manager has no root yet.
    GameObject* poolRoot = pools && pools->PoolRoot() ? pools->PoolRoot() : GameObject::Find(ObjectPoolManager::kPoolRootName);
    if (!poolRoot) poolRoot = GameObject::Create(ObjectPoolManager::kPoolRootName);
    if (!linesNode) {
        GameObject* node = GameObject::CreateUI("Lines", poolRoot->transform());
        node->rectTransform()->setAnchoredPosition3D({0, 0, 0});
        linesNode = node;
    }
    ResourceManager* resources = App::resourceManager();
    if (!resources) {
        Debugger::LogError("NEffectManager needs the ResourceManager to load the line templates");
        return;
    }
    Handle<NEffectManager> self(this);
    for (const std::string& name : LineNames()) {
        resources->LoadPrefab(kLineRoot + name + ".prefab", [self, name](std::shared_ptr<ObjectTemplate> prefab) {
            // The answer may come after the manager or its node is gone, hence the handle. The
            // count check keeps the first template when InitLine runs twice.
            if (!self || !prefab || self->m_LineGroup.count(name) || !self->linesNode) return;
            // The template is kept as an inactive copy under "Lines"; lines are copies of it.
            GameObject* proto = prefab->Instantiate(self->linesNode->transform());
            if (!proto) return;
            proto->SetActive(false);
            proto->setName(name);
            auto* line = proto->GetComponent<LineEffect>();
            if (!line) {
                Debugger::LogError("NEffectManager: line template " + name + " has no LineEffect");
                Object::Destroy(proto);
                return;
            }
            self->m_LineGroup[name] = line;
        });
    }
}

// Makes a top and a bottom line for each target. A colorName of "red" needs the templates
// "lineredtop" and "lineredbottom"; if either is absent, nothing is drawn. gs may be null or
// shorter than tos: a line without an entry keeps its template's g.
void NEffectManager::CreateLineEffects(Vector3 from, const std::vector<Vector3>& tos, const std::string& colorName,
                                       const std::vector<float>* gs) {
    auto top = m_LineGroup.find("line" + colorName + "top");
    auto bottom = m_LineGroup.find("line" + colorName + "bottom");
    if (top == m_LineGroup.end() || bottom == m_LineGroup.end() || !top->second || !bottom->second || !linesNode) return;
    // Held outside the lambda, so the bottom lines after the first reuse the shader name already
    // found.
    std::string shaderName;
    auto make = [&](LineEffect* proto, size_t i, bool withMaterial) {
        GameObject* copy = bv::Instantiate(*proto->gameObject(), linesNode->transform());
        if (!copy) return;
        copy->setName(proto->gameObject()->name());
        auto* line = copy->GetComponent<LineEffect>();
        line->from = from;
        line->to = tos[i];
        if (gs && i < gs->size()) line->g = (*gs)[i];
        // A target to the left mirrors the sign: a g of 3 with x = -200 becomes -3. The template's
        // own g is turned in the same way.
        if (tos[i].x < 0) line->g = -line->g;
        if (withMaterial) {
            if (shaderName.empty()) {
                ResourceManager* resources = App::resourceManager();
                auto shader = resources ? resources->LoadResourceSync<Shader>(kLineShader) : nullptr;
                // NOTE: the shipped additive shader stands in when the game has none of its own.
                shaderName = shader ? shader->name() : "Mobile/Particles/Additive";
            }
            // Each bottom line gets a Material of its own, so changing one does not touch the
            // others. A line that is no Renderer keeps what it has.
            if (EffectLines::Line* r = line->lineRenderer.get(line))
                if (auto* renderer = dynamic_cast<Renderer*>(r))
                    renderer->setMaterial(std::make_shared<Material>("Additive", shaderName));
        }
        // Ends, g and material have to be set before this call, and the copy is shown only after
        // it.
        line->InitLine();
        copy->SetActive(true);
    };
    // Two passes rather than pairs: two targets give top 0, top 1, bottom 0, bottom 1.
    for (size_t i = 0; i < tos.size(); ++i) make(top->second.get(), i, false);
    for (size_t i = 0; i < tos.size(); ++i) make(bottom->second.get(), i, true);
}

}  // namespace bv::fw

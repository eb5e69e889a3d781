/*
 * Turns a JSON document into a list of root templates that can be built into a scene again and
 * again. FromJson checks the document and reads the roots, Register ties the asset to its scene
 * name in the scene manager, and the registered callback later calls Build, which instantiates
 * each root in document order.
 */
#include "engine/content/SceneAsset.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace bv {

// Uses this->name() because the name parameter has already been moved into the base.
SceneAsset::SceneAsset(std::string name, std::vector<ObjectTemplateNode> roots)
    : Object(std::move(name)), m_SceneName(SceneNameOf(this->name())), m_Roots(std::move(roots)) {}

// Drops the path, then cuts at the first dot of what remains: "maps/v1.2/Battle.unity" gives
// "Battle", and "a.b.c" gives "a". The slash goes first so that dots in directories do not count.
std::string SceneAsset::SceneNameOf(std::string_view assetName) {
    auto slash = assetName.find_last_of('/');
    if (slash != std::string_view::npos) assetName.remove_prefix(slash + 1);
    auto dot = assetName.find('.');
    return std::string(dot == std::string_view::npos ? assetName : assetName.substr(0, dot));
}

std::shared_ptr<SceneAsset> SceneAsset::FromJson(std::string name, std::string_view json,
                                                 const ComponentRegistry& registry, const AssetResolver* resolver) {
    nlohmann::json doc = ObjectTemplateNode::ParseDocument(json, name);
    FieldReader top(name, "", doc, resolver);
    if (!doc.is_object()) top.fail("", "expected an object");
    std::string type = top.getString("type", kType);
    if (type != kType) top.fail("type", "expected \"" + std::string(kType) + "\", not \"" + type + "\"");
    std::vector<ObjectTemplateNode> roots;
    if (const auto* list = top.getJson("roots")) {
        if (!list->is_array()) top.fail("roots", "expected an array");
        ObjectTemplateNode::Context ctx{name, &registry, resolver};
        for (size_t i = 0; i < list->size(); ++i)
            roots.push_back(ObjectTemplateNode::Read((*list)[i], "/roots/" + std::to_string(i), ctx));
    }
    top.finish();
    return std::shared_ptr<SceneAsset>(new SceneAsset(std::move(name), std::move(roots)));
}

bool SceneAsset::Build(Scene& scene) const {
    if (isDestroyed()) {
        Log::Error("Scene asset '" + name() + "' has been destroyed");
        return false;
    }
    // The roots are built without being told a scene, so the target has to be the active one.
    Engine* engine = Engine::current();
    if (!engine || &engine->scenes().activeScene() != &scene) {
        Log::Error("Scene asset '" + name() + "' builds only into the active scene");
        return false;
    }
    for (const auto& root : m_Roots) root.Build(nullptr);
    return true;
}

void SceneAsset::Register(const std::shared_ptr<SceneAsset>& asset, SceneManager& scenes) {
    // A weak pointer keeps the registration from holding the asset in memory after its owners let
    // go.
    std::weak_ptr<SceneAsset> weak = asset;
    scenes.RegisterBuilder(asset->sceneName(), [weak](Scene& scene) {
        auto self = weak.lock();
        return self && self->Build(scene);
    });
}

}  // namespace bv

#pragma once
// A scene asset: the root objects of a scene, read from JSON like templates. While its package
// is loaded the scene manager can load it by name (the asset name without its extension,
// "Battle.unity" -> "Battle"). Document:
//   {"type": "Scene", "roots": [ objects, see ObjectTemplateNode.h ]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ObjectTemplateNode.h"
#include "engine/core/Object.h"

namespace bv {

class Scene;
class SceneManager;

class SceneAsset : public Object {
public:
    static constexpr const char* kType = "Scene";

    // Throws TemplateError naming the scene and the JSON path of what is wrong.
    static std::shared_ptr<SceneAsset> FromJson(std::string name, std::string_view json,
                                                const ComponentRegistry& registry = ComponentRegistry::Default(),
                                                const AssetResolver* resolver = &AssetResolver::Default());
    static std::string SceneNameOf(std::string_view assetName);

    std::string_view typeName() const override { return "SceneAsset"; }
    const std::string& sceneName() const { return m_SceneName; }
    const std::vector<ObjectTemplateNode>& roots() const { return m_Roots; }

    // Fills a freshly created (active) scene with the root objects.
    bool Build(Scene& scene) const;
    // Lets scenes.LoadScene(sceneName()) build the asset; once the asset is gone the load fails.
    static void Register(const std::shared_ptr<SceneAsset>& asset, SceneManager& scenes);

private:
    SceneAsset(std::string name, std::vector<ObjectTemplateNode> roots);
    std::string m_SceneName;
    std::vector<ObjectTemplateNode> m_Roots;
};

}  // namespace bv

#pragma once
// An object template (prefab) asset: one object tree read from JSON into prototypes, so
// instantiating is a deep copy that never re-reads the JSON. Document:
//   {"type": "ObjectTemplate", "root": { object, see ObjectTemplateNode.h }}
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/ObjectTemplateNode.h"
#include "engine/core/Object.h"

namespace bv {

class ObjectTemplate : public Object {
public:
    static constexpr const char* kType = "ObjectTemplate";

    // Throws TemplateError naming the template and the JSON path of what is wrong.
    static std::shared_ptr<ObjectTemplate> FromJson(std::string name, std::string_view json,
                                                    const ComponentRegistry& registry = ComponentRegistry::Default(),
                                                    const AssetResolver* resolver = &AssetResolver::Default());

    std::string_view typeName() const override { return kType; }
    const ObjectTemplateNode& root() const { return m_Root; }

    // A new object tree under parent (or at the root of the active scene); null after the
    // template was destroyed (its package unloaded with its objects).
    GameObject* Instantiate(Transform* parent = nullptr) const;

private:
    ObjectTemplate(std::string name, ObjectTemplateNode root);
    ObjectTemplateNode m_Root;
};

GameObject* Instantiate(const ObjectTemplate& original, Transform* parent = nullptr);
// A deep copy of a live object tree, through the default component registry.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace bv

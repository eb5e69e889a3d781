/*
 * Turns template JSON into a tree of filled prototypes and makes live copies from it. FromJson
 * parses and checks the document, then hands the root object to ObjectTemplateNode::Read;
 * Instantiate later copies the stored tree with Build. The overload for a live GameObject needs
 * neither JSON nor prototypes and copies the tree directly through Clone.
 */
#include "engine/content/ObjectTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bv {

ObjectTemplate::ObjectTemplate(std::string name, ObjectTemplateNode root)
    : Object(std::move(name)), m_Root(std::move(root)) {}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromJson(std::string name, std::string_view json,
                                                         const ComponentRegistry& registry,
                                                         const AssetResolver* resolver) {
    nlohmann::json doc = ObjectTemplateNode::ParseDocument(json, name);
    FieldReader top(name, "", doc, resolver);
    if (!doc.is_object()) top.fail("", "expected an object");
    // A missing type counts as kType, so only a type that is present and different is refused.
    std::string type = top.getString("type", kType);
    if (type != kType) top.fail("type", "expected \"" + std::string(kType) + "\", not \"" + type + "\"");
    const auto* root = top.getJson("root");
    if (!root) top.fail("root", "a template needs its root object");
    ObjectTemplateNode::Context ctx{name, &registry, resolver};
    auto node = ObjectTemplateNode::Read(*root, "/root", ctx);
    top.finish();
    // The name is moved out only here, since the messages above still need it. Plain new is used
    // because std::make_shared cannot reach the private constructor.
    return std::shared_ptr<ObjectTemplate>(new ObjectTemplate(std::move(name), std::move(node)));
}

GameObject* ObjectTemplate::Instantiate(Transform* parent) const {
    if (isDestroyed()) {
        Log::Error("Instantiate: the template '" + name() + "' has been destroyed");
        return nullptr;
    }
    return m_Root.Build(parent);
}

GameObject* Instantiate(const ObjectTemplate& original, Transform* parent) { return original.Instantiate(parent); }

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    if (original.isDestroyed()) {
        Log::Error("Instantiate: the object to copy has been destroyed");
        return nullptr;
    }
    return ObjectTemplateNode::Clone(original, parent, ComponentRegistry::Default());
}

}  // namespace bv

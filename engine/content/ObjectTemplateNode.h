#pragma once
// One object of a template or scene as read from JSON: name, active flag, layer, tag, its
// transform or UI rectangle and its components, each held as a detached prototype component
// with its fields already read, and its children. Building copies the prototypes, so every
// instance is independent of the template and of other instances.
//
// JSON: {"name": "Panel", "active": true, "layer": 5, "tag": "Untagged",
//        "transform": {"position": [x,y,z], "rotation": [x,y,z] | [x,y,z,w], "scale": [x,y,z]}
//          or "rect": {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta", "rotation", "scale"},
//        "components": [{"type": "Image", "enabled": true, ...fields}],
//        "children": [ ...objects ]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/ComponentRegistry.h"

namespace bv {

class GameObject;
class Transform;

class ObjectTemplateNode {
public:
    // What a reader needs: the source name for messages, the component types, the resolver of
    // asset references (may be null: references then read as null, logged).
    struct Context {
        std::string source;
        const ComponentRegistry* registry;
        const AssetResolver* resolver;
    };

    // Deepest object nesting a template or scene may have: far beyond any authored hierarchy,
    // and small enough that reading, building and destroying a tree stay cheap.
    static constexpr int kMaxObjectDepth = 1000;
    // JSON nesting a template or scene document may have (each object level is an object and
    // its children array, plus room for nested component fields).
    static constexpr int kMaxJsonDepth = 2 * kMaxObjectDepth + 64;

    ObjectTemplateNode();
    ~ObjectTemplateNode();
    ObjectTemplateNode(ObjectTemplateNode&&) noexcept;
    ObjectTemplateNode& operator=(ObjectTemplateNode&&) noexcept;

    // Throws TemplateError "<source>: <JSON path>: <reason>".
    static ObjectTemplateNode Read(const nlohmann::json& json, const std::string& path, const Context& context);
    // Parses a whole document; broken JSON, or JSON nested deeper than kMaxJsonDepth, is a
    // TemplateError with its line and column.
    static nlohmann::json ParseDocument(std::string_view text, const std::string& source);
    // Throws TemplateError when text nests deeper than maxDepth; scans without parsing.
    static void CheckJsonDepth(std::string_view text, const std::string& source, int maxDepth = kMaxJsonDepth);
    // Throws TemplateError when the object tree of a parsed template ("root") or scene ("roots")
    // nests deeper than kMaxObjectDepth, so tools can refuse what the player would.
    static void CheckObjectDepth(const nlohmann::json& document, const std::string& source);

    // Creates the object tree under parent (or at the root of the active scene). The new tree
    // stays inactive until it is complete, so components wake with every field in place.
    GameObject* Build(Transform* parent) const;
    // The same for a live object: each component is copied through its registered type; a
    // component whose type is not registered is left out, with an error.
    static GameObject* Clone(const GameObject& original, Transform* parent, const ComponentRegistry& registry);

    const std::string& name() const { return m_Name; }
    bool active() const { return m_Active; }
    int layer() const { return m_Layer; }
    bool isUI() const { return m_UI; }
    const std::vector<ObjectTemplateNode>& children() const { return m_Children; }
    size_t componentCount() const { return m_Components.size(); }
    const Transform& transformPrototype() const { return *m_Transform; }
    const Component& componentPrototype(size_t i) const { return *m_Components[i].prototype; }

private:
    struct Part {
        const ComponentType* type = nullptr;
        std::unique_ptr<Component> prototype;
        bool enabled = true;
    };
    // Reads one object's own fields into out; returns its "children" array (or null).
    static const nlohmann::json* ReadOwn(ObjectTemplateNode& out, const nlohmann::json& json, const std::string& path,
                                         const Context& ctx);
    // One object with its own fields and components, no children; a root is left inactive.
    GameObject* buildOne(Transform* parent, bool root) const;
    static GameObject* cloneOne(const GameObject& original, Transform* parent, const ComponentRegistry& registry,
                                bool root);

    std::string m_Name = "GameObject";
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_Active = true;
    bool m_UI = false;
    const ComponentType* m_TransformType = nullptr;
    std::unique_ptr<Transform> m_Transform;
    std::vector<Part> m_Components;
    std::vector<ObjectTemplateNode> m_Children;
};

}  // namespace bv

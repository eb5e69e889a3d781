#include "engine/content/ObjectTemplateNode.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"

namespace bv {

ObjectTemplateNode::ObjectTemplateNode() = default;
ObjectTemplateNode::~ObjectTemplateNode() = default;
ObjectTemplateNode::ObjectTemplateNode(ObjectTemplateNode&&) noexcept = default;
ObjectTemplateNode& ObjectTemplateNode::operator=(ObjectTemplateNode&&) noexcept = default;

nlohmann::json ObjectTemplateNode::ParseDocument(std::string_view text, const std::string& source) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column an author can find.
        size_t offset = std::min<size_t>(e.byte, text.size());
        size_t line = 1, column = 1;
        for (size_t i = 0; i + 1 < offset; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        if (auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
        throw TemplateError(source + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                            ": invalid JSON: " + what);
    }
}

namespace {

void SetBehaviourEnabled(Component& c, bool enabled) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->setEnabled(enabled);
}

bool IsBehaviourEnabled(const Component& c) {
    auto* b = dynamic_cast<const Behaviour*>(&c);
    return !b || b->enabled();
}

}  // namespace

ObjectTemplateNode ObjectTemplateNode::Read(const nlohmann::json& json, const std::string& path, const Context& ctx) {
    FieldReader node(ctx.source, path, json, ctx.resolver);
    if (!json.is_object()) node.fail("", "expected an object");
    ObjectTemplateNode out;
    out.m_Name = node.getString("name", out.m_Name);
    out.m_Active = node.getBool("active", true);
    out.m_Layer = node.getInt("layer", 0);
    if (out.m_Layer < 0 || out.m_Layer > 31) node.fail("layer", "layers are 0 to 31");
    out.m_Tag = node.getString("tag", out.m_Tag);

    if (node.has("transform") && node.has("rect")) node.fail("rect", "an object has a transform or a rect, not both");
    out.m_UI = node.has("rect");
    const char* key = out.m_UI ? "rect" : "transform";
    out.m_TransformType = ctx.registry->Find(out.m_UI ? "RectTransform" : "Transform");
    if (!out.m_TransformType) node.fail(key, "transform types are not registered");
    auto transform = out.m_TransformType->create();
    if (!dynamic_cast<Transform*>(transform.get())) node.fail(key, "the registered transform type makes no transform");
    out.m_Transform.reset(static_cast<Transform*>(transform.release()));
    if (const auto* t = node.getJson(key)) {
        if (!t->is_object()) node.fail(key, "expected an object");
        FieldReader fields(ctx.source, path + "/" + key, *t, ctx.resolver);
        out.m_TransformType->read(*out.m_Transform, fields);
        fields.finish();
    }

    if (const auto* list = node.getJson("components")) {
        if (!list->is_array()) node.fail("components", "expected an array");
        for (size_t i = 0; i < list->size(); ++i) {
            std::string at = path + "/components/" + std::to_string(i);
            const auto& c = (*list)[i];
            FieldReader fields(ctx.source, at, c, ctx.resolver);
            if (!c.is_object()) fields.fail("", "expected an object");
            std::string typeName = fields.getString("type");
            if (typeName.empty()) fields.fail("type", "a component needs its type");
            const ComponentType* type = ctx.registry->Find(typeName);
            if (!type) fields.fail("type", "unknown component type '" + typeName + "'");
            if (typeName == "Transform" || typeName == "RectTransform")
                fields.fail("type", "the transform is given by \"transform\" or \"rect\"");
            Part part{type, type->create(), fields.getBool("enabled", true)};
            type->read(*part.prototype, fields);
            fields.finish();
            out.m_Components.push_back(std::move(part));
        }
    }

    if (const auto* list = node.getJson("children")) {
        if (!list->is_array()) node.fail("children", "expected an array");
        for (size_t i = 0; i < list->size(); ++i)
            out.m_Children.push_back(Read((*list)[i], path + "/children/" + std::to_string(i), ctx));
    }
    node.finish();
    return out;
}

GameObject* ObjectTemplateNode::Build(Transform* parent) const { return buildInto(parent, true); }

GameObject* ObjectTemplateNode::buildInto(Transform* parent, bool root) const {
    GameObject* go = m_UI ? GameObject::CreateUI(m_Name, parent) : GameObject::Create(m_Name, parent);
    // The root stays inactive while the tree is assembled; children below it cannot wake early.
    go->SetActive(root ? false : m_Active);
    go->setLayer(m_Layer);
    go->setTag(m_Tag);
    m_TransformType->copy(*go->transform(), *m_Transform);
    for (const auto& part : m_Components) {
        auto component = part.type->create();
        part.type->copy(*component, *part.prototype);
        SetBehaviourEnabled(*component, part.enabled);
        go->AddComponent(std::move(component));
    }
    for (const auto& child : m_Children) child.buildInto(go->transform(), false);
    if (root) go->SetActive(m_Active);
    return go;
}

GameObject* ObjectTemplateNode::Clone(const GameObject& original, Transform* parent, const ComponentRegistry& registry) {
    // A copy placed inside the original would show up among the children being copied, so it is
    // built outside and moved in when complete.
    const Transform* source = original.transform();
    bool inside = parent && (parent == source || parent->IsChildOf(source));
    GameObject* go = cloneInto(original, inside ? nullptr : parent, registry, true);
    if (inside) go->transform()->SetParent(parent, false);
    return go;
}

GameObject* ObjectTemplateNode::cloneInto(const GameObject& original, Transform* parent,
                                          const ComponentRegistry& registry, bool root) {
    bool ui = original.rectTransform() != nullptr;
    GameObject* go = ui ? GameObject::CreateUI(original.name(), parent) : GameObject::Create(original.name(), parent);
    go->SetActive(root ? false : original.activeSelf());
    go->setLayer(original.layer());
    go->setTag(original.tag());
    if (const ComponentType* t = registry.Find(ui ? "RectTransform" : "Transform"))
        t->copy(*go->transform(), *original.transform());
    for (const auto& c : original.components()) {
        if (c.get() == original.transform()) continue;
        const ComponentType* type = registry.Find(c->typeName());
        if (!type) {
            Log::Error("Instantiate: component " + std::string(c->typeName()) + " of '" + original.name() +
                       "' has no registered type and is left out");
            continue;
        }
        auto component = type->create();
        type->copy(*component, *c);
        SetBehaviourEnabled(*component, IsBehaviourEnabled(*c));
        go->AddComponent(std::move(component));
    }
    for (size_t i = 0; i < original.childCount(); ++i) cloneInto(*original.child(i), go->transform(), registry, false);
    if (root) go->SetActive(original.activeSelf());
    return go;
}

}  // namespace bv

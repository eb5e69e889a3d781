/*
 * Reads object trees from JSON into prototypes, builds live objects from them and copies live
 * trees. ParseDocument bounds the JSON nesting before it parses; Read then fills one node at a
 * time through ReadOwn, while Build and Clone make one object at a time through buildOne and
 * cloneOne. Read, Build, Clone and CheckObjectDepth keep their pending work in a vector, so a deep
 * tree costs heap and not call stack. Build and Clone hold the new root inactive until the whole
 * tree below it exists, then give it its real active flag.
 */
#include "engine/content/ObjectTemplateNode.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"

namespace bv {

// Defaulted here and not in the header, where Transform is only declared: destroying the
// unique_ptr<Transform> member needs the complete type.
ObjectTemplateNode::ObjectTemplateNode() = default;
ObjectTemplateNode::~ObjectTemplateNode() = default;
ObjectTemplateNode::ObjectTemplateNode(ObjectTemplateNode&&) noexcept = default;
ObjectTemplateNode& ObjectTemplateNode::operator=(ObjectTemplateNode&&) noexcept = default;

namespace {

// Line and column (1-based) of a byte offset, for messages an author can find.
std::string LineColumn(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A JSON path kept readable in a message even when it is thousands of levels long.
std::string ShortPath(const std::string& path) {
    if (path.size() <= 96) return path;
    // Both cuts fall on a slash, so no path step is split: the head ends before the last slash at
    // or below index 48, the tail starts at the first slash within the last 40 characters. Paths
    // passed here end in "/children", so the tail search finds one.
    size_t head = path.rfind('/', 48);
    size_t tail = path.find('/', path.size() - 40);
    return path.substr(0, head) + "/..." + path.substr(tail);
}

std::string TooDeep(const std::string& source, const std::string& path) {
    return source + ": " + ShortPath(path) + ": objects nested deeper than " +
           std::to_string(ObjectTemplateNode::kMaxObjectDepth) + " levels";
}

}  // namespace

// Counts open brackets outside strings and throws at the first one past maxDepth. Whether brackets
// match is left to the parser. With the default limit of 2 * 1000 + 64, a nesting of 2064 passes
// and the 2065th open bracket throws.
void ObjectTemplateNode::CheckJsonDepth(std::string_view text, const std::string& source, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets in the rest of the string stay uncounted.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth)
                throw TemplateError(source + ": " + LineColumn(text, i + 1) + ": JSON nested deeper than " +
                                    std::to_string(maxDepth) + " levels");
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The count stops at zero; a stray closing bracket would otherwise make it negative
            // and let later nesting go past the limit.
            --depth;
        }
    }
}

// Follows only the "children" arrays, starting from "root" and each item of "roots" at depth 1.
// Values of an unexpected kind are passed over without an error, because depth is all that is
// judged here.
void ObjectTemplateNode::CheckObjectDepth(const nlohmann::json& document, const std::string& source) {
    struct Level {
        const nlohmann::json* node;
        std::string path;
        int depth;
    };
    std::vector<Level> stack;
    if (!document.is_object()) return;
    if (auto it = document.find("root"); it != document.end()) stack.push_back({&*it, "/root", 1});
    if (auto it = document.find("roots"); it != document.end() && it->is_array())
        for (size_t i = 0; i < it->size(); ++i) stack.push_back({&(*it)[i], "/roots/" + std::to_string(i), 1});
    while (!stack.empty()) {
        // Moved out before the pop, because the pushes below may reallocate the vector and a
        // reference into it would dangle.
        Level level = std::move(stack.back());
        stack.pop_back();
        if (!level.node->is_object()) continue;
        auto children = level.node->find("children");
        if (children == level.node->end() || !children->is_array() || children->empty()) continue;
        // An object at depth 1000 is accepted as long as it has no children, since they would be
        // level 1001. Read makes the same test, so the two agree on the limit.
        if (level.depth >= kMaxObjectDepth) throw TemplateError(TooDeep(source, level.path + "/children"));
        for (size_t i = 0; i < children->size(); ++i)
            stack.push_back({&(*children)[i], level.path + "/children/" + std::to_string(i), level.depth + 1});
    }
}

nlohmann::json ObjectTemplateNode::ParseDocument(std::string_view text, const std::string& source) {
    // The parser itself is iterative, but what walks the document afterwards need not be.
    CheckJsonDepth(text, source);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        if (auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
        throw TemplateError(source + ": " + LineColumn(text, e.byte) + ": invalid JSON: " + what);
    }
}

namespace {

void SetBehaviourEnabled(Component& c, bool enabled) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->setEnabled(enabled);
}

// A component that is not a Behaviour counts as enabled; SetBehaviourEnabled then ignores the
// value on the copy.
bool IsBehaviourEnabled(const Component& c) {
    auto* b = dynamic_cast<const Behaviour*>(&c);
    return !b || b->enabled();
}

}  // namespace

// Each pending entry carries the address of the node it fills, so a child is written straight into
// its parent's m_Children. An exception discards the whole partial tree.
ObjectTemplateNode ObjectTemplateNode::Read(const nlohmann::json& json, const std::string& path, const Context& ctx) {
    // An explicit stack, not recursion: the depth of the input must not decide the depth of ours.
    struct Pending {
        const nlohmann::json* json;
        std::string path;
        int depth;
        ObjectTemplateNode* out;
    };
    ObjectTemplateNode root;
    std::vector<Pending> stack{{&json, path, 1, &root}};
    while (!stack.empty()) {
        Pending item = std::move(stack.back());
        stack.pop_back();
        // The returned pointer leads into the input document, which must therefore stay alive and
        // unchanged until the loop ends.
        const nlohmann::json* children = ReadOwn(*item.out, *item.json, item.path, ctx);
        if (!children || children->empty()) continue;
        if (item.depth >= kMaxObjectDepth) throw TemplateError(TooDeep(ctx.source, item.path + "/children"));
        // Sized once, so the pointers handed to the pending children stay valid.
        item.out->m_Children.resize(children->size());
        // Pushed last first so the first child is read next; with several faulty siblings, the
        // earliest in the document is the one reported.
        for (size_t i = children->size(); i-- > 0;)
            stack.push_back({&(*children)[i], item.path + "/children/" + std::to_string(i), item.depth + 1,
                             &item.out->m_Children[i]});
    }
    return root;
}

// Expects a freshly constructed out, whose own name and tag serve as the defaults for missing
// fields. When it throws, out is left half filled.
const nlohmann::json* ObjectTemplateNode::ReadOwn(ObjectTemplateNode& out, const nlohmann::json& json,
                                                  const std::string& path, const Context& ctx) {
    FieldReader node(ctx.source, path, json, ctx.resolver);
    if (!json.is_object()) node.fail("", "expected an object");
    out.m_Name = node.getString("name", out.m_Name);
    out.m_Active = node.getBool("active", true);
    out.m_Layer = node.getInt("layer", 0);
    if (out.m_Layer < 0 || out.m_Layer > 31) node.fail("layer", "layers are 0 to 31");
    out.m_Tag = node.getString("tag", out.m_Tag);

    if (node.has("transform") && node.has("rect")) node.fail("rect", "an object has a transform or a rect, not both");
    out.m_UI = node.has("rect");
    const char* key = out.m_UI ? "rect" : "transform";
    // Without "rect" the object gets a plain Transform, even if "transform" is missing too; the
    // prototype then keeps the values that create() gave it.
    out.m_TransformType = ctx.registry->Find(out.m_UI ? "RectTransform" : "Transform");
    if (!out.m_TransformType) node.fail(key, "transform types are not registered");
    auto transform = out.m_TransformType->create();
    // This test makes the static_cast below valid, and release() hands the pointer directly to
    // m_Transform, so it has an owner throughout.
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
            // Made before the object check, so that an entry of the wrong kind is reported under
            // its own path, such as "/root/components/2".
            FieldReader fields(ctx.source, at, c, ctx.resolver);
            if (!c.is_object()) fields.fail("", "expected an object");
            std::string typeName = fields.getString("type");
            if (typeName.empty()) fields.fail("type", "a component needs its type");
            const ComponentType* type = ctx.registry->Find(typeName);
            if (!type) fields.fail("type", "unknown component type '" + typeName + "'");
            // The registry finds these names like any other, so without this test an object could
            // get a second transform besides m_Transform.
            if (typeName == "Transform" || typeName == "RectTransform")
                fields.fail("type", "the transform is given by \"transform\" or \"rect\"");
            // The flag is read for every component type, but building applies it only to a
            // Behaviour.
            Part part{type, type->create(), fields.getBool("enabled", true)};
            type->read(*part.prototype, fields);
            fields.finish();
            out.m_Components.push_back(std::move(part));
        }
    }

    // The array is only checked and returned; Read descends into it, which keeps this method free
    // of recursion.
    const auto* children = node.getJson("children");
    if (children && !children->is_array()) node.fail("children", "expected an array");
    node.finish();
    return children;
}

// For a root with children A and B, where A has a child C, the objects are made in the order root,
// A, C, B. Each parent thus exists before its children need its transform.
GameObject* ObjectTemplateNode::Build(Transform* parent) const {
    // Pre-order with an explicit stack; children are pushed last first so they are created in order.
    std::vector<std::pair<const ObjectTemplateNode*, Transform*>> stack{{this, parent}};
    GameObject* root = nullptr;
    while (!stack.empty()) {
        auto [node, under] = stack.back();
        stack.pop_back();
        GameObject* go = node->buildOne(under, root == nullptr);
        if (!root) root = go;
        for (size_t i = node->m_Children.size(); i-- > 0;) stack.emplace_back(&node->m_Children[i], go->transform());
    }
    // Comes after the loop because buildOne ignored m_Active for the root. Activating earlier
    // would wake components while parts of the tree are still absent.
    if (root) root->SetActive(m_Active);
    return root;
}

GameObject* ObjectTemplateNode::buildOne(Transform* parent, bool root) const {
    GameObject* go = m_UI ? GameObject::CreateUI(m_Name, parent) : GameObject::Create(m_Name, parent);
    // The root stays inactive while the tree is assembled; children below it cannot wake early.
    go->SetActive(root ? false : m_Active);
    go->setLayer(m_Layer);
    go->setTag(m_Tag);
    m_TransformType->copy(*go->transform(), *m_Transform);
    for (const auto& part : m_Components) {
        // The fields are copied and the enabled flag is set before AddComponent, so the object
        // never receives a half-filled component.
        auto component = part.type->create();
        part.type->copy(*component, *part.prototype);
        SetBehaviourEnabled(*component, part.enabled);
        go->AddComponent(std::move(component));
    }
    return go;
}

GameObject* ObjectTemplateNode::Clone(const GameObject& original, Transform* parent, const ComponentRegistry& registry) {
    // A copy placed inside the original would show up among the children being copied, so it is
    // built outside and moved in when complete.
    const Transform* source = original.transform();
    // Example: copying A, which has a child B, with B as the parent. Built in place, the new A
    // would be among B's children when B is visited and would be copied in turn, and the walk
    // would not end.
    bool inside = parent && (parent == source || parent->IsChildOf(source));
    // Live trees have no depth limit, so the copy walks them with an explicit stack.
    std::vector<std::pair<const GameObject*, Transform*>> stack{{&original, inside ? nullptr : parent}};
    GameObject* root = nullptr;
    while (!stack.empty()) {
        auto [from, under] = stack.back();
        stack.pop_back();
        GameObject* go = cloneOne(*from, under, registry, root == nullptr);
        if (!root) root = go;
        for (size_t i = from->childCount(); i-- > 0;) stack.emplace_back(from->child(i), go->transform());
    }
    root->SetActive(original.activeSelf());
    if (inside) root->transform()->SetParent(parent, false);
    return root;
}

GameObject* ObjectTemplateNode::cloneOne(const GameObject& original, Transform* parent, const ComponentRegistry& registry,
                                         bool root) {
    bool ui = original.rectTransform() != nullptr;
    GameObject* go = ui ? GameObject::CreateUI(original.name(), parent) : GameObject::Create(original.name(), parent);
    go->SetActive(root ? false : original.activeSelf());
    go->setLayer(original.layer());
    go->setTag(original.tag());
    // If the transform type is not registered, the copy keeps the transform it was created with,
    // and nothing is logged.
    if (const ComponentType* t = registry.Find(ui ? "RectTransform" : "Transform"))
        t->copy(*go->transform(), *original.transform());
    for (const auto& c : original.components()) {
        // The transform is listed among the components but was already copied above, onto the one
        // the new object came with.
        if (c.get() == original.transform()) continue;
        // The lookup uses the live component's typeName(), so a type has to be registered under
        // exactly that name to be copied. One that is not found costs only that component; the
        // rest of the object is still copied.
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
    return go;
}

}  // namespace bv

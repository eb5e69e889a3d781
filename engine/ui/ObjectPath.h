#pragma once
// A reference from a component to a component elsewhere in the same tree, kept as a handle or as
// a path from the owner's object: child names separated by '/', each leading ".." a step to the
// parent ("../Tabs", "../../ScrollView/Scrollbar", ".." alone is the parent). Copies keep the
// path, so a copied template points into the copy; a handle set by code is copied as it is.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace bv {

// The object at path from from (see above), or null.
inline GameObject* FindRelative(GameObject* from, std::string_view path) {
    Transform* t = from ? from->transform() : nullptr;
    while (t && (path == ".." || path.starts_with("../"))) {
        t = t->parent();
        path.remove_prefix(path.size() > 2 ? 3 : 2);
    }
    if (!t) return nullptr;
    if (path.empty()) return t->gameObject();
    Transform* found = t->Find(std::string(path));
    return found ? found->gameObject() : nullptr;
}

template <class T>
class ObjectPath {
public:
    void set(T* target) {
        m_Target = target;
        m_Path.reset();
    }
    void setPath(std::string path) {
        m_Path = std::move(path);
        m_Target.reset();
    }
    const std::optional<std::string>& path() const { return m_Path; }

    // The target, looked up by path on first use (once the tree is complete).
    T* get(const Component* owner) const {
        if (T* t = m_Target.get()) return t;
        if (!m_Path || !owner) return nullptr;
        GameObject* obj = FindRelative(owner->gameObject(), *m_Path);
        T* t = nullptr;
        if (obj) {
            if constexpr (std::is_base_of_v<Transform, T>)
                t = dynamic_cast<T*>(obj->transform());
            else
                t = obj->GetComponent<T>();
        }
        m_Target = t;
        return t;
    }

    void copyFrom(const ObjectPath& src) {
        m_Path = src.m_Path;
        m_Target = m_Path ? Handle<T>() : src.m_Target;
    }

private:
    mutable Handle<T> m_Target;
    std::optional<std::string> m_Path;
};

}  // namespace bv

#pragma once
// A reference from a UI component to an object in its own tree (a slider's fill, a button's
// graphic), kept as a handle and as a path of child names from the owner ("" is the owner
// itself). Templates give the path; copying a tree copies the path, so the copy points into
// the copy, while a handle to an object outside the tree stays as it is.
#include <optional>
#include <string>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace bv {

template <class T>
class ChildReference {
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

    // The target, looked up by path on first use after the tree is complete.
    T* get(const Component* owner) const {
        if (T* t = m_Target.get()) return t;
        if (!m_Path || !owner || !owner->transform()) return nullptr;
        Transform* found = owner->transform()->Find(*m_Path);
        T* t = nullptr;
        if (found) {
            if constexpr (std::is_base_of_v<Transform, T>) {
                t = dynamic_cast<T*>(found);
            } else {
                t = found->gameObject()->template GetComponent<T>();
            }
        }
        m_Target = t;
        return t;
    }

    // Makes this a copy of src for a component whose owner copies srcOwner's tree.
    void copyFrom(const ChildReference& src, const Component* srcOwner) {
        T* target = src.m_Target.get();
        if (!target) {
            m_Path = src.m_Path;
            m_Target.reset();
            return;
        }
        const Transform* root = srcOwner ? srcOwner->transform() : nullptr;
        if (std::optional<std::string> rel = RelativePath(root, target->transform())) {
            setPath(*rel);
        } else {
            set(target);
        }
    }

    // Child names from root down to target; none when target is not root or below it.
    static std::optional<std::string> RelativePath(const Transform* root, const Transform* target) {
        if (!root || !target) return std::nullopt;
        std::string path;
        for (const Transform* t = target; t; t = t->parent()) {
            if (t == root) return path;
            path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
        }
        return std::nullopt;
    }

private:
    mutable Handle<T> m_Target;
    std::optional<std::string> m_Path;
};

}  // namespace bv

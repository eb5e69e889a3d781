#pragma once
// A component lives on exactly one scene object, which owns it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace bv {

class GameObject;
class Transform;

class Component : public Object {
public:
    std::string_view typeName() const override { return "Component"; }

    GameObject* gameObject() const { return m_GameObject; }
    Transform* transform() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    virtual bool isBehaviour() const { return false; }
    // Bits a library gives its own component types (engine/ui's UiTypeBits) so that loops over
    // every component of many objects can pick theirs without a dynamic_cast each.
    virtual uint32_t typeBits() const { return 0; }

protected:
    Component() = default;
    // Removes the component from its object (runs the behaviour teardown first).
    void destroyNow() override;

private:
    friend class GameObject;
    GameObject* m_GameObject = nullptr;
};

}  // namespace bv

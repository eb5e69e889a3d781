#pragma once
// Base of every engine object (scene objects, components, assets). Each object has an instance id
// and a slot in a process-wide table, so weak handles resolve in O(1) and read as null once the
// object is destroyed, even while its memory is still owned by someone else.
#include <cstdint>
#include <string>
#include <string_view>

namespace bv {

// Untyped weak reference: slot index plus the slot's generation at the time it was taken.
struct ObjectRef {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectRef&) const = default;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int GetInstanceID() const { return m_InstanceId; }
    const std::string& name() const { return m_Name; }
    void setName(std::string name) { m_Name = std::move(name); }

    // Engine type name, used by logs, bindings and the content loader.
    virtual std::string_view typeName() const { return "Object"; }

    // True once DestroyImmediate ran (or a deferred Destroy was flushed).
    bool isDestroyed() const { return m_Destroyed; }
    ObjectRef ref() const { return {m_Slot, m_Generation}; }

    // Deferred: takes effect at the end of the frame. Null-safe. delay is in scaled seconds.
    static void Destroy(Object* obj, float delay = 0.0f);
    // Immediate: handles read null on return. Null-safe; destroying twice does nothing.
    static void DestroyImmediate(Object* obj);

    static Object* Resolve(ObjectRef ref);
    static Object* FindByInstanceId(int id);
    // Number of live (registered) objects; tests use it to check nothing is left alive.
    static size_t LiveCount();

protected:
    friend class GameObject;
    Object();
    explicit Object(std::string name);
    // Type-specific teardown. The base unregisters the object; scene objects and components also
    // unlink and free themselves. Called at most once.
    virtual void destroyNow();
    void unregister();

private:
    std::string m_Name;
    int m_InstanceId = 0;
    uint32_t m_Slot = 0;
    uint32_t m_Generation = 0;
    bool m_Destroyed = false;
};

// Typed weak handle. Reads as null once the target is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* obj) : m_Ref(obj ? obj->ref() : ObjectRef{}) {}

    T* get() const { return static_cast<T*>(Object::Resolve(m_Ref)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return m_Ref == other.m_Ref; }
    bool operator==(const T* other) const { return get() == other; }
    ObjectRef ref() const { return m_Ref; }
    void reset() { m_Ref = {}; }

private:
    ObjectRef m_Ref;
};

// True when obj is null or destroyed: the engine's "destroyed or null" test.
inline bool IsNull(const Object* obj) { return obj == nullptr || obj->isDestroyed(); }
template <class T>
bool IsNull(const Handle<T>& h) { return !h; }

}  // namespace bv

#pragma once
// Sends one UI event to the handlers on an object, or to the nearest object up the parent chain
// that has one. Handlers are collected before any is called and each is checked again just
// before its call, so a handler may destroy or disable others (or its own object) safely.
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventTriggerType.h"

namespace bv {

struct ExecuteEvents {
    // Calls method on every enabled handler of kind H on target; true when there was one.
    template <class H, class D, class A>
    static bool Execute(GameObject* target, A& data, void (H::*method)(D&)) {
        if (IsNull(target) || !target->activeInHierarchy()) return false;
        std::vector<std::pair<Handle<Component>, H*>> handlers;
        for (const auto& c : target->components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && IsLive(c.get())) handlers.emplace_back(c.get(), h);
        for (auto& [ref, h] : handlers) {
            Component* c = ref.get();
            if (!c || !IsLive(c)) continue;
            (h->*method)(static_cast<D&>(data));
        }
        return !handlers.empty();
    }

    template <class H>
    static bool CanHandleEvent(const GameObject* obj) {
        if (IsNull(obj) || !obj->activeInHierarchy()) return false;
        for (const auto& c : obj->components())
            if (dynamic_cast<H*>(c.get()) && IsLive(c.get())) return true;
        return false;
    }

    // The nearest object from root up its parents that has an enabled handler of kind H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* root) {
        for (GameObject* o = root; o; o = o->parent())
            if (CanHandleEvent<H>(o)) return o;
        return nullptr;
    }

    // Sends the event to the nearest handler up the chain; returns the object that took it, or
    // null when a handler destroyed it.
    template <class H, class D, class A>
    static GameObject* ExecuteHierarchy(GameObject* root, A& data, void (H::*method)(D&)) {
        GameObject* target = GetEventHandler<H>(root);
        if (!target) return nullptr;
        Handle<GameObject> ref(target);
        Execute(target, data, method);
        return ref.get();
    }

    // The same by event kind, for code that holds the kind as a number. Pointer kinds need
    // PointerEventData and Move needs AxisEventData; other data is not sent (false).
    static bool Execute(GameObject* target, EventTriggerType type, BaseEventData& data);
    static bool CanHandleEvent(const GameObject* obj, EventTriggerType type);

private:
    static bool IsLive(const Component* c) {
        if (c->isDestroyed()) return false;
        if (c->isBehaviour()) return static_cast<const Behaviour*>(c)->isActiveAndEnabled();
        return true;
    }
};

}  // namespace bv

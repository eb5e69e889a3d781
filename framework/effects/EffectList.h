#pragma once
// One play of an effect pack: its effects, one per pack attribute in attribute order (an object
// that has not arrived yet leaves its slot waiting), and the state the manager's two tasks and the
// player share. Lists are shared between the player and the manager's queues.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/effects/Effect.h"
#include "framework/effects/EffectPack.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class EffectList {
public:
    EffectList(std::shared_ptr<fw::EffectPack> effectPack, bool onlyLoad = false, int32_t loadCount = 0)
        : EffectPack(std::move(effectPack)), OnlyLoad(onlyLoad), LoadCount(loadCount) {}

    std::vector<std::shared_ptr<Effect>> Effects;
    bool IsLoading = true;
    std::shared_ptr<fw::EffectPack> EffectPack;
    float DestroyTime = 0;
    std::shared_ptr<LuaCallback> LoadedCallback;  // null: none
    bool OnlyLoad = false;
    int32_t LoadCount = 0;

    // Set once the return task gave the objects back: an object arriving later goes straight
    // back to its pool instead of into a list nobody returns again.
    bool m_Returned = false;

    // Every slot has its object or is known to have none.
    bool AllArrived() const {
        if (!EffectPack || Effects.size() < EffectPack->Attributes.size()) return false;
        for (const auto& e : Effects)
            if (e->IsWaiting()) return false;
        return true;
    }
};

}  // namespace bv::fw

// The effect manager's two frame tasks: filling lists from the pools and giving objects back.
#include <memory>

#include "engine/content/ObjectTemplate.h"
#include "engine/core/EngineTypes.h"
#include "framework/audio/SoundManager.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/effects/EffectFactory.h"
#include "framework/effects/NEffectManager.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"

namespace bv::fw {

namespace {

constexpr int32_t kPoolMax = 100;
constexpr float kPlayCleanUp = 30;
// LoadOnly registers its pools with this value, twice the one RequestPlayable passes.
constexpr float kPreloadCleanUp = 60;

// The template path a pool really uses: a pool registered earlier keeps its own.
std::string PoolPath(ObjectPoolManager* pools, const EffectPack::Attribute& a) {
    // Both callers register the name just before, so the pack's own path serves only when there is
    // still no pool for it.
    const PoolObjectState* pool = pools->FindPool(a.EffectName);
    return pool ? pool->resource : a.EffectPath;
}

}  // namespace

void NEffectManager::Missing(const std::string& path, const std::string& pool) {
    // The insert succeeds once per path, so a missing template is logged once however many packs
    // name it. The stored path also lets later requests skip the load.
    if (m_MissingTemplates.insert(path).second)
        Debugger::LogError("NEffectManager: effect '" + pool + "' has no template " + path + "; packs play without it");
}

// Empties the loading queue at the end of each frame. A list is popped before it is worked on,
// because the queue can change while a preload waits.
Task NEffectManager::CreationTask() {
    while (true) {
        co_await EndOfFrame{};
        while (!m_loadingEffectList.empty()) {
            std::shared_ptr<EffectList> list = m_loadingEffectList.front();
            m_loadingEffectList.pop_front();
            if (!list->EffectPack) {
                // NOTE: a preload of a pack that did not load; dropping it keeps this task alive.
                Debugger::LogError("NEffectManager: a preload without its pack is dropped");
                list->IsLoading = false;
                continue;
            }
            // The preload is awaited, so lists queued behind it wait until it is done. A playable
            // list only sends its requests and lets the loop go on.
            if (list->OnlyLoad) co_await LoadOnly(list);
            else RequestPlayable(list);
        }
    }
}

// Gives each attribute an Effect at once and lets the objects follow through callbacks. Effects
// therefore stays in step with Attributes by index, and a missing template leaves an Effect marked
// Missing, not a gap.
void NEffectManager::RequestPlayable(const std::shared_ptr<EffectList>& list) {
    ObjectPoolManager* pools = App::objectPoolManager();
    ResourceManager* resources = App::resourceManager();
    const auto& attrs = list->EffectPack->Attributes;
    // Goes on behind the effects already there: with 3 attributes and 1 effect, only indexes 1 and
    // 2 are requested.
    for (size_t i = list->Effects.size(); i < attrs.size(); ++i) {
        std::shared_ptr<Effect> effect = EffectFactory::CreateEffect();
        list->Effects.push_back(effect);
        const EffectPack::Attribute& a = attrs[i];
        if (!pools || !resources || a.EffectName.empty()) {
            Missing(a.EffectPath, a.EffectName);
            effect->m_Arrival = Effect::Arrival::Missing;
            continue;
        }
        pools->RegisteObject(a.EffectName, a.EffectPath, 0, kPoolMax, kPlayCleanUp);
        const std::string path = PoolPath(pools, a);
        if (m_MissingTemplates.count(path)) {
            effect->m_Arrival = Effect::Arrival::Missing;
            continue;
        }
        Handle<NEffectManager> self(this);
        const std::string name = a.EffectName;
        // The template is asked for as well so a missing one is known (a pool would wait for it
        // for ever); a loaded one answers inside the call.
        resources->LoadPrefab(path, [self, list, effect, name, path](std::shared_ptr<ObjectTemplate> prefab) {
            if (!self) return;
            ObjectPoolManager* p = App::objectPoolManager();
            if (!prefab || !p) {
                self->Missing(path, name);
                effect->m_Arrival = Effect::Arrival::Missing;
                return;
            }
            // The callback holds list and effect by shared pointer, so they outlive this method;
            // the manager is held by a handle that can run empty.
            p->Instantiate(name, [self, list, effect](GameObject* instance) {
                if (self) self->Arrived(list, effect, instance);
            });
        });
    }
    // Cleared although objects may still be on their way. ReturnTask can then take the list back,
    // and Arrived deals with the late ones through m_Returned.
    list->IsLoading = false;
}

void NEffectManager::Arrived(const std::shared_ptr<EffectList>& list, const std::shared_ptr<Effect>& effect, GameObject* instance) {
    if (!instance) {
        effect->m_Arrival = Effect::Arrival::Missing;
        return;
    }
    instance->SetActive(false);
    if (list->m_Returned) {
        // The play ended before its object came: straight back to the pool.
        effect->m_Arrival = Effect::Arrival::Missing;
        DestroyEffectObject(instance);
        return;
    }
    // Looked up before Init, so this effect cannot count as an earlier arrival. The pack's audio
    // is registered with the first object only: of three arrivals, the second and third add none.
    bool first = true;
    for (const auto& e : list->Effects)
        if (e->m_Arrival == Effect::Arrival::Arrived) first = false;
    effect->Init(instance);
    if (first && !list->EffectPack->AudioAttrs.empty())
        if (SoundManager* sounds = App::soundManager()) sounds->RegisterPackAudio({instance, list->EffectPack->AudioAttrs});
}

// Warms the pools for a pack: for each attribute it takes LoadCount objects out and then gives
// them all back. It creates no Effect, so list->Effects is not filled here.
Task NEffectManager::LoadOnly(std::shared_ptr<EffectList> list) {
    ObjectPoolManager* pools = App::objectPoolManager();
    ResourceManager* resources = App::resourceManager();
    if (!pools || !resources) {
        Debugger::LogError("NEffectManager: preloading needs the ObjectPoolManager and the ResourceManager");
        // ReturnTask keeps a list back while IsLoading is set, so leaving early must clear it too.
        list->IsLoading = false;
        co_return;
    }
    // A copy, not a reference: the task sleeps several times in the loop, and a must stay valid
    // across those waits.
    const auto attrs = list->EffectPack->Attributes;
    for (size_t j = list->Effects.size(); j < attrs.size(); ++j) {
        const EffectPack::Attribute& a = attrs[j];
        const std::string name = a.EffectName;
        pools->RegisteObject(name, a.EffectPath, 0, kPoolMax, kPreloadCleanUp);
        const std::string path = PoolPath(pools, a);
        // 0 waiting, 1 loaded, 2 missing.
        auto state = std::make_shared<int>(m_MissingTemplates.count(path) ? 2 : 0);
        // The callback shares the state by pointer, as it can run in a later frame. If it answers
        // inside the call, the wait below is passed without losing a frame.
        if (*state == 0) resources->LoadPrefab(path, [state](std::shared_ptr<ObjectTemplate> t) { *state = t ? 1 : 2; });
        while (*state == 0) co_await NextFrame{};
        if (*state == 2) {
            Missing(path, name);
            continue;
        }
        while (pools->HasRegisted(name) && !pools->ReadyInstantiate(name)) co_await NextFrame{};
        auto arrived = std::make_shared<std::vector<Handle<GameObject>>>();
        // Everything is requested before anything is released. Released one by one, a single
        // object could serve every request, and a LoadCount of 3 would not leave three in the
        // pool.
        for (int32_t k = 0; k < list->LoadCount; ++k) {
            pools->Instantiate(name, [arrived, list](GameObject* instance) {
                // A null answer is stored too, because the wait below counts answers, not objects.
                // LoadedCallback runs only for real ones.
                arrived->push_back(instance);
                if (instance && list->LoadedCallback) list->LoadedCallback->Call();
            });
        }
        while (int32_t(arrived->size()) < list->LoadCount && pools->HasRegisted(name)) co_await NextFrame{};
        // An object destroyed during the wait has an empty handle and is skipped.
        for (const auto& h : *arrived)
            if (GameObject* o = h.get()) pools->Release(name, o);
        list->IsLoading = false;
    }
    list->IsLoading = false;
}

// Takes over the whole queue each frame, returns the lists that are due and queues the rest again,
// so no list is looked at twice in a frame.
Task NEffectManager::ReturnTask() {
    while (true) {
        co_await EndOfFrame{};
        std::deque<std::shared_ptr<EffectList>> taken;
        taken.swap(m_destroyingEffectList);
        const double now = Time::timeSinceLevelLoad();
        for (auto& list : taken) {
            const bool fading = list->EffectPack && list->EffectPack->IsFadeOut;
            // A loading list waits whatever its age; a fading one waits out m_fadeTime. With a
            // fade of 0.5 and a DestroyTime of 10.0, it stays at 10.3 and goes back at 10.5.
            if (list->IsLoading || (fading && now - list->DestroyTime < m_fadeTime)) m_destoryingTempList.push_back(list);
            else ReturnList(list);
        }
        for (auto& list : m_destoryingTempList) m_destroyingEffectList.push_back(std::move(list));
        m_destoryingTempList.clear();
    }
}

void NEffectManager::ReturnList(const std::shared_ptr<EffectList>& list) {
    // Set before the effects are given back, so that Arrived sends any object still to come
    // straight to its pool.
    list->m_Returned = true;
    for (const auto& effect : list->Effects) DestroyEffect(effect);
}

}  // namespace bv::fw

/*
 * Creates players for effect packs and queues the lists they play from. A pack given by name comes
 * from the cache or the ResourceManager, and SetPack then joins player, pack and a newly queued
 * list; a pack given directly skips the cache. The player and the loading queue share one list
 * object, so what is filled in there shows up in the player. Stopped lists come back through
 * StopEffects, and their objects return to the pools by name.
 */
#include "framework/effects/NEffectManager.h"

#include <exception>

#include "engine/content/JsonAsset.h"
#include "engine/content/Material.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "framework/audio/SoundManager.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Debugger.h"
#include "framework/effects/EffectFactory.h"
#include "framework/effects/EffectPlayer.h"
#include "framework/effects/LineEffect.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/ui/UIManager.h"

namespace bv::fw {

NEffectManager* App::effectManager() { return Instance().GetManager<NEffectManager>("NEffectManager"); }

NEffectManager::NEffectManager() = default;
NEffectManager::~NEffectManager() = default;

const std::vector<std::string>& NEffectManager::LineNames() {
    static const std::vector<std::string> names{
        "line_orange_top",    "line_green_top",    "line_blue_top",    "line_yellow_top",
        "line_purple_top",    "line_rainbow_top",  "line_orange_bottom", "line_green_bottom",
        "line_blue_bottom",   "line_yellow_bottom", "line_purple_bottom", "line_rainbow_bottom"};
    return names;
}

void NEffectManager::Init() {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        // Lists can still be queued after this return, but the tasks have not been started, so
        // Init has to be called again once the object is active.
        Debugger::LogError("NEffectManager is not active: its tasks cannot start");
        return;
    }
    StartTask(this, CreationTask());
    StartTask(this, ReturnTask());
}

float NEffectManager::ScreenFixedK() {
    // Converted to float before dividing, as 1080 / 1920 in integers would be 0. A screen with the
    // reference's proportions gives 1, a taller one more than 1.
    const float screen = float(Screen::height()) / float(Screen::width());
    const float reference = float(UIManager::DefaultScreenHeight) / float(UIManager::DefaultScreenWidth);
    return screen / reference;
}

// The result is also the key of m_effectPackCache, so lookups and inserts must both go through
// here.
std::string NEffectManager::PackPath(const std::string& name) { return AppConst::EffectPackRoot + "/" + name + ".asset"; }

std::shared_ptr<EffectPack> NEffectManager::ReadPack(const std::string& name, const std::shared_ptr<Object>& asset) {
    if (!asset) {
        Debugger::LogError("NEffectManager: no effect pack " + PackPath(name));
        return nullptr;
    }
    try {
        auto pack = EffectPack::FromAsset(*asset);
        pack->setName(name);  // the asset's name without its extension
        return pack;
    } catch (const std::exception& e) {
        // A malformed asset is logged and treated like a missing one, so callers only have to test
        // for null.
        Debugger::LogError(std::string("NEffectManager: ") + e.what());
        return nullptr;
    }
}

std::shared_ptr<EffectPack> NEffectManager::LoadEffectPackSync(const std::string& name) {
    const std::string path = PackPath(name);
    if (auto it = m_effectPackCache.find(path); it != m_effectPackCache.end()) return it->second;
    ResourceManager* resources = App::resourceManager();
    std::shared_ptr<Object> asset = resources ? resources->LoadResourceSync<EffectPackAsset>(path) : nullptr;
    auto pack = ReadPack(name, asset);
    // Stores a failure too: later calls for this name return null without trying to load again.
    m_effectPackCache[path] = pack;
    return pack;
}

std::shared_ptr<LuaCallback> NEffectManager::Stored(LuaCallback callback) {
    // An invalid callback becomes a null pointer, so users of the list need only test the pointer.
    if (!callback.IsValid()) return nullptr;
    return std::make_shared<LuaCallback>(std::move(callback));
}

EffectPlayer* NEffectManager::LoadEffect(GameObject* refObject, const std::string& name, LuaCallback callback) {
    // The object belongs to the caller, so it is not marked for destruction with the effect.
    return RegisterEffectPlayer(refObject, name, false, std::move(callback));
}

EffectPlayer* NEffectManager::LoadEffect(Vector3 position, Quaternion rotation, const std::string& name, LuaCallback callback) {
    GameObject* holder = CreateObject(name);
    holder->transform()->setPosition(position);
    holder->transform()->setRotation(rotation);
    // The holder exists only for this effect, so it is marked for cleanup; the player acts on that
    // mark only when IsOnce is set too.
    return RegisterEffectPlayer(holder, name, true, std::move(callback));
}

EffectPlayer* NEffectManager::CreatEffect(GameObject* refObject, std::shared_ptr<EffectPack> effectPack) {
    return RegisterEffectPlayer(refObject, std::move(effectPack), false);
}

EffectPlayer* NEffectManager::CreateEffect(Vector3 position, Quaternion rotation, std::shared_ptr<EffectPack> effectPack) {
    GameObject* holder = CreateObject(gameObject()->name());
    holder->transform()->setPosition(position);
    holder->transform()->setRotation(rotation);
    return RegisterEffectPlayer(holder, std::move(effectPack), true);
}

// The pack must not be null. It is copied into the list before being moved into the player, and
// that order matters because the move empties the local pointer. Loading is queued here, before
// the player is enabled.
void NEffectManager::SetPack(EffectPlayer* player, std::shared_ptr<EffectPack> pack, bool isNeedClean,
                             std::shared_ptr<LuaCallback> callback) {
    player->m_effectPackName = pack->name();
    player->m_effectList = PreLoadEffects(pack, std::move(callback));
    player->m_effectPack = std::move(pack);
    player->IsObjectNeedDestroy = isNeedClean;
}

// Each call adds another player to the object. On a cache miss the player is returned while its
// pack may still be loading, so callers must not count on EffectPack being set.
EffectPlayer* NEffectManager::RegisterEffectPlayer(GameObject* refObject, const std::string& name, bool isNeedClean,
                                                   LuaCallback callback) {
    if (IsNull(refObject)) return nullptr;
    auto* player = refObject->AddComponent<EffectPlayer>();
    if (!player) return nullptr;
    std::shared_ptr<LuaCallback> stored = Stored(std::move(callback));
    const std::string path = PackPath(name);
    if (auto it = m_effectPackCache.find(path); it != m_effectPackCache.end()) {
        // NOTE: a pack cached as missing leaves the player without pack, like an asynchronous miss.
        if (it->second) SetPack(player, it->second, isNeedClean, std::move(stored));
        return player;
    }
    ResourceManager* resources = App::resourceManager();
    if (!resources) {
        Debugger::LogError("NEffectManager needs the ResourceManager to load " + path);
        return player;
    }
    // The load may finish after the manager or the player has been destroyed; handles let the
    // completion notice that, where raw pointers would dangle.
    Handle<NEffectManager> self(this);
    Handle<EffectPlayer> target(player);
    resources->LoadResource<EffectPackAsset>(
        path, [self, target, name, path, isNeedClean, stored](std::shared_ptr<EffectPackAsset> asset) mutable {
            if (!self) return;
            std::shared_ptr<EffectPack> pack;
            // Looks again because another request for the same path may have finished in the
            // meantime; using its pack keeps one shared instance. A null entry does not count and
            // the asset is read anew.
            if (auto it = self->m_effectPackCache.find(path); it != self->m_effectPackCache.end() && it->second) {
                pack = it->second;
            } else {
                pack = self->ReadPack(name, asset);
                // Only successes are stored here, so a failed asynchronous load can be tried
                // again. The pack is kept even if the player is gone, for the next request.
                if (pack) self->m_effectPackCache[path] = pack;
            }
            if (pack && target) self->SetPack(target.get(), pack, isNeedClean, std::move(stored));
        });
    return player;
}

EffectPlayer* NEffectManager::RegisterEffectPlayer(GameObject* refObject, std::shared_ptr<EffectPack> effectPack, bool isNeedClean) {
    if (IsNull(refObject)) return nullptr;
    auto* player = refObject->AddComponent<EffectPlayer>();
    if (player && effectPack) SetPack(player, std::move(effectPack), isNeedClean, nullptr);
    return player;
}

std::shared_ptr<EffectList> NEffectManager::PreLoadEffects(std::shared_ptr<EffectPack> effectPack,
                                                           std::shared_ptr<LuaCallback> callback) {
    // False and 0 mark a list for playing, with no objects to warm.
    auto list = std::make_shared<EffectList>(std::move(effectPack), false, 0);
    list->LoadedCallback = std::move(callback);
    m_loadingEffectList.push_back(list);
    return list;
}

std::shared_ptr<EffectList> NEffectManager::PreLoadEffectsObjs(const std::string& name, int32_t count, LuaCallback call) {
    // The pack is loaded synchronously, so an uncached name makes the caller wait.
    auto list = std::make_shared<EffectList>(LoadEffectPackSync(name), true, count);
    list->LoadedCallback = Stored(std::move(call));
    m_loadingEffectList.push_back(list);
    return list;
}

void NEffectManager::StopEffects(std::shared_ptr<EffectList> effectList) {
    if (!effectList) return;
    // The objects are not released here; the list is stamped with the time it stopped and queued
    // for return.
    effectList->DestroyTime = float(Time::timeSinceLevelLoad());
    m_destroyingEffectList.push_back(std::move(effectList));
}

void NEffectManager::DestroyEffect(const std::shared_ptr<Effect>& effect) {
    if (!effect) return;
    // Restore comes before the release, since a pooled object can be handed out again, and the
    // factory takes the effect last because its EffectObject is still needed for the release.
    effect->Restore();
    DestroyEffectObject(effect->EffectObject.get());
    EffectFactory::DestroyEffect(effect);
}

void NEffectManager::DestroyEffectObject(GameObject* effectObject) {
    if (IsNull(effectObject)) return;
    // The object's name selects its pool, so renaming a pooled object would send it to a different
    // one.
    if (ObjectPoolManager* pools = App::objectPoolManager()) pools->Release(effectObject->name(), effectObject);
}

GameObject* NEffectManager::CreateObject(const std::string& name) { return GameObject::Create(name, transform()); }

void NEffectManager::DestroyObject(GameObject* target) {
    if (IsNull(target) || !isActiveAndEnabled() || !target->activeInHierarchy()) return;
    StartTask(this, DelayedDestroy(target));
}

// Takes a handle because the object may be destroyed by other code during the wait; it is looked
// up again before use.
Task NEffectManager::DelayedDestroy(Handle<GameObject> target) {
    co_await WaitSeconds{m_fadeTime};
    if (GameObject* t = target.get()) Object::Destroy(t);
}

std::vector<EffectPlayer*> NEffectManager::GetEffectPlayers(GameObject* refObject) const {
    if (IsNull(refObject)) return {};
    return refObject->GetComponents<EffectPlayer>();
}

std::vector<EffectPlayer*> NEffectManager::GetEffectPlayers(GameObject* refObject, const std::string& packName) const {
    std::vector<EffectPlayer*> out;
    for (EffectPlayer* p : GetEffectPlayers(refObject))
        if (p->m_effectPack && p->m_effectPack->name() == packName) out.push_back(p);
    return out;
}

}  // namespace bv::fw

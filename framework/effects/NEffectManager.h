#pragma once
// Turns effect packs into running effects: caches packs by asset path, attaches players to scene
// objects, and runs the two frame tasks that fill each play's list from the object pools (with
// the pack's sounds) and give finished objects back, holding fading ones for m_fadeTime. Also
// warms pools ahead of use, keeps the twelve coloured line templates and the screen-fit factor.
// Scripts call Init once (nothing else starts the tasks) and InitLine for the lines.
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/task/Task.h"
#include "framework/core/Manager.h"
#include "framework/effects/EffectList.h"
#include "framework/effects/EffectPack.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class EffectPlayer;
class LineEffect;

class NEffectManager : public Manager {
public:
    static constexpr float m_fadeTime = 5.0f;
    static constexpr const char* kLineRoot = "ResourcesDynamic/ArtRes/Effects/";
    static constexpr const char* kLineShader = "ResourcesDynamic/ArtRes/Shaders/Particles/Additive.shader";
    static const std::vector<std::string>& LineNames();

    NEffectManager();
    ~NEffectManager() override;
    std::string_view typeName() const override { return "NEffectManager"; }

    std::map<std::string, Handle<EffectPlayer>> m_effectPlayers;  // the scripts' own table
    std::map<std::string, std::shared_ptr<EffectPack>> m_effectPackCache;
    std::deque<std::shared_ptr<EffectList>> m_loadingEffectList;
    std::deque<std::shared_ptr<EffectList>> m_destroyingEffectList;
    std::vector<std::shared_ptr<EffectList>> m_destoryingTempList;
    Handle<GameObject> linesNode;
    std::map<std::string, Handle<LineEffect>> m_LineGroup;

    // Starts the creation task and the return task (one more pair per call).
    void Init();
    // (screen height / width) over the UI reference's (height / width).
    static float ScreenFixedK();
    static std::string PackPath(const std::string& name);

    // Cached pack, else loaded now; a pack that does not load is cached as null.
    std::shared_ptr<EffectPack> LoadEffectPackSync(const std::string& name);
    EffectPlayer* LoadEffect(GameObject* refObject, const std::string& name, LuaCallback callback = {});
    EffectPlayer* LoadEffect(Vector3 position, Quaternion rotation, const std::string& name, LuaCallback callback = {});
    EffectPlayer* CreatEffect(GameObject* refObject, std::shared_ptr<EffectPack> effectPack);
    EffectPlayer* CreateEffect(Vector3 position, Quaternion rotation, std::shared_ptr<EffectPack> effectPack);
    EffectPlayer* RegisterEffectPlayer(GameObject* refObject, const std::string& name, bool isNeedClean, LuaCallback callback);
    EffectPlayer* RegisterEffectPlayer(GameObject* refObject, std::shared_ptr<EffectPack> effectPack, bool isNeedClean);

    // Queues a playable list; callback (may be null) is called with the player at its first start.
    std::shared_ptr<EffectList> PreLoadEffects(std::shared_ptr<EffectPack> effectPack, std::shared_ptr<LuaCallback> callback);
    // Queues a preload-only list warming count objects of every attribute; call runs once per
    // object that loads.
    std::shared_ptr<EffectList> PreLoadEffectsObjs(const std::string& name, int32_t count, LuaCallback call = {});
    void StopEffects(std::shared_ptr<EffectList> effectList);
    void DestroyEffect(const std::shared_ptr<Effect>& effect);
    void DestroyEffectObject(GameObject* effectObject);

    GameObject* CreateObject(const std::string& name);
    // 5 seconds later; only while this component is enabled and the object active.
    void DestroyObject(GameObject* gameObject);

    std::vector<EffectPlayer*> GetEffectPlayers(GameObject* refObject) const;
    std::vector<EffectPlayer*> GetEffectPlayers(GameObject* refObject, const std::string& packName) const;

    void InitLine();
    // One line pair from `from` to each of `tos`; colorName carries its underscores ("_orange_").
    void CreateLineEffects(Vector3 from, const std::vector<Vector3>& tos, const std::string& colorName,
                           const std::vector<float>* gs = nullptr);

private:
    void SetPack(EffectPlayer* player, std::shared_ptr<EffectPack> pack, bool isNeedClean, std::shared_ptr<LuaCallback> callback);
    std::shared_ptr<EffectPack> ReadPack(const std::string& name, const std::shared_ptr<Object>& asset);
    Task CreationTask();
    Task ReturnTask();
    Task DelayedDestroy(Handle<GameObject> target);
    void RequestPlayable(const std::shared_ptr<EffectList>& list);
    Task LoadOnly(std::shared_ptr<EffectList> list);
    void Arrived(const std::shared_ptr<EffectList>& list, const std::shared_ptr<Effect>& effect, GameObject* instance);
    void Missing(const std::string& path, const std::string& pool);
    void ReturnList(const std::shared_ptr<EffectList>& list);
    static std::shared_ptr<LuaCallback> Stored(LuaCallback callback);

    std::set<std::string> m_MissingTemplates;  // template paths known not to load, logged once
};

}  // namespace bv::fw

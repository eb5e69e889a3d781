#pragma once
// Plays one effect pack on its scene object while it is switched on: keeps its own play time at
// its own speed, places and starts each attribute's object once its delay has passed, runs the
// pack's tweens of the object, and at the end of the pack's lifetime (or when switched off)
// stops, hands its list back to the effect manager and, when it is a one-time player, removes
// itself. It starts switched off; the effect manager fills its list from the pools.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "framework/effects/EffectList.h"
#include "framework/effects/EffectPack.h"
#include "framework/scripting/TweenLuaCallback.h"
#include "framework/tween/Tween.h"

namespace bv::fw {

class EffectPlayer : public Behaviour {
public:
    using Listener = std::function<void(EffectPlayer* player)>;

    EffectPlayer() : Behaviour(kUpdate) {}
    ~EffectPlayer() override;
    std::string_view typeName() const override { return "EffectPlayer"; }

    float PlayedTime = 0;
    bool IsOnce = false;
    bool IsLocal = false;
    bool OnlyNAttachRotate = false;
    bool IsObjectNeedDestroy = false;
    Vector3 Offset{};
    std::shared_ptr<fw::EffectPack> m_effectPack;
    Handle<Transform> LineEffectFrom;
    Handle<Transform> LineEffectTo;
    Vector3 m_startPosition{};
    std::map<std::string, std::shared_ptr<Tween>> m_tweens;
    std::shared_ptr<fw::EffectList> m_effectList;
    int32_t m_playIndex = 0;
    int32_t m_layer = -1;
    int32_t m_sortOrder = -999;
    float m_playbackSpeed = 1;
    float m_scale = 1;
    // NOTE: all zero, as authored; the engine takes a zero rotation as the identity.
    Quaternion m_rotation{0, 0, 0, 0};
    Quaternion m_localRotation{0, 0, 0, 0};
    std::string m_effectPackName;
    std::unique_ptr<std::vector<Listener>> m_onStart;
    std::unique_ptr<std::vector<Listener>> m_onStop;

    const std::string& EffectPackName() const { return m_effectPackName; }
    void SetEffectPackName(std::string name) { m_effectPackName = std::move(name); }
    const std::shared_ptr<fw::EffectPack>& EffectPack() const { return m_effectPack; }
    void SetEffectPack(std::shared_ptr<fw::EffectPack> pack) { m_effectPack = std::move(pack); }
    const std::shared_ptr<fw::EffectList>& EffectList() const { return m_effectList; }
    void SetEffectList(std::shared_ptr<fw::EffectList> list) { m_effectList = std::move(list); }
    bool IsPlaying() const { return m_playIndex > 0; }

    float Scale() const { return m_scale; }
    float PlaybackSpeed() const { return m_playbackSpeed; }
    int32_t Layer() const { return m_layer; }
    int32_t SortOrder() const { return m_sortOrder; }
    Quaternion Rotation() const { return m_rotation; }
    Quaternion LocalRotation() const { return m_localRotation; }
    // Each setter first reaches the effects already started, then applies to those to come.
    void SetScale(float scale);                 // ignored unless > 0
    void SetPlaybackSpeed(float speed);         // ignored unless > 0
    void SetLayer(int32_t layer);               // ignored when negative
    void SetSortOrder(int32_t order);           // ignored below -998
    void SetRotation(Quaternion rotation);
    void SetLocalRotation(Quaternion rotation);

    void AddOnStart(Listener listener);
    void AddOnStop(Listener listener);
    // The index-th Particle among the first effect's object and its descendants gets the sprite.
    void SetParticleTexture(int index, const std::string& atlasName, const std::string& spriteName);
    // Nothing when the pack has no tween of that name.
    void SetClipOnComplete(TweenLuaCallback callback, const std::string& name);
    void RemoveClipOnComplete(const std::string& name);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void StartTweens();
    void StartDueEffects();
    void Stop();
    template <class F>
    void ForStarted(F&& f);
    static void Raise(const std::unique_ptr<std::vector<Listener>>& listeners, EffectPlayer* player);
};

}  // namespace bv::fw

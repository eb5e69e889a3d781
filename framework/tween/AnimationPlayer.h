#pragma once
// Plays named clips of the object's Animation for scripts and reports the end of a clip once, with
// its name, to the script callback. Paused players ignore play and speed requests until Continue.
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/Behaviour.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class CharacterPlayer;

class AnimationPlayer : public Behaviour {
public:
    AnimationPlayer() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "AnimationPlayer"; }

    Handle<Animation> m_Animation;
    bool isCalled = true;
    LuaCallback onCompleted;
    std::string lastName;
    bool isPaused = false;

    static CharacterPlayer* GetPlayer(GameObject* object);
    void Play(const std::string& name, int wrapMode);
    void PlayOnce(const std::string& name);
    void PlayLoop(const std::string& name);
    void PlayOnceAndStop(const std::string& name);
    float GetAniLength(const std::string& name) const;
    bool HasAni(const std::string& name) const;
    void SetSpeed(float speed);
    void Stop();
    void Pause();
    void Continue();
    void SetOnComplete(LuaCallback callback);
    void RemoveOnComplete();

    void Awake() override;
    void Update() override;
    void OnDestroy() override { onCompleted.Release(); }
};

}  // namespace bv::fw

#pragma once
// A character's clip player: as AnimationPlayer without pausing, and it plays "hit" once when
// another collider enters its trigger (autoHitted).
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/Behaviour.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class CharacterPlayer : public Behaviour {
public:
    CharacterPlayer() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "CharacterPlayer"; }

    Handle<Animation> m_Animation;
    bool autoHitted = true;
    bool isCalled = true;
    LuaCallback onCompleted;
    std::string lastName;

    // The object's CharacterPlayer, added when missing.
    static CharacterPlayer* GetPlayer(GameObject* object);
    void Play(const std::string& name, int wrapMode);
    void PlayOnce(const std::string& name) { Play(name, static_cast<int>(WrapMode::Once)); }
    void PlayLoop(const std::string& name) { Play(name, static_cast<int>(WrapMode::Loop)); }
    void Stop();
    void SetOnComplete(LuaCallback callback);
    void RemoveOnComplete();
    // Another collider entered this object's trigger. (No physics engine yet: contact sources call it.)
    void OnTriggerEnter(GameObject* other);

    void Awake() override;
    void Update() override;
    void OnDestroy() override { onCompleted.Release(); }
};

}  // namespace bv::fw

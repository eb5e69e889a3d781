#pragma once
// Base of the tween components: the timing settings, one engine tween, and the script callback
// run on completion. Replaced callbacks wait in readyToReleaseCallback until the next completion
// or destruction, so a callback that replaces itself stays valid until its own call returned.
// Subclasses animate a value held in the component and copy it onto their property every frame.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/tweening/Tweener.h"
#include "framework/scripting/TweenLuaCallback.h"

namespace bv {
class FieldReader;
}

namespace bv::fw {

class TweenBase : public Behaviour {
public:
    TweenBase() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "TweenBase"; }

    bool playOnEnable = false;
    int easeType = 1;  // Linear
    float duration = 1;
    float delay = 0;
    int loop = 0;
    int loopType = 0;  // Restart
    std::vector<TweenLuaCallback> readyToReleaseCallback;
    Tweener tweener;
    TweenLuaCallback onComplete;

    // The engine tween's position within its cycle while it is active, else 0.
    float tweenPosition() const;
    bool isPlaying() const;

    virtual void InitTween() {}
    virtual void OnComplete();
    virtual void Pause();
    virtual void Restart();
    virtual void Play();
    virtual void TogglePause();
    virtual void PlayBackwards();
    // Runs when the component is destroyed.
    virtual void OnTweenDestroyed();

    void SetOnComplete(TweenLuaCallback callback);
    void RemoveOnComplete();
    void SetLoopType(int type) { loopType = type; }

    void OnEnable() override { StartUp(); }
    void Start() override { StartUp(); }
    void OnDestroy() override { OnTweenDestroyed(); }

protected:
    // Shared start-up: with playOnEnable initialise, then restart an active tween or play.
    virtual void StartUp();
    // Applies ease, delay, loops and the completion handler (this component's OnComplete).
    void ApplyTiming(Tweener& t);
    bool IsActiveAndPlaying() const { return tweener.IsActive() && tweener.IsPlaying(); }
    void ReleaseWaiting();
};

// Reads the TweenBase fields from a template; throws TemplateError for bad values.
void ReadTweenBase(TweenBase& t, bv::FieldReader& f);
void CopyTweenBase(TweenBase& dst, const TweenBase& src);

}  // namespace bv::fw

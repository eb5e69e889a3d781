#pragma once
// Plays a tween pack's clips on its object. The prepared table holds clips ready to start; the
// playing table the clips started since the last stop, which Pause, Resume and disabling reach.
// Clip names are keys: a second clip of one name is refused with an error.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/JsonAsset.h"
#include "engine/core/Behaviour.h"
#include "framework/scripting/TweenLuaCallback.h"
#include "framework/tween/Tween.h"
#include "framework/tween/TweenPack.h"

namespace bv::fw {

class TweenPlayer : public Behaviour {
public:
    std::string_view typeName() const override { return "TweenPlayer"; }

    TweenLuaCallback onComplete;
    std::map<std::string, std::shared_ptr<Tween>> m_tweens;
    std::vector<std::pair<std::string, std::shared_ptr<Tween>>> m_loadingTweens;  // in the order added
    std::shared_ptr<TweenPack> m_TweenPack;
    bool playOnAwake = false;

    void SetTweenPack(const std::string& packName, bool isAuto);
    void PlayOne(const std::string& clipName, bool isCover);
    std::shared_ptr<Tween> AddClip(const std::string& clipName, float duration);
    std::shared_ptr<Tween> GetClipTween(const std::string& clipName) const;
    void StartPlay();
    void Pause();
    void Resume();
    void SetOnComplete(TweenLuaCallback callback);
    void RemoveOnComplete();
    void SetClipOnComplete(TweenLuaCallback callback, const std::string& name);
    void RemoveClipOnComplete(const std::string& name);
    void ClearAll();
    void Stop();

    std::shared_ptr<Tween> PrePlay(const TweenPack::Attribute& attribute);
    void Play(const TweenPack::Attribute& attribute);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override;

    // Where packs come from: by default the resource manager, asked asynchronously for the asset
    // path (the answer may come inside the call). Parsed packs are kept for the process.
    using PackSource = std::function<void(const std::string& assetPath, std::function<void(std::shared_ptr<TweenPackAsset>)>)>;
    static PackSource& Source();
    // The parsed pack of an asset; null (and an error naming the asset) for bad content.
    static std::shared_ptr<TweenPack> PackOf(const std::string& assetPath, const std::shared_ptr<TweenPackAsset>& asset);

private:
    void packComplete();
    std::shared_ptr<Tween> findPrepared(const std::string& name) const;
    uint64_t m_LoadGeneration = 0;
};

}  // namespace bv::fw

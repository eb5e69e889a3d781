/*
 * Builds Tween clips from a pack and starts them on the player's object. PrePlay turns a pack
 * entry into a clip in m_loadingTweens; Play starts it and also lists it in m_tweens, while the
 * prepared entry stays. That lets a disabled player be enabled again and replay the same clips,
 * since Stop empties only the playing table. SetTweenPack replaces the content through a request
 * to the pack source, and enabling the component is what starts the whole pack.
 */
#include "framework/tween/TweenPlayer.h"

#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ResourceManager.h"

namespace bv::fw {

TweenPlayer::PackSource& TweenPlayer::Source() {
    static PackSource source = [](const std::string& assetPath, std::function<void(std::shared_ptr<TweenPackAsset>)> done) {
        ResourceManager* rm = App::resourceManager();
        if (!rm) {
            done(nullptr);
            return;
        }
        rm->LoadResource<TweenPackAsset>(assetPath, std::move(done));
    };
    return source;
}

std::shared_ptr<TweenPack> TweenPlayer::PackOf(const std::string& assetPath, const std::shared_ptr<TweenPackAsset>& asset) {
    struct Parsed {
        std::weak_ptr<TweenPackAsset> asset;
        std::shared_ptr<TweenPack> pack;
    };
    static std::map<std::string, Parsed> parsed;  // packs are cached for the process
    if (!asset) return nullptr;
    auto it = parsed.find(assetPath);
    // A cached pack counts only for the very asset object it was parsed from; a reloaded one under
    // the same path is parsed again. The weak pointer lets the cache check this without keeping
    // the asset alive.
    if (it != parsed.end() && it->second.asset.lock() == asset) return it->second.pack;
    try {
        auto pack = TweenPack::FromJson(asset->json(), assetPath);
        parsed[assetPath] = {asset, pack};
        return pack;
    } catch (const TweenPackError& e) {
        Debugger::LogError(std::string("TweenPack: ") + e.what());
        return nullptr;
    }
}

void TweenPlayer::Awake() {
    if (m_TweenPack)
        for (const auto& a : m_TweenPack->Attributes) PrePlay(a);
    // Comes after preparing: OnEnable plays the pack, and clips made there first would make the
    // PrePlay calls above fail as duplicates.
    setEnabled(playOnAwake);
}

void TweenPlayer::OnEnable() {
    if (!m_TweenPack) return;
    for (const auto& a : m_TweenPack->Attributes) Play(a);
}

void TweenPlayer::OnDestroy() {
    onComplete.Release();
    ClearAll();
}

std::shared_ptr<Tween> TweenPlayer::PrePlay(const TweenPack::Attribute& a) {
    if (findPrepared(a.TweenName)) {
        Debugger::LogError("TweenPlayer: a clip named '" + a.TweenName + "' is already prepared");
        return nullptr;
    }
    auto clip = std::make_shared<Tween>();
    clip->SetOwner(gameObject());
    clip->isNeedFrom = a.isNeedFrom;
    clip->SetTweenType(a.TweenType);
    clip->SetEaseType(a.EaseType);
    clip->SetTo(a.To);
    clip->SetColor(a.Color_);
    clip->SetFade(a.Fade);
    clip->SetToText(a.ToText);
    clip->SetDuration(a.Duration);
    clip->SetDelayTime(a.DelayTime);
    clip->SetLoop(a.Loop);
    clip->SetLoopType(a.LoopType);
    clip->SetPosFrom(a.FromPos);
    clip->SetColorFrom(a.FromColor);
    clip->SetFadeFrom(a.FromFade);
    m_loadingTweens.emplace_back(a.TweenName, clip);
    return clip;
}

void TweenPlayer::Play(const TweenPack::Attribute& a) {
    // A clip that has finished still counts, since entries stay in this table until Stop or
    // ClearAll.
    if (m_tweens.count(a.TweenName)) {
        Debugger::LogError("TweenPlayer: the clip '" + a.TweenName + "' is already playing (play it with isCover, or after ClearAll)");
        return;
    }
    std::shared_ptr<Tween> clip = findPrepared(a.TweenName);
    if (!clip) clip = PrePlay(a);
    if (!clip) return;
    clip->Play();
    m_tweens[a.TweenName] = clip;
}

void TweenPlayer::SetTweenPack(const std::string& packName, bool isAuto) {
    setEnabled(false);
    m_loadingTweens.clear();
    const std::string path = AppConst::TweenPackRoot + "/" + packName + ".asset";
    Handle<TweenPlayer> self(this);
    // Two calls take numbers 1 and 2; if answer 1 arrives last it no longer equals
    // m_LoadGeneration and is ignored.
    uint64_t generation = ++m_LoadGeneration;
    Source()(path, [self, path, isAuto, generation](std::shared_ptr<TweenPackAsset> asset) {
        TweenPlayer* player = self.get();
        // A later SetTweenPack wins over an earlier answer.
        if (!player || generation != player->m_LoadGeneration) return;
        auto pack = PackOf(path, asset);
        // On a missing or bad asset the player keeps its earlier pack and is not enabled here.
        if (!pack) return;
        player->m_TweenPack = pack;
        for (const auto& a : pack->Attributes) player->PrePlay(a);
        player->setEnabled(isAuto);
    });
}

void TweenPlayer::PlayOne(const std::string& clipName, bool isCover) {
    // Clears the prepared table too, so Play builds the clip afresh from the pack, and clips from
    // AddClip are gone.
    if (isCover) ClearAll();
    if (!m_TweenPack) return;
    for (const auto& a : m_TweenPack->Attributes)
        if (a.TweenName == clipName) Play(a);
}

std::shared_ptr<Tween> TweenPlayer::AddClip(const std::string& clipName, float duration) {
    // Unlike PrePlay, a taken name returns the clip already there, with its duration unchanged.
    if (auto existing = findPrepared(clipName)) {
        Debugger::LogError("TweenPlayer: a clip named '" + clipName + "' is already prepared");
        return existing;
    }
    auto clip = std::make_shared<Tween>();
    clip->SetOwner(gameObject());
    clip->SetDuration(duration);
    m_loadingTweens.emplace_back(clipName, clip);
    return clip;
}

std::shared_ptr<Tween> TweenPlayer::GetClipTween(const std::string& clipName) const { return findPrepared(clipName); }

std::shared_ptr<Tween> TweenPlayer::findPrepared(const std::string& name) const {
    for (const auto& [n, clip] : m_loadingTweens)
        if (n == name) return clip;
    return nullptr;
}

void TweenPlayer::StartPlay() {
    // NOTE: clips started here do not enter the playing table; Pause, Resume, ClearAll and
    // disabling do not reach them.
    auto prepared = std::move(m_loadingTweens);
    // A moved-from vector has no guaranteed content, hence the clear. Looping over the local list
    // also keeps clips added during Play out of this run.
    m_loadingTweens.clear();
    for (auto& [name, clip] : prepared) clip->Play();
}

void TweenPlayer::Pause() {
    for (auto& [name, clip] : m_tweens) clip->Pause();
}

void TweenPlayer::Resume() {
    for (auto& [name, clip] : m_tweens) clip->Resume();
}

void TweenPlayer::packComplete() {
    // Calls a local copy, because the callback may itself replace onComplete through SetOnComplete
    // or RemoveOnComplete.
    TweenLuaCallback call = onComplete;
    call.Call();
}

void TweenPlayer::SetOnComplete(TweenLuaCallback callback) {
    if (!m_TweenPack) throw std::runtime_error("TweenPlayer.SetOnComplete: the player has no tween pack");
    onComplete.Release();
    onComplete = std::move(callback);
    const TweenPack::Attribute* last = nullptr;
    float latest = 0;
    for (const auto& a : m_TweenPack->Attributes) {
        float end = a.DelayTime + a.Duration;
        // The comparison lets the later entry win a tie: ends 0 + 1 and 0.5 + 0.5 are both 1, so
        // the second is chosen.
        if (end >= latest) {
            latest = end;
            last = &a;
        }
    }
    if (!last) return;
    // Only a prepared clip can carry the signal, so this must be called after preparing and before
    // StartPlay or ClearAll empties the table.
    std::shared_ptr<Tween> clip = findPrepared(last->TweenName);
    if (!clip) return;
    clip->isLast = true;
    Handle<TweenPlayer> self(this);
    clip->SetTweenPackCompleteDelegate([self] {
        if (TweenPlayer* p = self.get()) p->packComplete();
    });
}

void TweenPlayer::RemoveOnComplete() {
    onComplete.Release();
    onComplete = TweenLuaCallback();
}

void TweenPlayer::SetClipOnComplete(TweenLuaCallback callback, const std::string& name) {
    // Looks at started clips only; a name that is not in the playing table is ignored without an
    // error.
    auto it = m_tweens.find(name);
    if (it != m_tweens.end()) it->second->SetOnComplete(std::move(callback));
}

void TweenPlayer::RemoveClipOnComplete(const std::string& name) {
    auto it = m_tweens.find(name);
    if (it != m_tweens.end()) it->second->RemoveOnComplete();
}

void TweenPlayer::Stop() {
    for (auto& [name, clip] : m_tweens) clip->Stop();
    m_tweens.clear();
}

void TweenPlayer::ClearAll() {
    Stop();
    m_loadingTweens.clear();
}

}  // namespace bv::fw

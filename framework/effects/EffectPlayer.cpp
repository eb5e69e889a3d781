/*
 * Drives a play of an effect pack from the component's enable, update and disable calls. Enabling
 * queues a list if none was given and starts the pack's tweens; updates advance the play clock and
 * start effects in list order, with m_playIndex counting the slots already passed. Disabling moves
 * the list out, resets clock and index, and hands the list to the manager, so the next enabling
 * queues a fresh one. Setters reach effects below m_playIndex and store the value for later ones.
 */
#include "framework/effects/EffectPlayer.h"

#include <exception>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/effects/NEffectManager.h"
#include "framework/effects/Particle.h"

namespace bv::fw {

EffectPlayer::~EffectPlayer() = default;

void EffectPlayer::Awake() { setEnabled(false); }

void EffectPlayer::OnEnable() {
    // A list already supplied with the pack is used as it is. On a later enabling Stop has emptied
    // m_effectList, so a new list is queued here, this time without a loaded callback.
    if (!m_effectList && m_effectPack)
        if (NEffectManager* manager = App::effectManager()) m_effectList = manager->PreLoadEffects(m_effectPack, nullptr);
    m_startPosition = transform()->position();
    // The tweens move the player's own object, so they start now and do not wait for the effect
    // objects to load.
    if (m_effectPack && !m_effectPack->TweenAttrs.empty()) StartTweens();
}

void EffectPlayer::StartTweens() {
    for (const auto& a : m_effectPack->TweenAttrs) {
        auto tween = std::make_shared<Tween>();
        tween->SetOwner(gameObject());
        tween->SetTweenType(static_cast<int>(a.TweenType));
        tween->SetEaseType(a.EaseType);
        tween->SetTo({a.To[0], a.To[1], a.To[2]});
        tween->SetDuration(a.Duration);
        tween->SetDelayTime(a.DelayTime);
        tween->SetLoop(a.Loop);
        tween->SetLoopType(a.LoopType);
        tween->SetPosFrom({a.FromPos[0], a.FromPos[1], a.FromPos[2]});
        tween->isNeedFrom = a.isNeedFrom;
        tween->Play();
        // Replaces the tween of an earlier enabling, so a completion callback set on the old one
        // does not carry over. If two attributes share a name, only the later stays reachable
        // here.
        m_tweens[a.TweenName] = std::move(tween);
    }
}

void EffectPlayer::Update() {
    if (!m_effectList) return;
    PlayedTime += Time::deltaTime() * m_playbackSpeed;
    const auto& pack = m_effectList->EffectPack;
    if (!pack) return;
    // Switching off must be the last step: pack refers into m_effectList, which Stop gives up.
    if (!pack->IsLoop && PlayedTime >= pack->LifeTime) {
        setEnabled(false);
        return;
    }
    // A synchronous pack holds everything back until the whole list has arrived. The clock runs on
    // meanwhile, so effects whose delays passed during the wait then start together.
    const bool due = pack->IsPlaySync ? m_effectList->AllArrived() : size_t(m_playIndex) < pack->Attributes.size();
    if (due) StartDueEffects();
}

void EffectPlayer::Raise(const std::unique_ptr<std::vector<Listener>>& listeners, EffectPlayer* player) {
    if (!listeners) return;
    // A listener may add another; the copy keeps the walk valid.
    std::vector<Listener> copy = *listeners;
    // An exception is logged per listener, so one that fails does not keep the rest from being
    // called.
    for (auto& l : copy) {
        try {
            if (l) l(player);
        } catch (...) {
            Debugger::LogException(std::current_exception());
        }
    }
}

void EffectPlayer::StartDueEffects() {
    // Local owners keep the list and pack alive even if a callback below stops this player.
    std::shared_ptr<fw::EffectList> list = m_effectList;
    std::shared_ptr<fw::EffectPack> pack = list->EffectPack;
    if (m_effectPackName.empty()) m_effectPackName = pack->name();
    const auto& attrs = pack->Attributes;
    while (size_t(m_playIndex) < attrs.size() && size_t(m_playIndex) < list->Effects.size()) {
        const std::shared_ptr<Effect>& effect = list->Effects[size_t(m_playIndex)];
        // Stops at the first slot that is not ready instead of skipping it. With delays 0, 2, 1 at
        // time 1.5 only the first has started; the third waits for the second and starts with it
        // at 2.
        if (effect->IsWaiting() || PlayedTime < attrs[size_t(m_playIndex)].DelayTime) break;
        // Callbacks run while m_playIndex is still 0, so a scale or layer they set is stored first
        // and then used by the first effect's Play.
        if (m_playIndex == 0) {
            Raise(m_onStart, this);
            // Moving the callback out of the list makes it a single call.
            if (std::shared_ptr<LuaCallback> loaded = std::move(list->LoadedCallback)) {
                loaded->Call(this);
                loaded->Release();
            }
            // A callback may have stopped the player or given it another list; going on would play
            // objects it no longer holds.
            if (m_effectList != list) {
                Debugger::LogError("Effect list is null: " + pack->name());
                return;
            }
        }
        const auto& attr = attrs[size_t(m_playIndex)];
        // A missing template leaves its slot empty; the rest of the pack plays on.
        if (!effect->IsMissing()) {
            if (attr.IsLineEffect) {
                effect->PlayLineEffect(gameObject(), LineEffectFrom.get(), LineEffectTo.get(), attr);
            } else {
                // An unattached effect without delay appears where the player was enabled, even if
                // the object has moved while loading; the others use the current position.
                Vector3 position = !attr.IsAttach && attr.DelayTime == 0 ? m_startPosition : transform()->position();
                effect->Play(gameObject(), position, Offset, m_scale, m_rotation, m_localRotation, IsLocal, OnlyNAttachRotate,
                             m_playbackSpeed, m_layer, m_sortOrder, attr);
            }
        }
        ++m_playIndex;
    }
}

void EffectPlayer::OnDisable() {
    // Without a list there was no play to end, so the stop listeners stay silent and a one-time
    // player is not removed.
    if (!m_effectList) return;
    Stop();
    if (IsOnce) Object::Destroy(this);
}

void EffectPlayer::Stop() {
    // The list is taken out before the listeners run, so a nested OnDisable finds none and
    // returns. Callers must have checked that there is a list.
    std::shared_ptr<fw::EffectList> list = std::move(m_effectList);
    Raise(m_onStop, this);
    m_playIndex = 0;
    PlayedTime = 0;
    const bool fade = list->EffectPack && list->EffectPack->IsFadeOut;
    for (const auto& e : list->Effects) e->Stop(fade);
    if (NEffectManager* manager = App::effectManager()) {
        // Applies to holders the manager created for a position; an object supplied by the caller
        // is left in place.
        if (IsOnce && IsObjectNeedDestroy) manager->DestroyObject(gameObject());
        manager->StopEffects(list);
    }
}

// Visits the slots already passed that have an object; missing templates also advance m_playIndex
// but have nothing to change.
template <class F>
void EffectPlayer::ForStarted(F&& f) {
    if (!m_effectList) return;
    auto& effects = m_effectList->Effects;
    for (size_t i = 0; i < effects.size() && i < size_t(m_playIndex); ++i)
        if (effects[i]->EffectObject) f(*effects[i]);
}

void EffectPlayer::SetScale(float scale) {
    // Written as a negation so that NaN is rejected as well.
    if (!(scale > 0)) return;
    ForStarted([&](Effect& e) { e.SetScale(scale); });
    m_scale = scale;
}

void EffectPlayer::SetPlaybackSpeed(float speed) {
    if (!(speed > 0)) return;
    ForStarted([&](Effect& e) { e.SetPlaybackSpeed(speed); });
    m_playbackSpeed = speed;
}

void EffectPlayer::SetLayer(int32_t layer) {
    if (layer < 0) return;
    ForStarted([&](Effect& e) { e.SetLayer(layer); });
    m_layer = layer;
}

void EffectPlayer::SetSortOrder(int32_t order) {
    // The initial -999 lies just below the accepted range, so this setter cannot bring it back.
    if (order < -998) return;
    ForStarted([&](Effect& e) { e.SetOrder(order); });
    m_sortOrder = order;
}

void EffectPlayer::SetRotation(Quaternion rotation) {
    ForStarted([&](Effect& e) { e.SetEffectRotation(rotation, OnlyNAttachRotate); });
    m_rotation = rotation;
}

void EffectPlayer::SetLocalRotation(Quaternion rotation) {
    ForStarted([&](Effect& e) { e.SetEffectLocalRotation(rotation, OnlyNAttachRotate); });
    m_localRotation = rotation;
}

void EffectPlayer::AddOnStart(Listener listener) {
    if (!m_onStart) m_onStart = std::make_unique<std::vector<Listener>>();
    m_onStart->push_back(std::move(listener));
}

void EffectPlayer::AddOnStop(Listener listener) {
    if (!m_onStop) m_onStop = std::make_unique<std::vector<Listener>>();
    m_onStop->push_back(std::move(listener));
}

void EffectPlayer::SetParticleTexture(int index, const std::string& atlasName, const std::string& spriteName) {
    // Nothing is remembered for later: a call before the first effect has its object has no
    // effect.
    if (!m_effectList || m_effectList->Effects.empty() || index < 0) return;
    GameObject* first = m_effectList->Effects.front()->EffectObject.get();
    if (!first) return;
    std::vector<Particle*> particles = first->GetComponentsInChildren<Particle>(true);
    if (size_t(index) < particles.size()) particles[size_t(index)]->SetParticleTexture(atlasName, spriteName);
}

void EffectPlayer::SetClipOnComplete(TweenLuaCallback callback, const std::string& name) {
    auto it = m_tweens.find(name);
    if (it == m_tweens.end()) {
        // The callback came by value, so it is released here when no tween takes it. Tweens exist
        // only after an enabling with a pack, so earlier calls end here too.
        callback.Release();
        return;
    }
    it->second->SetOnComplete(std::move(callback));
}

void EffectPlayer::RemoveClipOnComplete(const std::string& name) {
    auto it = m_tweens.find(name);
    if (it != m_tweens.end()) it->second->RemoveOnComplete();
}

}  // namespace bv::fw

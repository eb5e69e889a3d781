// Exports of the effects subsystem: NEffectManager (all but the calls its players use), the
// players with their packs, lists and effects, and the line, camera and small effect components.
// Callbacks are a script table and function kept as a LuaCallback; listeners of a player's start
// and stop are a function (or a table and a function) called with the player.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/lua/LuaClass.h"
#include "framework/effects/AlphaModifier.h"
#include "framework/effects/Attacher.h"
#include "framework/effects/CameraQuake.h"
#include "framework/effects/ControlTimeScale.h"
#include "framework/effects/EffectPlayer.h"
#include "framework/effects/GameEffect.h"
#include "framework/effects/LineEffect.h"
#include "framework/effects/NEffectManager.h"
#include "framework/effects/Particle.h"
#include "framework/effects/UVChainLightning.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

// Declared outside the unnamed namespace below because its definition is in another source file;
// inside, it would be a different function and fail to link.
void AddPostEffectBindings(LuaBindingSet& set);  // lua_bindings_post.cpp

namespace {

// (listener) or (table, listener): a function called with the player.
EffectPlayer::Listener listenerOf(const std::optional<LuaRef>& a, const std::optional<LuaRef>& b) {
    // With two arguments, a is the table and b the function. With one, a is the function and moves
    // to the second place, so it is called without a table.
    LuaCallback cb = b ? ScriptCallback(a, b) : ScriptCallback(std::nullopt, a);
    // Checked when the listener is added, so the error reaches the script call that passed the bad
    // value instead of surfacing when the effect starts or stops.
    if (!cb.IsValid()) throw LuaScriptError("the listener must be a function");
    // The callback is captured by value because cb goes out of scope here while the listener lives
    // on. mutable lets Call run on that copy, which would otherwise be const.
    return [cb](EffectPlayer* player) mutable { cb.Call(player); };
}

// The strings in these chains are the names scripts use, while the template arguments are C++
// members. Renaming a member is caught by the compiler; changing a string is not, and breaks the
// scripts that use it. A doc or memberDoc describes the entry just before it, so a new entry must
// not go between the two.
void addPacks(LuaBindingSet& set) {
    // The attribute, sound and tween lists are exposed only as counts, converted from size_t to
    // int. Those properties have a getter alone, so scripts can read how many there are but cannot
    // add or replace them here.
    set.addClass<EffectPack>("EffectPack")
        .base<Object>()
        .doc("One visual effect as data: particle objects with delays and placement, sounds and owner tweens.")
        .field<&EffectPack::LifeTime>("LifeTime")
        .field<&EffectPack::IsLoop>("IsLoop")
        .field<&EffectPack::IsFadeOut>("IsFadeOut")
        .field<&EffectPack::IsPlaySync>("IsPlaySync")
        .field<&EffectPack::ReleaseTime>("ReleaseTime")
        .property<[](const EffectPack& p) { return int(p.Attributes.size()); }>("AttributeCount")
        .property<[](const EffectPack& p) { return int(p.AudioAttrs.size()); }>("AudioCount")
        .property<[](const EffectPack& p) { return int(p.TweenAttrs.size()); }>("TweenCount")
        .method<&EffectPack::SortByDelayTime>("SortByDelayTime")
        .method<&EffectPack::GetBoneName>("GetBoneName", {"index"})
        .memberDoc("0-based; \"\" past the end.");
    set.addClass<Effect>("Effect")
        .doc("One pooled particle object during one play.")
        .property<[](const Effect& e) { return e.EffectObject.get(); }>("EffectObject")
        .property<[](const Effect& e) { return e.m_refObject.get(); }>("m_refObject")
        .property<[](const Effect& e) { return e.m_anchor.get(); }>("m_anchor")
        .property<[](const Effect& e) { return e.m_scaleChange; }>("m_scaleChange")
        .property<[](const Effect& e) { return e.m_speedChange; }>("m_speedChange")
        .property<[](const Effect& e) { return e.m_layer; }>("m_layer");
    // The lambdas return by value, so Effects hands over a copy of the container: adding to it in
    // a script does not change the play itself. There are no setters; a player's list is replaced
    // through EffectPlayer.EffectList.
    set.addClass<EffectList>("EffectList")
        .doc("One play of a pack: its effects in attribute order.")
        .property<[](const EffectList& l) { return l.Effects; }>("Effects")
        .property<[](const EffectList& l) { return l.IsLoading; }>("IsLoading")
        .property<[](const EffectList& l) { return l.EffectPack; }>("EffectPack")
        .property<[](const EffectList& l) { return l.DestroyTime; }>("DestroyTime")
        .property<[](const EffectList& l) { return l.OnlyLoad; }>("OnlyLoad")
        .property<[](const EffectList& l) { return l.LoadCount; }>("LoadCount");
}

void addPlayer(LuaBindingSet& set) {
    // Entries with a setter run code on assignment: writing EffectPack goes through SetEffectPack
    // and not straight into m_effectPack, and EffectList works the same way. Entries made with
    // field, such as IsOnce or Offset, are written directly and trigger nothing at that moment.
    // IsPlaying has a getter alone.
    set.addClass<EffectPlayer>("EffectPlayer")
        .base<Behaviour>()
        .doc("Plays one effect pack on its object while enabled; starts disabled.")
        .property<&EffectPlayer::EffectPackName, &EffectPlayer::SetEffectPackName>("EffectPackName")
        .property<[](const EffectPlayer& p) { return p.m_effectPack; },
                  [](EffectPlayer& p, std::shared_ptr<EffectPack> pack) { p.SetEffectPack(std::move(pack)); }>("EffectPack")
        .property<[](const EffectPlayer& p) { return p.m_effectList; },
                  [](EffectPlayer& p, std::shared_ptr<EffectList> list) { p.SetEffectList(std::move(list)); }>("EffectList")
        .field<&EffectPlayer::PlayedTime>("PlayedTime")
        .property<&EffectPlayer::IsPlaying>("IsPlaying")
        .field<&EffectPlayer::IsOnce>("IsOnce")
        .field<&EffectPlayer::IsLocal>("IsLocal")
        .field<&EffectPlayer::OnlyNAttachRotate>("OnlyNAttachRotate")
        .field<&EffectPlayer::IsObjectNeedDestroy>("IsObjectNeedDestroy")
        .field<&EffectPlayer::Offset>("Offset")
        .property<[](const EffectPlayer& p) { return p.LineEffectFrom.get(); },
                  [](EffectPlayer& p, Transform* t) { p.LineEffectFrom = t; }>("LineEffectFrom")
        .property<[](const EffectPlayer& p) { return p.LineEffectTo.get(); },
                  [](EffectPlayer& p, Transform* t) { p.LineEffectTo = t; }>("LineEffectTo")
        .property<&EffectPlayer::Scale, &EffectPlayer::SetScale>("Scale")
        .doc("Set: ignored unless above 0.")
        .property<&EffectPlayer::PlaybackSpeed, &EffectPlayer::SetPlaybackSpeed>("PlaybackSpeed")
        .doc("Set: ignored unless above 0.")
        .property<&EffectPlayer::Layer, &EffectPlayer::SetLayer>("Layer")
        .doc("Set: ignored when negative.")
        .property<&EffectPlayer::SortOrder, &EffectPlayer::SetSortOrder>("SortOrder")
        .doc("Set: ignored below -998.")
        .property<&EffectPlayer::Rotation, &EffectPlayer::SetRotation>("Rotation")
        .property<&EffectPlayer::LocalRotation, &EffectPlayer::SetLocalRotation>("LocalRotation")
        .method<[](EffectPlayer& p, std::optional<LuaRef> a, std::optional<LuaRef> b) { p.AddOnStart(listenerOf(a, b)); }>(
            "AddOnStart", {"listener", "func"})
        .memberDoc("listener(player), or (table, func) for func(table, player); called at each play's first start.")
        .method<[](EffectPlayer& p, std::optional<LuaRef> a, std::optional<LuaRef> b) { p.AddOnStop(listenerOf(a, b)); }>(
            "AddOnStop", {"listener", "func"})
        .method<&EffectPlayer::SetParticleTexture>("SetParticleTexture", {"index", "atlasName", "spriteName"})
        .memberDoc("The index-th Particle (0-based) under the first effect's object gets the atlas sprite.")
        .method<[](EffectPlayer& p, std::optional<LuaRef> self, std::optional<LuaRef> call, const std::string& name) {
            // Scripts give the name last, after the table and function, while SetClipOnComplete
            // takes it second. The callback is built as a TweenLuaCallback, not as the LuaCallback
            // that listenerOf uses.
            p.SetClipOnComplete(ScriptCallback<TweenLuaCallback>(self, call), name);
        }>("SetClipOnComplete", {"self", "call", "name"})
        .method<&EffectPlayer::RemoveClipOnComplete>("RemoveClipOnComplete", {"name"});
}

void addManager(LuaBindingSet& set) {
    // LoadEffect and GetEffectPlayers are each registered twice, with different argument lists.
    // Lambdas pick the C++ overload, and for LoadEffect they also join the script's table and
    // function into one callback. CreatEffect and CreateEffect are different calls: the first
    // takes an object, the second a position and a rotation. In CreateLineEffects a missing gs
    // becomes a null pointer; a given one is passed as a pointer into the lambda's argument, which
    // lasts only for the call, so it must not be kept.
    set.addClass<NEffectManager>("NEffectManager")
        .base<Manager>()
        .doc("Effect packs, their players and pools, the line templates (App.NEffectManager).")
        .method<&NEffectManager::Init>("Init")
        .memberDoc("Starts the creation and return tasks; call once.")
        .staticProperty<&NEffectManager::ScreenFixedK>("ScreenFixedK")
        .method<&NEffectManager::LoadEffectPackSync>("LoadEffectPackSync", {"name"})
        .method<[](NEffectManager& m, GameObject* ref, const std::string& name, std::optional<LuaRef> self,
                   std::optional<LuaRef> call) { return m.LoadEffect(ref, name, ScriptCallback(self, call)); }>(
            "LoadEffect", {"refObject", "name", "self", "callback"})
        .memberDoc("A new player for pack name on refObject (disabled: enable it to play); callback(self, player) at its first start.")
        .method<[](NEffectManager& m, Vector3 position, Quaternion rotation, const std::string& name, std::optional<LuaRef> self,
                   std::optional<LuaRef> call) { return m.LoadEffect(position, rotation, name, ScriptCallback(self, call)); }>(
            "LoadEffect", {"position", "rotation", "name", "self", "callback"})
        .method<&NEffectManager::CreatEffect>("CreatEffect", {"refObject", "effectPack"})
        .method<&NEffectManager::CreateEffect>("CreateEffect", {"position", "rotation", "effectPack"})
        .method<[](NEffectManager& m, const std::string& name, int count, std::optional<LuaRef> self, std::optional<LuaRef> call) {
            return m.PreLoadEffectsObjs(name, count, ScriptCallback(self, call));
        }>("PreLoadEffectsObjs", {"name", "count", "self", "call"})
        .memberDoc("Warms count objects of every attribute of the pack; call(self) once per object that loads.")
        .method<&NEffectManager::StopEffects>("StopEffects", {"effectList"})
        .method<&NEffectManager::CreateObject>("CreateObject", {"name"})
        .method<&NEffectManager::DestroyObject>("DestroyObject", {"gameObject"})
        .memberDoc("Destroys it 5 seconds later, if it is active and the manager enabled.")
        .method<[](const NEffectManager& m, GameObject* ref) { return m.GetEffectPlayers(ref); }>("GetEffectPlayers", {"refObject"})
        .method<[](const NEffectManager& m, GameObject* ref, const std::string& pack) { return m.GetEffectPlayers(ref, pack); }>(
            "GetEffectPlayers", {"refObject", "packName"})
        .method<&NEffectManager::InitLine>("InitLine")
        .method<[](NEffectManager& m, Vector3 from, const std::vector<Vector3>& tos, const std::string& color,
                   std::optional<std::vector<float>> gs) { m.CreateLineEffects(from, tos, color, gs ? &*gs : nullptr); }>(
            "CreateLineEffects", {"from", "tos", "colorName", "gs"})
        .memberDoc("colorName with its underscores: \"_orange_\" selects line_orange_top and line_orange_bottom.")
        .property<[](const NEffectManager& m) {
            // A new list of pointers on each read, without the names and in the map's own order;
            // changing it leaves the map alone. Empty entries are not filtered out. GetPlayer
            // indexes the map with [], so asking for an unknown name adds an empty entry under it,
            // and SetPlayer with a null player keeps the name rather than removing it.
            std::vector<EffectPlayer*> out;
            for (const auto& [name, p] : m.m_effectPlayers) out.push_back(p.get());
            return out;
        }>("m_effectPlayers")
        .method<[](NEffectManager& m, const std::string& name) { return m.m_effectPlayers[name].get(); }>("GetPlayer", {"name"})
        .memberDoc("m_effectPlayers[name]: the scripts' own table of players.")
        .method<[](NEffectManager& m, const std::string& name, EffectPlayer* p) { m.m_effectPlayers[name] = p; }>(
            "SetPlayer", {"name", "player"});
}

void addLines(LuaBindingSet& set) {
    // GetGByDistance and CalDistance are registered as functions, not methods, so they are called
    // without a LineEffect object. PointCount is the size of what Shown() returns and cannot be
    // set.
    set.addClass<LineEffect>("LineEffect")
        .base<Behaviour>()
        .method<&LineEffect::InitLine>("InitLine")
        .method<&LineEffect::CalPathPosition>("CalPathPosition")
        .function<&LineEffect::GetGByDistance>("GetGByDistance", {"distance"})
        .function<&LineEffect::CalDistance>("CalDistance", {"from", "to"})
        .method<&LineEffect::OnReset>("OnReset")
        .field<&LineEffect::duration>("duration")
        .field<&LineEffect::endTime>("endTime")
        .field<&LineEffect::shotTime>("shotTime")
        .field<&LineEffect::from>("from")
        .field<&LineEffect::to>("to")
        .field<&LineEffect::g>("g")
        .field<&LineEffect::startWidth>("startWidth")
        .field<&LineEffect::endWidth>("endWidth")
        .property<[](const LineEffect& l) { return int(l.Shown().size()); }>("PointCount");
    // target and start use a getter and setter pair because the component stores them in a wrapper
    // read with get(), while scripts deal in plain Transforms. The other settings are direct
    // fields, so writing one runs no code of the component.
    set.addClass<UVChainLightning>("UVChainLightning")
        .base<Behaviour>()
        .field<&UVChainLightning::detail>("detail")
        .field<&UVChainLightning::displacement>("displacement")
        .property<[](const UVChainLightning& u) { return u.target.get(); },
                  [](UVChainLightning& u, Transform* t) { u.target = t; }>("target")
        .property<[](const UVChainLightning& u) { return u.start.get(); },
                  [](UVChainLightning& u, Transform* t) { u.start = t; }>("start")
        .field<&UVChainLightning::yOffset>("yOffset")
        .field<&UVChainLightning::isBerzier>("isBerzier")
        .field<&UVChainLightning::berzierPointOffset>("berzierPointOffset")
        .field<&UVChainLightning::berzierSample>("berzierSample")
        .property<[](const UVChainLightning& u) { return int(u._linePosList.size()); }>("PointCount");
}

void addSmall(LuaBindingSet& set) {
    // Works on this one component, so it takes no index; EffectPlayer's method of the same name
    // takes one first.
    set.addClass<Particle>("Particle")
        .base<Behaviour>()
        .method<&Particle::SetParticleTexture>("SetParticleTexture", {"atlasName", "spriteName"});
    set.addClass<Attacher>("Attacher")
        .base<Behaviour>()
        .field<&Attacher::IsFixedTranslate>("IsFixedTranslate")
        .field<&Attacher::IsFixedRotation>("IsFixedRotation")
        .field<&Attacher::IsFixedScale>("IsFixedScale");
    // IsQuake and isQuake are two entries, since Lua tells upper from lower case. Assigning
    // IsQuake runs SetIsQuake; assigning isQuake writes the field alone and skips that code. The
    // timers and originPos are plain fields as well, so a script that writes them changes the
    // component's state directly.
    set.addClass<CameraQuake>("CameraQuake")
        .base<Behaviour>()
        .doc("Shakes its object: count jolts, duration apart, shrinking to nothing, after delay.")
        .method<&CameraQuake::Play>("Play")
        .method<&CameraQuake::Stop>("Stop")
        .property<&CameraQuake::IsQuake, &CameraQuake::SetIsQuake>("IsQuake")
        .field<&CameraQuake::size>("size")
        .field<&CameraQuake::sizex>("sizex")
        .field<&CameraQuake::sizey>("sizey")
        .field<&CameraQuake::sizez>("sizez")
        .field<&CameraQuake::count>("count")
        .field<&CameraQuake::delay>("delay")
        .field<&CameraQuake::duration>("duration")
        .field<&CameraQuake::originPos>("originPos")
        .field<&CameraQuake::isQuake>("isQuake")
        .field<&CameraQuake::countTimer>("countTimer")
        .field<&CameraQuake::durationTimer>("durationTimer")
        .field<&CameraQuake::delayTimer>("delayTimer");
    set.addClass<ControlTimeScale>("ControlTimeScale")
        .base<Behaviour>()
        .method<&ControlTimeScale::ControlTimeSpeed>("ControlTimeSpeed", {"timeSpeed"})
        .memberDoc("Sets the game's time scale (negative is taken as 0).");
    // Assigning Alpha goes through SetAlpha, while ForcedSet is a separate call. MaxDuration is a
    // plain field, so changing it runs no code by itself.
    set.addClass<AlphaModifier>("AlphaModifier")
        .base<Behaviour>()
        .property<&AlphaModifier::Alpha, &AlphaModifier::SetAlpha>("Alpha")
        .doc("Set: eases toward it, at most MaxDuration seconds for a full change.")
        .method<&AlphaModifier::ForcedSet>("ForcedSet", {"alpha"})
        .field<&AlphaModifier::MaxDuration>("MaxDuration");
    // ParticleSystemLength is a function on the class and needs only a transform, not a
    // GameEffect. Scripts must test its result for -1 before using it as a time, since that value
    // marks a loop and not a length.
    set.addClass<GameEffect>("GameEffect")
        .base<Behaviour>()
        .doc("A particle effect following an owner; switches itself off when done.")
        .method<&GameEffect::Init>("Init")
        .method<&GameEffect::Play>("Play")
        .method<&GameEffect::Stop>("Stop")
        .method<&GameEffect::Die>("Die")
        .method<&GameEffect::SetLoop>("SetLoop", {"isLoop"})
        .method<&GameEffect::SetOwner>("SetOwner", {"owner"})
        .method<&GameEffect::SetGroup>("SetGroup", {"name"})
        .method<&GameEffect::SetTime>("SetTime", {"time"})
        .method<&GameEffect::ResetTime>("ResetTime")
        .method<&GameEffect::SetEffectOffset>("SetEffectOffset", {"offset"})
        .method<&GameEffect::SetRate>("SetRate", {"rate"})
        .function<&GameEffect::ParticleSystemLength>("ParticleSystemLength", {"transform"})
        .memberDoc("-1 when a system under it loops; else the longest delay plus lifetime or duration; 0 when none.")
        .field<&GameEffect::isAuto>("isAuto");
}

}  // namespace

// Builds the set on the first call and returns the same one after that. The static is initialised
// once even if several threads arrive together, and it lives until the program ends, so callers
// may keep the reference.
const LuaBindingSet& EffectsLuaBindings() {
    // Calling the lambda on the spot lets the set be filled in steps and still be const
    // afterwards.
    static const LuaBindingSet set = [] {
        // Behaviour and Manager come from the sets AllLuaBindings builds before this one.
        CoreLuaBindings();
        LuaBindingSet s;
        // All six calls add to the same s. A class that none of them adds is not in this set, so a
        // new effect component needs an entry in one of these functions.
        addPacks(s);
        addPlayer(s);
        addManager(s);
        addLines(s);
        addSmall(s);
        AddPostEffectBindings(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw

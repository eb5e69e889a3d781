// Exports of the clip and sprite-frame players and of the engine's Animation they drive. Wrap
// modes go as the engine's values (0 Default, 1 Once or Clamp, 2 Loop, 4 PingPong, 8 ClampForever).
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/lua/LuaClass.h"
#include "framework/tween/AnimationPlayer.h"
#include "framework/tween/CharacterPlayer.h"
#include "framework/tween/ImageSpriteAnimation.h"
#include "framework/tween/UISpriteFrameAnimation.h"

namespace bv {

// Supplies the table that addEnum<WrapMode> reads below. It stands in bv and not in bv::fw because
// a specialisation must be declared in a namespace enclosing its primary template, and it comes
// before the call so that the call picks it up.
template <>
struct LuaEnumTraits<WrapMode> {
    static constexpr const char* name = "WrapMode";
    // Once and Clamp both stand for 1, so a name leads to one value, but the value 1 does not lead
    // back to one name.
    static constexpr std::pair<const char*, WrapMode> values[] = {{"Default", WrapMode::Default},
                                                                  {"Once", WrapMode::Once},
                                                                  {"Clamp", WrapMode::Clamp},
                                                                  {"Loop", WrapMode::Loop},
                                                                  {"PingPong", WrapMode::PingPong},
                                                                  {"ClampForever", WrapMode::ClampForever}};
};

}  // namespace bv

namespace bv::fw {

namespace {

// Checks a wrap mode that came from a script as a plain number and hands it back unchanged, so it
// can sit inside a Play call's argument list. A value such as 3 throws LuaScriptError before Play
// is entered, which leaves the player as it was.
int wrapOf(int mode) {
    if (!IsWrapMode(mode)) throw LuaScriptError("wrap mode must be 0, 1, 2, 4 or 8");
    return mode;
}

}  // namespace

// Registers the enum and five classes with the set. Plain members are bound by pointer; lambdas
// stand in where an overload must be chosen, an argument is optional or checked, or a wrapper has
// to be unpacked. Those lambdas are template arguments, so they must stay free of captures. The
// quoted names are what scripts use: changing one breaks scripts even if the C++ member keeps its
// name.
void AddAnimationBindings(LuaBindingSet& set) {
    set.addEnum<WrapMode>();
    // Stop is registered twice, without and with a clip name, and the lambdas select the matching
    // C++ overload, since a bare &Animation::Stop would be ambiguous. CrossFade may be called
    // without a length and then fades with 0.3.
    set.addClass<Animation>("Animation")
        .base<Behaviour>()
        .method<[](Animation& a, const std::string& name) { return a.Play(name); }>("Play", {"name"})
        .method<[](Animation& a, const std::string& name, std::optional<float> fade) { return a.CrossFade(name, fade.value_or(0.3f)); }>(
            "CrossFade", {"name", "fadeLength"})
        .method<[](Animation& a) { a.Stop(); }>("Stop")
        .method<[](Animation& a, const std::string& name) { a.Stop(name); }>("Stop", {"name"})
        .method<[](const Animation& a, const std::string& name) { return a.IsPlaying(name); }>("IsPlaying", {"name"})
        .property<&Animation::isPlaying>("isPlaying")
        .method<[](Animation& a, const std::string& name) {
            // An unknown clip has no state and reports 0, which a script cannot tell from a clip
            // standing at its start.
            AnimationState* s = a.State(name);
            return s ? s->normalizedTime() : 0.0f;
        }>("GetNormalizedTime", {"name"})
        .method<[](Animation& a, const std::string& name, float speed) {
            // Changes the speed of the named state alone; a name without a state is ignored, with
            // no error to the script.
            if (AnimationState* s = a.State(name)) s->speed = speed;
        }>("SetSpeed", {"name", "speed"})
        .method<&Animation::GetClipCount>("GetClipCount")
        .method<&Animation::Sample>("Sample");
    // Play passes its mode through wrapOf, while PlayOnce and PlayLoop take no mode and need no
    // check. m_Animation has a getter and setter pair because the member is a wrapper: scripts see
    // the plain pointer that get() returns.
    set.addClass<CharacterPlayer>("CharacterPlayer")
        .base<Behaviour>()
        .function<&CharacterPlayer::GetPlayer>("GetPlayer", {"object"})
        .method<[](CharacterPlayer& p, const std::string& name, int mode) { p.Play(name, wrapOf(mode)); }>("Play", {"name", "wrapMode"})
        .method<&CharacterPlayer::PlayOnce>("PlayOnce", {"name"})
        .method<&CharacterPlayer::PlayLoop>("PlayLoop", {"name"})
        .method<&CharacterPlayer::Stop>("Stop")
        .method<[](CharacterPlayer& p, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // Both arguments are optional, so a script can leave out the table, the function or
            // both; ScriptCallback receives them as they came.
            p.SetOnComplete(ScriptCallback(self, func));
        }>("SetOnComplete", {"table", "func"})
        .method<&CharacterPlayer::RemoveOnComplete>("RemoveOnComplete")
        .property<[](const CharacterPlayer& p) { return p.m_Animation.get(); },
                  [](CharacterPlayer& p, Animation* a) { p.m_Animation = a; }>("m_Animation")
        .field<&CharacterPlayer::autoHitted>("autoHitted");
    // Follows CharacterPlayer in Play, the completion callback and GetPlayer. SetSpeed here takes
    // no clip name, unlike the one on Animation.
    set.addClass<AnimationPlayer>("AnimationPlayer")
        .base<Behaviour>()
        .function<&AnimationPlayer::GetPlayer>("GetPlayer", {"object"})
        .method<[](AnimationPlayer& p, const std::string& name, int mode) { p.Play(name, wrapOf(mode)); }>("Play", {"name", "wrapMode"})
        .method<&AnimationPlayer::PlayOnce>("PlayOnce", {"name"})
        .method<&AnimationPlayer::PlayLoop>("PlayLoop", {"name"})
        .method<&AnimationPlayer::PlayOnceAndStop>("PlayOnceAndStop", {"name"})
        .method<&AnimationPlayer::GetAniLength>("GetAniLength", {"name"})
        .method<&AnimationPlayer::HasAni>("HasAni", {"name"})
        .method<&AnimationPlayer::SetSpeed>("SetSpeed", {"speed"})
        .method<&AnimationPlayer::Stop>("Stop")
        .method<&AnimationPlayer::Pause>("Pause")
        .method<&AnimationPlayer::Continue>("Continue")
        .method<[](AnimationPlayer& p, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // The same pairing of table and function as for CharacterPlayer, so scripts register
            // completion on both players in one way.
            p.SetOnComplete(ScriptCallback(self, func));
        }>("SetOnComplete", {"table", "func"})
        .method<&AnimationPlayer::RemoveOnComplete>("RemoveOnComplete");
    // The fields are written straight into the component, with no check in between. FrameCount and
    // IsPlaying have a getter alone and are read-only to scripts; sprite has a setter too, so
    // assigning it runs setSprite.
    set.addClass<ImageSpriteAnimation>("ImageSpriteAnimation")
        .base<Behaviour>()
        .method<&ImageSpriteAnimation::AddSpriteFrame>("AddSpriteFrame", {"sprite"})
        .method<&ImageSpriteAnimation::ClearSpriteFrames>("ClearSpriteFrames")
        .method<&ImageSpriteAnimation::Play>("Play")
        .method<&ImageSpriteAnimation::Pause>("Pause")
        .method<&ImageSpriteAnimation::Stop>("Stop")
        .method<&ImageSpriteAnimation::Restart>("Restart")
        .field<&ImageSpriteAnimation::Duration>("Duration")
        .field<&ImageSpriteAnimation::AutoPlay>("AutoPlay")
        .field<&ImageSpriteAnimation::Loop>("Loop")
        .field<&ImageSpriteAnimation::LoopBeginIndex>("LoopBeginIndex")
        .field<&ImageSpriteAnimation::Delay>("Delay")
        .property<&ImageSpriteAnimation::FrameCount>("FrameCount")
        .property<&ImageSpriteAnimation::IsPlaying>("IsPlaying")
        .property<&ImageSpriteAnimation::sprite, &ImageSpriteAnimation::setSprite>("sprite");
    // IsPlaying is a plain field here, so a script can assign it, whereas on ImageSpriteAnimation
    // it can be read but not set. FrameCount is a getter without a setter.
    set.addClass<UISpriteFrameAnimation>("UISpriteFrameAnimation")
        .base<Behaviour>()
        .method<&UISpriteFrameAnimation::Play>("Play")
        .method<&UISpriteFrameAnimation::PlayReverse>("PlayReverse")
        .method<&UISpriteFrameAnimation::Pause>("Pause")
        .method<&UISpriteFrameAnimation::Resume>("Resume")
        .method<&UISpriteFrameAnimation::Stop>("Stop")
        .method<&UISpriteFrameAnimation::Rewind>("Rewind")
        .method<&UISpriteFrameAnimation::SetSprite>("SetSprite", {"index"})
        .method<&UISpriteFrameAnimation::AddSprite>("AddSprite", {"sprite"})
        .method<&UISpriteFrameAnimation::ClearSpriteFrames>("ClearSpriteFrames")
        .field<&UISpriteFrameAnimation::FPS>("FPS")
        .field<&UISpriteFrameAnimation::IsPlaying>("IsPlaying")
        .field<&UISpriteFrameAnimation::Foward>("Foward")
        .field<&UISpriteFrameAnimation::AutoPlay>("AutoPlay")
        .field<&UISpriteFrameAnimation::Loop>("Loop")
        .field<&UISpriteFrameAnimation::AdaptiveSize>("AdaptiveSize")
        .property<&UISpriteFrameAnimation::FrameCount>("FrameCount");
}

}  // namespace bv::fw

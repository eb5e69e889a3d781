// Template types of the clip and sprite-frame players.
#include "engine/content/ComponentRegistry.h"
#include "framework/tween/AnimationPlayer.h"
#include "framework/tween/CharacterPlayer.h"
#include "framework/tween/ImageSpriteAnimation.h"
#include "framework/tween/TweenComponentTypes.h"
#include "framework/tween/UISpriteFrameAnimation.h"

namespace bv::fw {

namespace {

// Missing sprites are dropped, so later frames move up. Of four entries with the second missing,
// three remain and index 2 is the former fourth; LoopBeginIndex counts in this shortened list.
std::vector<std::shared_ptr<Sprite>> ReadFrames(FieldReader& f, const std::string& field) {
    std::vector<std::shared_ptr<Sprite>> frames;
    for (auto& s : f.getAssets<Sprite>(field))
        if (s) frames.push_back(s);  // a missing sprite is logged by the reader
    return frames;
}

}  // namespace

// Each type is registered with its name, a function that reads its fields from a template and one
// that copies them from another instance. A new template field has to be added to both functions.
// Playback state such as the current frame is not copied.
void RegisterAnimationPlayers(ComponentRegistry& r) {
    r.Register<AnimationPlayer>(
        "AnimationPlayer", [](AnimationPlayer&, FieldReader&) {}, [](AnimationPlayer&, const AnimationPlayer&) {});
    // The member's present value is passed as the fallback, so the defaults stay in the class
    // declaration.
    r.Register<CharacterPlayer>(
        "CharacterPlayer", [](CharacterPlayer& p, FieldReader& f) { p.autoHitted = f.getBool("autoHitted", p.autoHitted); },
        [](CharacterPlayer& d, const CharacterPlayer& s) { d.autoHitted = s.autoHitted; });
    r.Register<ImageSpriteAnimation>(
        "ImageSpriteAnimation",
        [](ImageSpriteAnimation& a, FieldReader& f) {
            a.SpriteFrames = ReadFrames(f, "SpriteFrames");
            a.Duration = f.getFloat("Duration", a.Duration);
            // Written as a negated comparison so that NaN is refused too. Zero is allowed: the
            // player then moves on one frame at each update.
            if (!(a.Duration >= 0)) f.fail("Duration", "must not be negative");
            a.AutoPlay = f.getBool("AutoPlay", a.AutoPlay);
            a.Loop = f.getBool("Loop", a.Loop);
            a.LoopBeginIndex = f.getInt("LoopBeginIndex", a.LoopBeginIndex);
            a.Delay = f.getFloat("Delay", a.Delay);
        },
        [](ImageSpriteAnimation& d, const ImageSpriteAnimation& s) {
            // Copies the pointers only; both components share the same sprites.
            d.SpriteFrames = s.SpriteFrames;
            d.Duration = s.Duration;
            d.AutoPlay = s.AutoPlay;
            d.Loop = s.Loop;
            d.LoopBeginIndex = s.LoopBeginIndex;
            d.Delay = s.Delay;
        });
    r.Register<UISpriteFrameAnimation>(
        "UISpriteFrameAnimation",
        [](UISpriteFrameAnimation& a, FieldReader& f) {
            a.SpriteFrames = ReadFrames(f, "SpriteFrames");
            a.FPS = f.getFloat("FPS", a.FPS);
            // The negated form refuses zero, negative values and NaN.
            if (!(a.FPS > 0)) f.fail("FPS", "must be above 0");
            a.Foward = f.getBool("Foward", a.Foward);
            a.AutoPlay = f.getBool("AutoPlay", a.AutoPlay);
            a.Loop = f.getBool("Loop", a.Loop);
            a.AdaptiveSize = f.getBool("AdaptiveSize", a.AdaptiveSize);
        },
        [](UISpriteFrameAnimation& d, const UISpriteFrameAnimation& s) {
            d.SpriteFrames = s.SpriteFrames;
            d.FPS = s.FPS;
            d.Foward = s.Foward;
            d.AutoPlay = s.AutoPlay;
            d.Loop = s.Loop;
            d.AdaptiveSize = s.AdaptiveSize;
        });
}

}  // namespace bv::fw

// Exports of the tween subsystem: the tween components and UI tweens with their timing fields,
// tween packs, their clips (Tween) and the TweenPlayer, and the ease, loop and tween type
// enumerations. Completion callbacks are a script table and function kept as a TweenLuaCallback.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/lua/LuaClass.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/tween/CameraBlur.h"
#include "framework/tween/TweenBulletParabolicPosition.h"
#include "framework/tween/TweenBulletStraightPosition.h"
#include "framework/tween/TweenGuideShader.h"
#include "framework/tween/TweenHumanRun.h"
#include "framework/tween/TweenJump.h"
#include "framework/tween/TweenPlayer.h"
#include "framework/tween/TweenRotation.h"
#include "framework/tween/TweenScale.h"
#include "framework/tween/TweenTextureOffset.h"
#include "framework/tween/UITweenBlur.h"
#include "framework/tween/UITweenColor.h"
#include "framework/tween/UITweenFade.h"
#include "framework/tween/UITweenNumberChange.h"
#include "framework/tween/UITweenPosition.h"
#include "framework/tween/UITweenProgressBar.h"
#include "framework/tween/UITweenRotation.h"
#include "framework/tween/UITweenScale.h"
#include "framework/tween/UITweenSequence.h"
#include "framework/tween/UITweenTextNumber.h"

namespace bv {

// Gives scripts the names of the tween types. The list is written by hand, so a value added to
// TweenType stays unknown to scripts until it gets an entry here. The specializations in this
// block belong to namespace bv, where the template lives, and must come before addEnum in addPacks
// makes use of them.
template <>
struct LuaEnumTraits<fw::TweenType> {
    static constexpr const char* name = "TweenType";
    static constexpr std::pair<const char*, fw::TweenType> values[] = {
        {"None", fw::TweenType::None},
        {"Position", fw::TweenType::Position},
        {"Rotation", fw::TweenType::Rotation},
        {"BlendableScale", fw::TweenType::BlendableScale},
        {"Color", fw::TweenType::Color},
        {"Fade", fw::TweenType::Fade},
        {"UIPosition", fw::TweenType::UIPosition},
        {"UIColor", fw::TweenType::UIColor},
        {"UIFade", fw::TweenType::UIFade},
        {"LocalPosition", fw::TweenType::LocalPosition},
        {"LocalRotation", fw::TweenType::LocalRotation},
        {"LocalScale", fw::TweenType::LocalScale},
        {"UIText", fw::TweenType::UIText}};
};

// The three names stand for the ids 0, 1 and 2 that checkLoopType accepts; a further loop type
// would need an entry here and a wider range there.
template <>
struct LuaEnumTraits<LoopType> {
    static constexpr const char* name = "LoopType";
    static constexpr std::pair<const char*, LoopType> values[] = {
        {"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}};
};

// The list holds 38 names, as many as the ids 0 to 37 quoted in checkEase's message. When an
// easing is added, this list, the message and IsValidEaseId have to change together.
template <>
struct LuaEnumTraits<Ease> {
    static constexpr const char* name = "Ease";
    static constexpr std::pair<const char*, Ease> values[] = {
        {"Unset", Ease::Unset},           {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
        {"OutSine", Ease::OutSine},       {"InOutSine", Ease::InOutSine},     {"InQuad", Ease::InQuad},
        {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
        {"OutCubic", Ease::OutCubic},     {"InOutCubic", Ease::InOutCubic},   {"InQuart", Ease::InQuart},
        {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},   {"InQuint", Ease::InQuint},
        {"OutQuint", Ease::OutQuint},     {"InOutQuint", Ease::InOutQuint},   {"InExpo", Ease::InExpo},
        {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
        {"OutCirc", Ease::OutCirc},       {"InOutCirc", Ease::InOutCirc},     {"InElastic", Ease::InElastic},
        {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack},
        {"OutBack", Ease::OutBack},       {"InOutBack", Ease::InOutBack},     {"InBounce", Ease::InBounce},
        {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce}, {"Flash", Ease::Flash},
        {"InFlash", Ease::InFlash},       {"OutFlash", Ease::OutFlash},       {"InOutFlash", Ease::InOutFlash},
        {"INTERNAL_Zero", Ease::INTERNAL_Zero}, {"INTERNAL_Custom", Ease::INTERNAL_Custom}};
};

}  // namespace bv

namespace bv::fw {

// Declared outside the unnamed namespace below, because inside it the name would mean a different
// function, private to this source, and the link would fail. The signature has to match the
// definition exactly for the same reason.
void AddAnimationBindings(LuaBindingSet& set);  // lua_bindings_animation.cpp

namespace {

// Refuses an ease id before it is stored. The tween code later casts the stored number straight to
// Ease, as UITweenSequence::AddSequences does, so a wrong id has to be stopped while the script
// that passed it can still get the error.
void checkEase(int ease) {
    if (!IsValidEaseId(ease)) throw LuaScriptError("unknown ease id " + std::to_string(ease) + " (0 to 37)");
}

// Refuses a loop type outside 0 to 2 before it is stored. The value matters beyond the engine
// tween: the OnComplete methods compare loopType with 0 to decide whether curPos snaps to `to`.
void checkLoopType(int type) {
    if (type < 0 || type > 2) throw LuaScriptError("loop type must be 0 (Restart), 1 (Yoyo) or 2 (Incremental)");
}

// Binds what the tween components share, so the classes derived from TweenBase add only their own
// fields. Play, Pause and Restart are virtual: calling them on a UITweenSequence reaches its own
// versions, which drive the sequence instead of a single tween. Numbers that need a range check
// are bound as properties with a checking setter, the rest as plain fields.
void addTweenBase(LuaBindingSet& set) {
    set.addClass<TweenBase>("TweenBase")
        .base<Behaviour>()
        .method<[](TweenBase& t) { t.Play(); }>("Play")
        .method<[](TweenBase& t) { t.Pause(); }>("Pause")
        .method<[](TweenBase& t) { t.Restart(); }>("Restart")
        .method<[](TweenBase& t) { t.TogglePause(); }>("TogglePause")
        .method<[](TweenBase& t) { t.PlayBackwards(); }>("PlayBackwards")
        .method<[](TweenBase& t, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            t.SetOnComplete(ScriptCallback<TweenLuaCallback>(self, func));
        }>("SetOnComplete", {"table", "func"})
        .method<&TweenBase::RemoveOnComplete>("RemoveOnComplete")
        .method<[](TweenBase& t, int type) {
            // The check throws before SetLoopType runs, so a refused type leaves the tween as it
            // was.
            checkLoopType(type);
            t.SetLoopType(type);
        }>("SetLoopType", {"type"})
        .field<&TweenBase::playOnEnable>("playOnEnable")
        .property<[](const TweenBase& t) { return t.easeType; }, [](TweenBase& t, int ease) {
            // Checked before the assignment, so after an error easeType still holds its former id.
            // Binding the member as a plain field would let a script store any integer.
            checkEase(ease);
            t.easeType = ease;
        }>("easeType")
        .field<&TweenBase::duration>("duration")
        .field<&TweenBase::delay>("delay")
        .field<&TweenBase::loop>("loop")
        .property<[](const TweenBase& t) { return t.loopType; }, [](TweenBase& t, int type) {
            // The same rule as in SetLoopType, so that assigning the property cannot get round the
            // check.
            checkLoopType(type);
            t.loopType = type;
        }>("loopType")
        .property<&TweenBase::tweenPosition>("tweenPosition")
        .property<&TweenBase::isPlaying>("isPlaying");
}

// Binds the tweens that work on objects in the scene. TweenPosition, TweenRotation and TweenScale
// are also the bases of UI tweens bound in addUiTweens, which is why this function has to run
// before that one.
void addTransformTweens(LuaBindingSet& set) {
    set.addClass<TweenPosition>("TweenPosition")
        .base<TweenBase>()
        .field<&TweenPosition::from>("from")
        .field<&TweenPosition::to>("to")
        .field<&TweenPosition::isGlobal>("isGlobal");
    // UITweenRotation gets its `from` and `to` in scripts through this class and binds only its
    // target itself.
    set.addClass<TweenRotation>("TweenRotation")
        .base<TweenBase>()
        .field<&TweenRotation::from>("from")
        .field<&TweenRotation::to>("to");
    // As in other value tweens, `from` is copied to curPos by InitTween, so changing it during a
    // run shows only after the next InitTween. `to` is read once more by OnComplete when loopType
    // is 0, so a new `to` written during a run becomes the value the tween ends on.
    set.addClass<TweenScale>("TweenScale").base<TweenBase>().field<&TweenScale::from>("from").field<&TweenScale::to>("to");
    // The renderer member is a ChildReference, which needs its owner to find the object, so the
    // getter passes the component along. Apply looks the renderer up on each write; one assigned
    // during a run is used from the next write on.
    set.addClass<TweenTextureOffset>("TweenTextureOffset")
        .base<TweenBase>()
        .field<&TweenTextureOffset::from>("from")
        .field<&TweenTextureOffset::to>("to")
        .property<[](const TweenTextureOffset& t) { return t.renderer.get(&t); },
                  [](TweenTextureOffset& t, Renderer* r) { t.renderer.set(r); }>("renderer")
        .memberDoc("Its own material's main texture offset is written; nothing without a renderer.");
    // Restart is bound again although TweenBase has it: here the call is made on a
    // TweenGuideShader, so C++ looks for the method in this class first.
    set.addClass<TweenGuideShader>("TweenGuideShader")
        .base<TweenBase>()
        .doc("The guide mask's hole radius; Restart reads the holes from the material and tweens them.")
        .method<[](TweenGuideShader& t) { t.Restart(); }>("Restart")
        .field<&TweenGuideShader::from>("from")
        .field<&TweenGuideShader::to>("to");
    set.addClass<TweenJump>("TweenJump")
        .base<TweenBase>()
        .field<&TweenJump::from>("from")
        .field<&TweenJump::to>("to")
        .field<&TweenJump::height>("height")
        .field<&TweenJump::isGlobal>("isGlobal");
    // Only the settings are bound here; playing, pausing and the completion callback come from
    // TweenBase.
    set.addClass<TweenHumanRun>("TweenHumanRun")
        .base<TweenBase>()
        .field<&TweenHumanRun::from>("from")
        .field<&TweenHumanRun::to>("to")
        .field<&TweenHumanRun::legLength>("legLength")
        .field<&TweenHumanRun::stepAngle>("stepAngle")
        .field<&TweenHumanRun::stepDuration>("stepDuration")
        .field<&TweenHumanRun::rotAngle>("rotAngle")
        .field<&TweenHumanRun::rotDuration>("rotDuration");
    // `from` goes through getFrom and setFrom because setting it has an effect beyond storing the
    // value. A plain field would change the number and leave the object where it is.
    set.addClass<TweenBulletStraightPosition>("TweenBulletStraightPosition")
        .base<TweenBase>()
        .property<&TweenBulletStraightPosition::getFrom, &TweenBulletStraightPosition::setFrom>("from")
        .doc("Setting it moves the object there at once.")
        .field<&TweenBulletStraightPosition::to>("to")
        .field<&TweenBulletStraightPosition::autoRatate>("autoRatate")
        .field<&TweenBulletStraightPosition::isGlobal>("isGlobal");
    // Its base is Behaviour and not TweenBase, so nothing is inherited from addTweenBase: Restart,
    // Pause, the completion callback, playOnEnable and duration are bound here one by one. Scripts
    // find no Play, delay, loop or easeType on it.
    set.addClass<TweenBulletParabolicPosition>("TweenBulletParabolicPosition")
        .base<Behaviour>()
        .method<&TweenBulletParabolicPosition::Restart>("Restart")
        .method<&TweenBulletParabolicPosition::Pause>("Pause")
        .method<[](TweenBulletParabolicPosition& t, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // The script passes its table first and its function second, the same order as in
            // TweenBase's SetOnComplete.
            t.SetOnComplete(ScriptCallback<TweenLuaCallback>(self, func));
        }>("SetOnComplete", {"table", "func"})
        .method<&TweenBulletParabolicPosition::RemoveOnComplete>("RemoveOnComplete")
        .field<&TweenBulletParabolicPosition::isGlobal>("isGlobal")
        .field<&TweenBulletParabolicPosition::playOnEnable>("playOnEnable")
        .property<&TweenBulletParabolicPosition::getFrom, &TweenBulletParabolicPosition::setFrom>("from")
        .field<&TweenBulletParabolicPosition::to>("to")
        .field<&TweenBulletParabolicPosition::g>("g")
        .field<&TweenBulletParabolicPosition::autoRatate>("autoRatate")
        .field<&TweenBulletParabolicPosition::duration>("duration");
}

// Binds the UI tweens. Their targets are ChildReference members, so each is a pair of functions:
// the getter resolves the reference from the owning component and the setter stores the new
// target. The tweens resolve their targets again on each write, so a target changed during a run
// takes over from the next write, and the old one keeps the last value it was given.
void addUiTweens(LuaBindingSet& set) {
    // The two targets are independent: with both set, image and text get the same colour, and with
    // neither the tween runs without writing anything.
    set.addClass<UITweenColor>("UITweenColor")
        .base<TweenBase>()
        .property<[](const UITweenColor& t) { return t.m_Image.get(&t); }, [](UITweenColor& t, Image* i) { t.m_Image.set(i); }>("m_Image")
        .property<[](const UITweenColor& t) { return t.m_Text.get(&t); }, [](UITweenColor& t, Text* x) { t.m_Text.set(x); }>("m_Text")
        .field<&UITweenColor::from>("from")
        .field<&UITweenColor::to>("to");
    set.addClass<UITweenFade>("UITweenFade")
        .base<TweenBase>()
        .field<&UITweenFade::from>("from")
        .field<&UITweenFade::to>("to")
        .property<[](const UITweenFade& t) { return t.canvasGroup.get(&t); },
                  [](UITweenFade& t, CanvasGroup* g) { t.canvasGroup.set(g); }>("canvasGroup");
    // The whole number last reported, lastPos, is not offered to scripts: InitTween resets it and
    // the tween's setter compares against it, so a write from outside would cause a missing or an
    // extra step call.
    set.addClass<UITweenNumberChange>("UITweenNumberChange")
        .base<TweenBase>()
        .property<[](const UITweenNumberChange& t) { return t.m_Text.get(&t); },
                  [](UITweenNumberChange& t, Text* x) { t.m_Text.set(x); }>("m_Text")
        .field<&UITweenNumberChange::from>("from")
        .field<&UITweenNumberChange::to>("to")
        .method<[](UITweenNumberChange& t, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // SetOnStepComplete keeps the callback it replaces until the tween is destroyed, so a
            // script may set a new one while the old one is running.
            t.SetOnStepComplete(ScriptCallback<TweenLuaCallback>(self, func));
        }>("SetOnStepComplete", {"table", "func"})
        .memberDoc("Called with the new whole number each time the shown number changes.")
        .method<&UITweenNumberChange::RemoveOnStepComplete>("RemoveOnStepComplete");
    // The format is stored without a check and read at each write. A format that cannot be read
    // raises no script error; "{1}" with the value 2.5 simply shows "2.5".
    set.addClass<UITweenTextNumber>("UITweenTextNumber")
        .base<TweenBase>()
        .property<[](const UITweenTextNumber& t) { return t.m_Text.get(&t); },
                  [](UITweenTextNumber& t, Text* x) { t.m_Text.set(x); }>("m_Text")
        .field<&UITweenTextNumber::format>("format")
        .field<&UITweenTextNumber::from>("from")
        .field<&UITweenTextNumber::to>("to");
    // Image and slider receive the same number without scaling, so when both are set `from` and
    // `to` must suit the fill amount as well as the slider's range.
    set.addClass<UITweenProgressBar>("UITweenProgressBar")
        .base<TweenBase>()
        .field<&UITweenProgressBar::from>("from")
        .field<&UITweenProgressBar::to>("to")
        .property<[](const UITweenProgressBar& t) { return t.image.get(&t); }, [](UITweenProgressBar& t, Image* i) { t.image.set(i); }>("image")
        .property<[](const UITweenProgressBar& t) { return t.slider.get(&t); },
                  [](UITweenProgressBar& t, Slider* s) { t.slider.set(s); }>("slider");
    // blurRadius is static, so scripts reach it through the class and need no instance. A playing
    // UITweenBlur writes the same variable in each Update, which overwrites a value set by a
    // script in the meantime. The iterations belong to one filter and go through its setter.
    set.addClass<CameraBlur>("CameraBlur")
        .base<Behaviour>()
        .staticProperty<[] { return CameraBlur::blurRadius; }, [](float r) { CameraBlur::blurRadius = r; }>("blurRadius")
        .doc("The blur radius (screen pixels) every camera's filter shares; 0 draws the picture unchanged.")
        .property<&CameraBlur::iterations, &CameraBlur::setIterations>("iterations");
    // Inside UITweenBlur the name CameraBlur means the member; in these functions the parameter
    // type is the filter class itself. The reference decides only whether completion writes the
    // radius.
    set.addClass<UITweenBlur>("UITweenBlur")
        .base<TweenBase>()
        .property<[](const UITweenBlur& t) { return t.CameraBlur.get(&t); },
                  [](UITweenBlur& t, CameraBlur* b) { t.CameraBlur.set(b); }>("CameraBlur")
        .field<&UITweenBlur::from>("from")
        .field<&UITweenBlur::to>("to");
    // `from`, `to` and isGlobal come from TweenPosition. The writes in UITweenPosition's Update
    // and OnComplete go to the anchored position whatever isGlobal holds.
    set.addClass<UITweenPosition>("UITweenPosition")
        .base<TweenPosition>()
        .property<[](const UITweenPosition& t) { return t.m_Transform.get(&t); },
                  [](UITweenPosition& t, RectTransform* r) { t.m_Transform.set(r); }>("m_Transform");
    // UITweenRotation itself does not fall back to the object's own rectangle as UITweenScale does
    // in Awake. While the reference finds nothing, its Apply writes nothing.
    set.addClass<UITweenRotation>("UITweenRotation")
        .base<TweenRotation>()
        .property<[](const UITweenRotation& t) { return t.m_Transform.get(&t); },
                  [](UITweenRotation& t, RectTransform* r) { t.m_Transform.set(r); }>("m_Transform");
    // Awake fills the target with the object's own rectangle only when none is found, so one set
    // earlier is kept and one set later replaces it.
    set.addClass<UITweenScale>("UITweenScale")
        .base<TweenScale>()
        .property<[](const UITweenScale& t) { return t.m_Transform.get(&t); },
                  [](UITweenScale& t, RectTransform* r) { t.m_Transform.set(r); }>("m_Transform");
    // A script sets `from`, the easing, delay and loops first, then calls AddSequences and last
    // Play. AddSequences reads those settings as it appends and puts curPos back to `from`, so the
    // points belong in before playing starts. Three points with duration 0.5, no delay and a
    // single loop take 1.5 seconds in all.
    set.addClass<UITweenSequence>("UITweenSequence")
        .base<TweenBase>()
        .property<[](const UITweenSequence& t) { return t.m_Transform.get(&t); },
                  [](UITweenSequence& t, RectTransform* r) { t.m_Transform.set(r); }>("m_Transform")
        .field<&UITweenSequence::from>("from")
        .field<&UITweenSequence::tos>("tos")
        .method<&UITweenSequence::AddSequences>("AddSequences", {"tos", "duration"})
        .memberDoc("Appends a move to each point in turn, each over duration seconds.")
        .method<&UITweenSequence::ClearSequence>("ClearSequence");
}

// Binds the enumerations, the tween packs and their clips. The setters of a clip check ease and
// loop ids just as TweenBase's do, so a script gets the same error from either.
void addPacks(LuaBindingSet& set) {
    set.addEnum<TweenType>();
    set.addEnum<Ease>();
    set.addEnum<LoopType>();
    // Scripts can read a pack's size and names and sort it, but the attributes themselves are not
    // bound.
    set.addClass<TweenPack>("TweenPack")
        .base<Object>()
        .property<[](const TweenPack& p) { return static_cast<int>(p.Attributes.size()); }>("Count")
        .method<[](const TweenPack& p) {
            // Builds a new list in the present order of Attributes, repeated names included, so
            // its length equals Count. The script holds a copy: after SortByDelayTime it has to
            // ask again to see the new order.
            std::vector<std::string> names;
            for (const auto& a : p.Attributes) names.push_back(a.TweenName);
            return names;
        }>("GetNames")
        .method<&TweenPack::SortByDelayTime>("SortByDelayTime");
    // New returns a shared pointer, so a script can hold a clip that belongs to no player.
    // SetTweenType is bound twice, once for a TweenType value and once for a plain integer.
    set.addClass<Tween>("Tween")
        .function<[] { return std::make_shared<Tween>(); }>("New")
        .method<[](Tween& t, int ease) {
            // The check comes first, so a refused id never reaches the clip.
            checkEase(ease);
            t.SetEaseType(ease);
        }>("SetEaseType", {"ease"})
        .method<&Tween::SetDuration>("SetDuration", {"seconds"})
        .method<&Tween::SetDelayTime>("SetDelayTime", {"seconds"})
        .method<&Tween::SetLoop>("SetLoop", {"count"})
        .method<[](Tween& t, int type) {
            checkLoopType(type);
            t.SetLoopType(type);
        }>("SetLoopType", {"type"})
        .method<[](Tween& t, TweenType type) { t.SetTweenType(type); }>("SetTweenType", {"type"})
        .method<[](Tween& t, int type) { t.SetTweenType(type); }>("SetTweenType", {"type"})
        .method<&Tween::SetTo>("SetTo", {"vector"})
        .method<&Tween::SetFade>("SetFade", {"alpha"})
        .method<&Tween::SetColor>("SetColor", {"color"})
        .method<&Tween::SetToText>("SetToText", {"text"})
        .method<&Tween::SetPosFrom>("SetPosFrom", {"vector"})
        .method<&Tween::SetFadeFrom>("SetFadeFrom", {"alpha"})
        .method<&Tween::SetColorFrom>("SetColorFrom", {"color"})
        .method<[](Tween& t, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            t.SetOnComplete(ScriptCallback<TweenLuaCallback>(self, func));
        }>("SetOnComplete", {"table", "func"})
        .method<&Tween::RemoveOnComplete>("RemoveOnComplete")
        .method<&Tween::Play>("Play")
        .method<&Tween::Pause>("Pause")
        .method<&Tween::Resume>("Resume")
        .method<&Tween::Stop>("Stop")
        .method<[](Tween& t, std::optional<LuaRef> fn) {
            // The argument may be left out but must be a function when given: a table, for
            // example, is refused here instead of failing later, when the pack completes.
            if (fn && !fn->isFunction()) throw LuaScriptError("the delegate must be a function or nil");
            if (!fn) {
                // Without a function the delegate is cleared. The return is needed, since the code
                // below reads *fn, which is undefined for an empty optional.
                t.SetTweenPackCompleteDelegate(nullptr);
                return;
            }
            // The table is left empty because this delegate takes a function alone. The lambda
            // holds its own copy of the callback, so it does not depend on this local once the
            // method has returned; mutable lets Call work on that copy as a non-const object.
            TweenLuaCallback cb({}, *fn);
            t.SetTweenPackCompleteDelegate([cb]() mutable { cb.Call(); });
        }>("SetTweenPackCompleteDelegate", {"delegate"})
        .property<&Tween::Owner, &Tween::SetOwner>("Owner")
        .field<&Tween::isLast>("isLast")
        .field<&Tween::isNeedFrom>("isNeedFrom");
}

// Binds the component that plays packs. RemoveOnComplete accepts the same table and function as
// SetOnComplete but ignores both, so it removes the callback whichever pair is passed. m_TweenPack
// and TweenPack are two names for one member; assigning either replaces the pointer only and does
// not go through SetTweenPack.
void addPlayer(LuaBindingSet& set) {
    set.addClass<TweenPlayer>("TweenPlayer")
        .base<Behaviour>()
        .method<&TweenPlayer::SetTweenPack>("SetTweenPack", {"packName", "isAuto"})
        .method<&TweenPlayer::PlayOne>("PlayOne", {"clipName", "isCover"})
        .method<&TweenPlayer::AddClip>("AddClip", {"clipName", "duration"})
        .method<&TweenPlayer::GetClipTween>("GetClipTween", {"clipName"})
        .method<&TweenPlayer::StartPlay>("StartPlay")
        .method<&TweenPlayer::Pause>("Pause")
        .method<&TweenPlayer::Resume>("Resume")
        .method<[](TweenPlayer& p, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            TweenLuaCallback cb = ScriptCallback<TweenLuaCallback>(self, func);
            p.SetOnComplete(std::move(cb));
        }>("SetOnComplete", {"table", "func"})
        .memberDoc("The whole pack's completion; needs a pack.")
        .method<[](TweenPlayer& p, std::optional<LuaRef>, std::optional<LuaRef>) { p.RemoveOnComplete(); }>(
            "RemoveOnComplete", {"table", "func"})
        .method<[](TweenPlayer& p, std::optional<LuaRef> self, std::optional<LuaRef> func, const std::string& name) {
            // Scripts pass the clip name last, after the table and function. This callback belongs
            // to the named clip, while SetOnComplete is for the whole pack.
            p.SetClipOnComplete(ScriptCallback<TweenLuaCallback>(self, func), name);
        }>("SetClipOnComplete", {"table", "func", "name"})
        .method<&TweenPlayer::RemoveClipOnComplete>("RemoveClipOnComplete", {"name"})
        .method<&TweenPlayer::ClearAll>("ClearAll")
        .property<[](const TweenPlayer& p) { return p.m_TweenPack; },
                  [](TweenPlayer& p, std::shared_ptr<TweenPack> v) { p.m_TweenPack = std::move(v); }>("m_TweenPack")
        .property<[](const TweenPlayer& p) { return p.m_TweenPack; },
                  [](TweenPlayer& p, std::shared_ptr<TweenPack> v) { p.m_TweenPack = std::move(v); }>("TweenPack")
        .field<&TweenPlayer::playOnAwake>("playOnAwake");
}

}  // namespace

// Builds the set on the first call and returns the same object afterwards. C++ runs the
// initializer of a local static once even when threads arrive together, and the reference stays
// valid until the program ends, so callers may keep its address, as the API document writer does
// while it runs.
const LuaBindingSet& TweenLuaBindings() {
    static const LuaBindingSet set = [] {
        // NOTE: Behaviour, Object and Renderer take their names from the engine and drawing
        // types' sets, which AllLuaBindings builds first (this library cannot call them:
        // scripting links us).
        LuaBindingSet s;
        // TweenBase comes first because the classes in the next two steps name it as their base.
        addTweenBase(s);
        addTransformTweens(s);
        // Has to follow addTransformTweens: UITweenPosition, UITweenRotation and UITweenScale have
        // bases bound there.
        addUiTweens(s);
        addPacks(s);
        // Follows addPacks, which binds the TweenPack class that the player's properties hand to
        // scripts.
        addPlayer(s);
        AddAnimationBindings(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw

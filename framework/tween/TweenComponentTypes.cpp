/*
 * Registers the tween components by name, each with one function that reads its fields from a
 * template and one that copies them to another instance. Components with the common from, to and
 * curPos fields go through Value, which wraps the shared reading and copying around a small extra
 * part; the rest spell out their fields. Readers pass the member's present value as the fallback,
 * so a field left out of the template keeps the component's default. RegisterTweenComponents is
 * the single entry point and also registers the engine's animation components, loaders and
 * players.
 */
#include "framework/tween/TweenComponentTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/content/AssetLoaderRegistry.h"
#include "engine/content/ComponentRegistry.h"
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

namespace bv::fw {

namespace {

// A reference to a component in the object's own tree, by child path ("" is the object itself).
template <class T>
void ReadRef(FieldReader& f, const std::string& field, ChildReference<T>& ref) {
    // An absent or null field leaves the reference untouched, which differs from an empty string:
    // that is a real path and is set. Any other type of value is an error.
    const nlohmann::json* v = f.getJson(field);
    if (!v || v->is_null()) return;
    if (!v->is_string()) f.fail(field, "expected a child path (\"\" for the object itself)");
    ref.setPath(v->get<std::string>());
}

// Picks the reader from the type of the fallback at compile time. Whatever is not a float, Vector2
// or Vector3 is read as a colour, so a new value type needs its own branch before the last one.
template <class V>
V ReadValue(FieldReader& f, const std::string& field, V fallback) {
    if constexpr (std::is_same_v<V, float>) return f.getFloat(field, fallback);
    else if constexpr (std::is_same_v<V, Vector2>) return f.getVector2(field, fallback);
    else if constexpr (std::is_same_v<V, Vector3>) return f.getVector3(field, fallback);
    else return f.getColor(field, fallback);
}

// The value type is never named here: it follows from t.from and t.to, so one template serves
// number, vector and colour tweens alike.
template <class T>
void ReadValueTween(T& t, FieldReader& f) {
    ReadTweenBase(t, f);
    t.from = ReadValue(f, "from", t.from);
    t.to = ReadValue(f, "to", t.to);
}

// curPos is copied along with the end points, so the copy holds the same current value as its
// source and not a default one.
template <class T>
void CopyValueTween(T& d, const T& s) {
    CopyTweenBase(d, s);
    d.from = s.from;
    d.to = s.to;
    d.curPos = s.curPos;
}

// A value tween with no fields of its own beyond `extra`.
template <class T, class Read, class Copy>
void Value(ComponentRegistry& r, const char* name, Read extraRead, Copy extraCopy) {
    // The shared fields are handled first and the extra ones after them, in reading and copying
    // alike. Both extras are captured by value because the registered functions are used after
    // this call has returned.
    r.Register<T>(
        name,
        [extraRead](T& t, FieldReader& f) {
            ReadValueTween(t, f);
            extraRead(t, f);
        },
        [extraCopy](T& d, const T& s) {
            CopyValueTween(d, s);
            extraCopy(d, s);
        });
}

void RegisterTransformTweens(ComponentRegistry& r) {
    // Generic lambdas, so the same pair can serve any tween type that has an isGlobal member.
    auto global = [](auto& t, FieldReader& f) { t.isGlobal = f.getBool("isGlobal", t.isGlobal); };
    auto copyGlobal = [](auto& d, const auto& s) { d.isGlobal = s.isGlobal; };
    // Value always calls its two extras, so types without further fields pass these empty ones.
    auto none = [](auto&, FieldReader&) {};
    auto copyNone = [](auto&, const auto&) {};
    Value<TweenPosition>(r, "TweenPosition", global, copyGlobal);
    Value<TweenRotation>(r, "TweenRotation", none, copyNone);
    Value<TweenScale>(r, "TweenScale", none, copyNone);
    Value<TweenBulletStraightPosition>(
        r, "TweenBulletStraightPosition",
        [](TweenBulletStraightPosition& t, FieldReader& f) {
            // The members are filled directly, without setFrom, so reading a template does not
            // move the object.
            t.isGlobal = f.getBool("isGlobal", t.isGlobal);
            t.autoRatate = f.getBool("autoRatate", t.autoRatate);
        },
        [](TweenBulletStraightPosition& d, const TweenBulletStraightPosition& s) {
            d.isGlobal = s.isGlobal;
            d.autoRatate = s.autoRatate;
        });
    // References are copied with copyFrom, which is also given the source component, and not by
    // plain assignment as the value fields are.
    Value<TweenTextureOffset>(
        r, "TweenTextureOffset", [](TweenTextureOffset& t, FieldReader& f) { ReadRef(f, "renderer", t.renderer); },
        [](TweenTextureOffset& d, const TweenTextureOffset& s) { d.renderer.copyFrom(s.renderer, &s); });
    // Registered directly because its running value is cur, while CopyValueTween copies curPos.
    r.Register<TweenGuideShader>(
        "TweenGuideShader",
        [](TweenGuideShader& t, FieldReader& f) {
            ReadTweenBase(t, f);
            t.from = f.getFloat("from", t.from);
            t.to = f.getFloat("to", t.to);
            // Usually the object's image material, taken when the component starts.
            if (auto m = f.getAsset<Material>("material")) t.material = m;
        },
        [](TweenGuideShader& d, const TweenGuideShader& s) {
            CopyTweenBase(d, s);
            d.from = s.from;
            d.to = s.to;
            d.cur = s.cur;
            d.material = s.material;
        });
    // Spelled out because the height and the isGlobal flag come on top of the end points and no
    // curPos is copied, so Value does not fit.
    r.Register<TweenJump>(
        "TweenJump",
        [](TweenJump& t, FieldReader& f) {
            ReadTweenBase(t, f);
            t.from = f.getVector3("from", t.from);
            t.to = f.getVector3("to", t.to);
            t.height = f.getFloat("height", t.height);
            t.isGlobal = f.getBool("isGlobal", t.isGlobal);
        },
        [](TweenJump& d, const TweenJump& s) {
            CopyTweenBase(d, s);
            d.from = s.from;
            d.to = s.to;
            d.height = s.height;
            d.isGlobal = s.isGlobal;
        });
    r.Register<TweenHumanRun>(
        "TweenHumanRun",
        [](TweenHumanRun& t, FieldReader& f) {
            ReadTweenBase(t, f);
            t.from = f.getVector3("from", t.from);
            t.to = f.getVector3("to", t.to);
            t.legLength = f.getFloat("legLength", t.legLength);
            t.stepAngle = f.getFloat("stepAngle", t.stepAngle);
            t.stepDuration = f.getFloat("stepDuration", t.stepDuration);
            t.rotAngle = f.getFloat("rotAngle", t.rotAngle);
            t.rotDuration = f.getFloat("rotDuration", t.rotDuration);
            // Zero is accepted for both durations; only negative numbers are refused. The general
            // duration has already been checked by ReadTweenBase.
            if (t.stepDuration < 0 || t.rotDuration < 0) f.fail("stepDuration", "durations must not be negative");
        },
        [](TweenHumanRun& d, const TweenHumanRun& s) {
            CopyTweenBase(d, s);
            d.from = s.from;
            d.to = s.to;
            d.legLength = s.legLength;
            d.stepAngle = s.stepAngle;
            d.stepDuration = s.stepDuration;
            d.rotAngle = s.rotAngle;
            d.rotDuration = s.rotDuration;
        });
    // This component derives from Behaviour and not from TweenBase, so its playOnEnable and
    // duration are read and checked here instead of by ReadTweenBase. The template calls the start
    // point "from" while the member is from_.
    r.Register<TweenBulletParabolicPosition>(
        "TweenBulletParabolicPosition",
        [](TweenBulletParabolicPosition& t, FieldReader& f) {
            t.isGlobal = f.getBool("isGlobal", t.isGlobal);
            t.playOnEnable = f.getBool("playOnEnable", t.playOnEnable);
            t.from_ = f.getVector3("from", t.from_);
            t.to = f.getVector3("to", t.to);
            t.g = f.getFloat("g", t.g);
            t.autoRatate = f.getBool("autoRatate", t.autoRatate);
            t.duration = f.getFloat("duration", t.duration);
            // Zero is allowed, since Restart handles it without dividing.
            if (t.duration < 0) f.fail("duration", "must not be negative");
        },
        [](TweenBulletParabolicPosition& d, const TweenBulletParabolicPosition& s) {
            // Flight state such as speed, dTime and isPlaying is left out, so copying from a
            // bullet in mid-air does not put the copy in flight.
            d.isGlobal = s.isGlobal;
            d.playOnEnable = s.playOnEnable;
            d.from_ = s.from_;
            d.to = s.to;
            d.g = s.g;
            d.autoRatate = s.autoRatate;
            d.duration = s.duration;
        });
}

void RegisterUiTweens(ComponentRegistry& r) {
    Value<UITweenColor>(
        r, "UITweenColor",
        [](UITweenColor& t, FieldReader& f) {
            // Both references are optional and independent: a template may name the image, the
            // text, both or neither.
            ReadRef(f, "m_Image", t.m_Image);
            ReadRef(f, "m_Text", t.m_Text);
        },
        [](UITweenColor& d, const UITweenColor& s) {
            d.m_Image.copyFrom(s.m_Image, &s);
            d.m_Text.copyFrom(s.m_Text, &s);
        });
    Value<UITweenFade>(
        r, "UITweenFade", [](UITweenFade& t, FieldReader& f) { ReadRef(f, "canvasGroup", t.canvasGroup); },
        [](UITweenFade& d, const UITweenFade& s) { d.canvasGroup.copyFrom(s.canvasGroup, &s); });
    Value<UITweenNumberChange>(
        r, "UITweenNumberChange", [](UITweenNumberChange& t, FieldReader& f) { ReadRef(f, "m_Text", t.m_Text); },
        [](UITweenNumberChange& d, const UITweenNumberChange& s) { d.m_Text.copyFrom(s.m_Text, &s); });
    Value<UITweenTextNumber>(
        r, "UITweenTextNumber",
        [](UITweenTextNumber& t, FieldReader& f) {
            ReadRef(f, "m_Text", t.m_Text);
            // The format string is the only field here besides the reference, and it keeps its
            // default when the template has none.
            t.format = f.getString("format", t.format);
        },
        [](UITweenTextNumber& d, const UITweenTextNumber& s) {
            d.m_Text.copyFrom(s.m_Text, &s);
            d.format = s.format;
        });
    Value<UITweenProgressBar>(
        r, "UITweenProgressBar",
        [](UITweenProgressBar& t, FieldReader& f) {
            ReadRef(f, "image", t.image);
            ReadRef(f, "slider", t.slider);
        },
        [](UITweenProgressBar& d, const UITweenProgressBar& s) {
            d.image.copyFrom(s.image, &s);
            d.slider.copyFrom(s.slider, &s);
        });
    Value<UITweenBlur>(
        r, "UITweenBlur", [](UITweenBlur& t, FieldReader& f) { ReadRef(f, "CameraBlur", t.CameraBlur); },
        [](UITweenBlur& d, const UITweenBlur& s) { d.CameraBlur.copyFrom(s.CameraBlur, &s); });
    // Shared by the rotation and scale tweens below, whose only extra field is m_Transform.
    // UITweenPosition needs its own pair because it also has isGlobal.
    auto rect = [](auto& t, FieldReader& f) { ReadRef(f, "m_Transform", t.m_Transform); };
    auto copyRect = [](auto& d, const auto& s) { d.m_Transform.copyFrom(s.m_Transform, &s); };
    Value<UITweenPosition>(
        r, "UITweenPosition",
        [](UITweenPosition& t, FieldReader& f) {
            t.isGlobal = f.getBool("isGlobal", t.isGlobal);
            ReadRef(f, "m_Transform", t.m_Transform);
        },
        [](UITweenPosition& d, const UITweenPosition& s) {
            d.isGlobal = s.isGlobal;
            d.m_Transform.copyFrom(s.m_Transform, &s);
        });
    Value<UITweenRotation>(r, "UITweenRotation", rect, copyRect);
    Value<UITweenScale>(r, "UITweenScale", rect, copyRect);
    r.Register<UITweenSequence>(
        "UITweenSequence",
        [](UITweenSequence& t, FieldReader& f) {
            // The sequence has one start point and a list of targets in place of a single `to`, so
            // ReadValueTween cannot read it.
            ReadTweenBase(t, f);
            ReadRef(f, "m_Transform", t.m_Transform);
            t.from = f.getVector3("from", t.from);
            // The list may be missing, which leaves tos as it was; an empty array is accepted too
            // and adds no points.
            if (const nlohmann::json* tos = f.getJson("tos")) {
                if (!tos->is_array()) f.fail("tos", "expected an array of [x, y, z] points");
                for (const auto& p : *tos) {
                    // The order of the tests matters: the size is known to be 3 before the
                    // elements are looked at. [1, 2, 3] passes, while [1, 2] and [1, 2, "3"] are
                    // refused.
                    if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
                        f.fail("tos", "expected an array of [x, y, z] points");
                    // Points are appended in template order, after any that the component already
                    // holds.
                    t.tos.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
                }
            }
        },
        [](UITweenSequence& d, const UITweenSequence& s) {
            CopyTweenBase(d, s);
            d.m_Transform.copyFrom(s.m_Transform, &s);
            d.from = s.from;
            // Replaces the whole list, unlike the reader above, which appends.
            d.tos = s.tos;
        });
}

void RegisterPlayer(ComponentRegistry& r) {
    r.Register<TweenPlayer>(
        "TweenPlayer",
        [](TweenPlayer& p, FieldReader& f) {
            // Independent of the pack: a player without m_TweenPack in its template is still valid
            // and keeps the pack it has.
            p.playOnAwake = f.getBool("playOnAwake", p.playOnAwake);
            // The pack by asset path, resolved through the loaded packages.
            if (auto asset = f.getAsset<TweenPackAsset>("m_TweenPack")) {
                p.m_TweenPack = TweenPlayer::PackOf(asset->name(), asset);
                // An asset that was found but yields no pack is an error here, so the player is
                // not left with an empty pack unnoticed.
                if (!p.m_TweenPack) f.fail("m_TweenPack", "the tween pack cannot be read (see the error above)");
            }
        },
        [](TweenPlayer& d, const TweenPlayer& s) {
            d.playOnAwake = s.playOnAwake;
            d.m_TweenPack = s.m_TweenPack;
        });
    r.Register<CameraBlur>(
        "CameraBlur",
        [](CameraBlur& b, FieldReader& f) {
            // The component's own count is the fallback, and it goes through the same range check
            // as a number from the template. Both ends are allowed: 1 and 8 pass, 0 and 9 fail.
            int n = f.getInt("iterations", b.iterations());
            if (n < 1 || n > 8) f.fail("iterations", "must be 1 to 8");
            b.setIterations(n);
        },
        [](CameraBlur& d, const CameraBlur& s) { d.setIterations(s.iterations()); });
}

}  // namespace

void RegisterTweenComponents(ComponentRegistry& registry) {
    // The engine's clip animation comes with the players that drive it.
    RegisterAnimComponents(registry);
    // The loaders go into the process-wide default registry and not into the one passed in, so
    // calling this with a separate component registry still changes that shared one.
    RegisterAnimationAssetLoaders(AssetLoaderRegistry::Default());
    RegisterAnimationPlayers(registry);
    RegisterTransformTweens(registry);
    RegisterUiTweens(registry);
    RegisterPlayer(registry);
}

}  // namespace bv::fw

/*
 * Registers each effect component under its name with two callbacks: one fills it from authored
 * fields, the other copies it from another instance. The readers pass a member's present value as
 * the fallback, so the class's own defaults stand in for fields that are not given. Bounds are
 * checked on reading alone; the copy callbacks take the source's values as they are. The two lists
 * are written by hand and nothing ties them together, so a new authored field has to go into both
 * or copies will lack it.
 */
#include "framework/effects/EffectComponentTypes.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Material.h"
#include "framework/effects/Attacher.h"
#include "framework/effects/CameraPostEffectController.h"
#include "framework/effects/CameraPostEffectRenderer.h"
#include "framework/effects/SnapshotBlurImage.h"
#include "framework/effects/CameraQuake.h"
#include "framework/effects/ControlTimeScale.h"
#include "framework/effects/EffectPlayer.h"
#include "framework/effects/GameEffect.h"
#include "framework/effects/LineEffect.h"
#include "framework/effects/Particle.h"
#include "framework/effects/UVChainLightning.h"

namespace bv::fw {

namespace {

// A component in the object's own tree by child path ("" is the object itself).
template <class T>
void ReadRef(FieldReader& f, const std::string& field, ChildReference<T>& ref) {
    const nlohmann::json* v = f.getJson(field);
    // An absent field and an explicit null both leave the reference as it was; setPath is reached
    // only for a string.
    if (!v || v->is_null()) return;
    // Tested before the get below, because nlohmann's get on another type throws its own error,
    // which does not know the field's name.
    if (!v->is_string()) f.fail(field, "expected a child path (\"\" for the object itself)");
    ref.setPath(v->get<std::string>());
}

// Reports a negative number against its field; 0 passes. The check runs on whatever getFloat
// returned, so a fallback that comes back is held to the same rule.
float NonNegative(FieldReader& f, const std::string& field, float fallback) {
    float v = f.getFloat(field, fallback);
    if (v < 0) f.fail(field, "must not be negative");
    return v;
}

void RegisterPlayers(ComponentRegistry& r) {
    r.Register<EffectPlayer>(
        "EffectPlayer",
        [](EffectPlayer& p, FieldReader& f) {
            p.IsOnce = f.getBool("IsOnce", p.IsOnce);
            p.IsLocal = f.getBool("IsLocal", p.IsLocal);
            p.OnlyNAttachRotate = f.getBool("OnlyNAttachRotate", p.OnlyNAttachRotate);
            p.IsObjectNeedDestroy = f.getBool("IsObjectNeedDestroy", p.IsObjectNeedDestroy);
            p.Offset = f.getVector3("Offset", p.Offset);
        },
        [](EffectPlayer& d, const EffectPlayer& s) {
            d.IsOnce = s.IsOnce;
            d.IsLocal = s.IsLocal;
            d.OnlyNAttachRotate = s.OnlyNAttachRotate;
            d.IsObjectNeedDestroy = s.IsObjectNeedDestroy;
            d.Offset = s.Offset;
            // The pack and its name are not among the fields read above, so of the two callbacks
            // only the copy sets them.
            d.m_effectPack = s.m_effectPack;
            d.m_effectPackName = s.m_effectPackName;
        });
    r.Register<GameEffect>(
        "GameEffect",
        [](GameEffect& g, FieldReader& f) {
            g.m_rate = f.getFloat("m_rate", g.m_rate);
            g.m_duration = f.getFloat("m_duration", g.m_duration);
            g.m_effectOffset = f.getVector3("m_effectOffset", g.m_effectOffset);
            g.isAuto = f.getBool("isAuto", g.isAuto);
        },
        [](GameEffect& d, const GameEffect& s) {
            d.m_rate = s.m_rate;
            d.m_duration = s.m_duration;
            d.m_effectOffset = s.m_effectOffset;
            d.isAuto = s.isAuto;
        });
    // There are no fields to read or copy, so both callbacks are empty; the call still makes the
    // type known by name.
    r.Register<Particle>("Particle", [](Particle&, FieldReader&) {}, [](Particle&, const Particle&) {});
}

void RegisterLines(ComponentRegistry& r) {
    r.Register<LineEffect>(
        "LineEffect",
        [](LineEffect& l, FieldReader& f) {
            ReadRef(f, "lineRenderer", l.lineRenderer);
            l.duration = NonNegative(f, "duration", l.duration);
            l.endTime = NonNegative(f, "endTime", l.endTime);
            l.shotTime = NonNegative(f, "shotTime", l.shotTime);
            l.g = f.getFloat("g", l.g);
            // The enum is authored as a whole number, so the present value is cast to int to serve
            // as the fallback. The range is tested before the cast back: 2 becomes Z, while 3 is
            // reported.
            int type = f.getInt("lineType", int(l.lineType));
            if (type < 0 || type > 2) f.fail("lineType", "must be 0 (X), 1 (Y) or 2 (Z)");
            l.lineType = LineEffect::LineType(type);
            l.startWidth = f.getFloat("startWidth", l.startWidth);
            l.endWidth = f.getFloat("endWidth", l.endWidth);
            l.color = f.getColor("color", l.color);
            l.lineTime = f.getFloat("lineTime", l.lineTime);
            l.m_fps = f.getInt("m_fps", l.m_fps);
            // Zero is refused here, unlike in the three times above, where it passes; 1 is the
            // smallest accepted value.
            if (l.m_fps <= 0) f.fail("m_fps", "must be above 0");
        },
        [](LineEffect& d, const LineEffect& s) {
            // This reference means a component in the owner's own tree, so it goes through
            // copyFrom with the source component passed along, not through plain assignment like
            // the members below.
            d.lineRenderer.copyFrom(s.lineRenderer, &s);
            d.duration = s.duration;
            d.endTime = s.endTime;
            d.shotTime = s.shotTime;
            // from and to have no authored field, so only a copy carries them over.
            d.from = s.from;
            d.to = s.to;
            d.g = s.g;
            d.lineType = s.lineType;
            d.startWidth = s.startWidth;
            d.endWidth = s.endWidth;
            d.color = s.color;
            d.lineTime = s.lineTime;
            d.m_fps = s.m_fps;
        });
    r.Register<UVChainLightning>(
        "UVChainLightning",
        [](UVChainLightning& u, FieldReader& f) {
            u.detail = f.getFloat("detail", u.detail);
            // Written as a negated "above 0" test so that NaN is refused as well: each ordered
            // comparison with NaN is false, and "detail <= 0" would let it through.
            if (!(u.detail > 0)) f.fail("detail", "must be above 0");
            u.displacement = NonNegative(f, "displacement", u.displacement);
            u.yOffset = f.getFloat("yOffset", u.yOffset);
            ReadRef(f, "_lineRender", u._lineRender);
            u.isBerzier = f.getBool("isBerzier", u.isBerzier);
            u.berzierPointOffset = f.getVector3("berzierPointOffset", u.berzierPointOffset);
            u.berzierSample = f.getInt("berzierSample", u.berzierSample);
            // Checked whatever isBerzier says, so a sample count of 0 is reported even when that
            // flag is off.
            if (u.berzierSample < 1) f.fail("berzierSample", "must be at least 1");
        },
        [](UVChainLightning& d, const UVChainLightning& s) {
            d.detail = s.detail;
            d.displacement = s.displacement;
            d.yOffset = s.yOffset;
            d._lineRender.copyFrom(s._lineRender, &s);
            d.isBerzier = s.isBerzier;
            d.berzierPointOffset = s.berzierPointOffset;
            d.berzierSample = s.berzierSample;
        });
}

void RegisterSmall(ComponentRegistry& r) {
    r.Register<Attacher>(
        "Attacher",
        [](Attacher& a, FieldReader& f) {
            a.IsFixedTranslate = f.getBool("IsFixedTranslate", a.IsFixedTranslate);
            a.IsFixedRotation = f.getBool("IsFixedRotation", a.IsFixedRotation);
            a.IsFixedScale = f.getBool("IsFixedScale", a.IsFixedScale);
        },
        [](Attacher& d, const Attacher& s) {
            d.IsFixedTranslate = s.IsFixedTranslate;
            d.IsFixedRotation = s.IsFixedRotation;
            d.IsFixedScale = s.IsFixedScale;
        });
    r.Register<CameraQuake>(
        "CameraQuake",
        [](CameraQuake& q, FieldReader& f) {
            // The four sizes may have either sign; count, delay and duration below must be 0 or
            // more.
            q.size = f.getFloat("size", q.size);
            q.sizex = f.getFloat("sizex", q.sizex);
            q.sizey = f.getFloat("sizey", q.sizey);
            q.sizez = f.getFloat("sizez", q.sizez);
            q.count = f.getInt("count", q.count);
            if (q.count < 0) f.fail("count", "must not be negative");
            q.delay = NonNegative(f, "delay", q.delay);
            q.duration = NonNegative(f, "duration", q.duration);
            q.originPos = f.getVector3("originPos", q.originPos);
            q.isQuake = f.getBool("isQuake", q.isQuake);
        },
        [](CameraQuake& d, const CameraQuake& s) {
            d.size = s.size;
            d.sizex = s.sizex;
            d.sizey = s.sizey;
            d.sizez = s.sizez;
            d.count = s.count;
            d.delay = s.delay;
            d.duration = s.duration;
            d.originPos = s.originPos;
            d.isQuake = s.isQuake;
        });
    r.Register<ControlTimeScale>("ControlTimeScale", [](ControlTimeScale&, FieldReader&) {},
                                 [](ControlTimeScale&, const ControlTimeScale&) {});
}

void RegisterPostEffects(ComponentRegistry& r) {
    r.Register<CameraPostEffectController>("CameraPostEffectController", [](CameraPostEffectController&, FieldReader&) {},
                                           [](CameraPostEffectController&, const CameraPostEffectController&) {});
    r.Register<CameraPostEffectRenderer>(
        "CameraPostEffectRenderer",
        [](CameraPostEffectRenderer& c, FieldReader& f) {
            // Assigned only when an asset comes back, so a pack of fields without this one keeps
            // the present material instead of replacing it with null.
            if (auto m = f.getAsset<Material>("fastBloomMaterial")) c.fastBloomMaterial = m;
            c.threshold = f.getFloat("threshold", c.threshold);
            c.intensity = NonNegative(f, "intensity", c.intensity);
            c.blurSize = NonNegative(f, "blurSize", c.blurSize);
            c.blurIterations = f.getInt("blurIterations", c.blurIterations);
            // Both ends are allowed: 1 and 8 pass, 0 and 9 are reported.
            if (c.blurIterations < 1 || c.blurIterations > 8) f.fail("blurIterations", "1 to 8");
            c.applyBloom = f.getBool("applyBloom", c.applyBloom);
        },
        [](CameraPostEffectRenderer& d, const CameraPostEffectRenderer& s) {
            d.fastBloomMaterial = s.fastBloomMaterial;
            d.threshold = s.threshold;
            d.intensity = s.intensity;
            d.blurSize = s.blurSize;
            d.blurIterations = s.blurIterations;
            d.applyBloom = s.applyBloom;
        });
    r.Register<SnapshotBlurImage>("SnapshotBlurImage", [](SnapshotBlurImage&, FieldReader&) {},
                                  [](SnapshotBlurImage&, const SnapshotBlurImage&) {});
}

}  // namespace

// The only function here visible outside the file. The four groups do not depend on each other, so
// their order is free, but a new component has to be registered in one of them to be reached from
// this call.
void RegisterEffectComponents(ComponentRegistry& registry) {
    RegisterPlayers(registry);
    RegisterLines(registry);
    RegisterSmall(registry);
    RegisterPostEffects(registry);
}

}  // namespace bv::fw

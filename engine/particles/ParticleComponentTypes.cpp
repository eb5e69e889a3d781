/*
 * Fills particle, line and trail components from JSON fields and registers each type under its
 * name together with a copy function. A type's reader takes its fields from a FieldReader, usually
 * passing the present value as the fallback, so that a setting left out stays as it is. Values
 * with several spellings, such as curves, gradients and enums, go through small helpers that check
 * the JSON shape before converting it. Nested objects get a reader of their own whose path extends
 * the parent's. The helpers rely on fail not returning, as they have no value to give after it.
 */
#include "engine/particles/ParticleComponentTypes.h"

#include <string_view>
#include <utility>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Material.h"
#include "engine/particles/LineRenderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/render/Texture2D.h"

namespace bv {

namespace {

using json = nlohmann::json;

// An initializer_list does not own its elements. The tables below are namespace-scope objects
// whose backing arrays live as long as they do, so handing one over by value copies no names.
template <class E>
using Names = std::initializer_list<std::pair<std::string_view, E>>;

// Enums are written by name; a wrong name fails with the valid ones listed.
template <class E>
E ReadEnum(FieldReader& f, const std::string& field, Names<E> names, E fallback) {
    if (!f.has(field)) return fallback;
    std::string name = f.getString(field);
    std::string valid;
    for (auto& [n, v] : names) {
        if (n == name) return v;
        // Builds the list for the error message as it searches; for the texture modes it ends up
        // as "Stretch, Tile".
        valid += (valid.empty() ? "" : ", ") + std::string(n);
    }
    f.fail(field, "unknown value '" + name + "' (one of: " + valid + ")");
}

const Names<ParticleSystemSimulationSpace> kSpaces{{"Local", ParticleSystemSimulationSpace::Local},
                                                   {"World", ParticleSystemSimulationSpace::World}};
const Names<ParticleSystemShapeType> kShapes{{"Sphere", ParticleSystemShapeType::Sphere},
                                             {"Cone", ParticleSystemShapeType::Cone},
                                             {"Box", ParticleSystemShapeType::Box},
                                             {"Circle", ParticleSystemShapeType::Circle}};
const Names<ParticleSystemSortMode> kSortModes{{"None", ParticleSystemSortMode::None},
                                               {"Distance", ParticleSystemSortMode::Distance},
                                               {"OldestInFront", ParticleSystemSortMode::OldestInFront},
                                               {"YoungestInFront", ParticleSystemSortMode::YoungestInFront}};
const Names<LineTextureMode> kTextureModes{{"Stretch", LineTextureMode::Stretch}, {"Tile", LineTextureMode::Tile}};

bool IsNumber(const json& v) { return v.is_number(); }

// A number, [min, max] or {"min": a, "max": b}.
MinMaxCurve ReadCurve(FieldReader& f, const std::string& field, MinMaxCurve fallback) {
    // A null pointer means the field was not written, which is different from a field written with
    // the wrong type: that one ends in fail.
    const json* v = f.getJson(field);
    if (!v) return fallback;
    if (IsNumber(*v)) return MinMaxCurve(v->get<float>());
    // [2, 5] gives a random value between 2 and 5. [3, 3] also selects the two-constant mode, so
    // it takes a random draw at each evaluation where a plain 3 takes none.
    if (v->is_array() && v->size() == 2 && IsNumber((*v)[0]) && IsNumber((*v)[1]))
        return MinMaxCurve((*v)[0].get<float>(), (*v)[1].get<float>());
    // The size test turns an extra key into an error instead of dropping it. contains has to come
    // before the indexing, because operator[] on a const json object is undefined for a missing
    // key.
    if (v->is_object() && v->size() == 2 && v->contains("min") && v->contains("max") && IsNumber((*v)["min"]) &&
        IsNumber((*v)["max"]))
        return MinMaxCurve((*v)["min"].get<float>(), (*v)["max"].get<float>());
    f.fail(field, "expected a number, [min, max] or {\"min\": a, \"max\": b}");
}

bool ReadColorJson(const json& v, Color& out) {
    // Returns false instead of failing, so that callers can try another spelling or word the error
    // themselves.
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
    for (auto& n : v)
        if (!n.is_number()) return false;
    // Written only after every entry has proved to be a number, so a false result leaves out
    // untouched. [1, 0.5, 0] gets alpha 1.
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
    return true;
}

// A colour [r, g, b(, a)] or {"min": colour, "max": colour}.
MinMaxGradient ReadStartColor(FieldReader& f, const std::string& field, MinMaxGradient fallback) {
    const json* v = f.getJson(field);
    if (!v) return fallback;
    Color a, b;
    // The two spellings cannot be confused: a single colour is an array, a pair is an object.
    if (ReadColorJson(*v, a)) return MinMaxGradient(a);
    if (v->is_object() && v->size() == 2 && v->contains("min") && v->contains("max") && ReadColorJson((*v)["min"], a) &&
        ReadColorJson((*v)["max"], b))
        return MinMaxGradient(a, b);
    f.fail(field, "expected a colour [r, g, b, a] or {\"min\": colour, \"max\": colour}");
}

// {"colorKeys": [{"time": t, "color": [r, g, b]}...], "alphaKeys": [{"time": t, "alpha": a}...]},
// or an array of colours spread evenly over the range.
Gradient ReadGradient(FieldReader& f, const std::string& field, Gradient fallback) {
    const json* v = f.getJson(field);
    if (!v) return fallback;
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    // The code after a call to bad goes on to use the value just rejected, so this too must not
    // return.
    auto bad = [&](const std::string& why) { f.fail(field, why); };
    if (v->is_array()) {
        if (v->empty()) bad("a gradient needs at least one colour");
        for (size_t i = 0; i < v->size(); ++i) {
            Color c;
            if (!ReadColorJson((*v)[i], c)) bad("entry " + std::to_string(i) + " is not a colour [r, g, b, a]");
            // Three colours land at 0, 0.5 and 1. A single colour is put at 0, which avoids
            // dividing zero by zero.
            float t = v->size() == 1 ? 0.0f : float(i) / float(v->size() - 1);
            colors.push_back({t, c});
            // Colour and alpha have separate key lists, so each entry's alpha is keyed at the same
            // time as its colour.
            alphas.push_back({t, c.a});
        }
    } else if (v->is_object()) {
        // The object is not wrapped in a FieldReader here, so misspelt names have to be caught by
        // hand.
        for (auto& [key, value] : v->items())
            if (key != "colorKeys" && key != "alphaKeys") bad("unknown field '" + key + "' (colorKeys, alphaKeys)");
        // Either list may be left out; it then reaches SetKeys empty.
        if (v->contains("colorKeys")) {
            const json& keys = (*v)["colorKeys"];
            if (!keys.is_array()) bad("colorKeys must be an array");
            for (auto& k : keys) {
                Color c;
                // The tests run left to right and stop at the first failure, so "time" and "color"
                // are indexed only once they are known to exist. ReadColorJson comes last because
                // it also fills c.
                if (!k.is_object() || !k.contains("time") || !k["time"].is_number() || !k.contains("color") ||
                    !ReadColorJson(k["color"], c))
                    bad("a colour key is {\"time\": t, \"color\": [r, g, b]}");
                colors.push_back({k["time"].get<float>(), c});
            }
        }
        if (v->contains("alphaKeys")) {
            const json& keys = (*v)["alphaKeys"];
            if (!keys.is_array()) bad("alphaKeys must be an array");
            for (auto& k : keys) {
                if (!k.is_object() || !k.contains("time") || !k["time"].is_number() || !k.contains("alpha") ||
                    !k["alpha"].is_number())
                    bad("an alpha key is {\"time\": t, \"alpha\": a}");
                alphas.push_back({k["time"].get<float>(), k["alpha"].get<float>()});
            }
        }
    } else {
        bad("expected an array of colours or {\"colorKeys\": [...], \"alphaKeys\": [...]}");
    }
    Gradient g;
    g.SetKeys(std::move(colors), std::move(alphas));
    return g;
}

// A number (constant) or [[time, value], ...].
AnimationCurve ReadKeyCurve(FieldReader& f, const std::string& field, AnimationCurve fallback) {
    const json* v = f.getJson(field);
    if (!v) return fallback;
    // A bare 0.5 means the value 0.5 over the whole range, without any keys to write.
    if (v->is_number()) return AnimationCurve::Constant(v->get<float>());
    std::vector<Keyframe> keys;
    // An empty array is refused along with the wrong types, since it would give a curve without
    // keys.
    if (v->is_array() && !v->empty()) {
        for (auto& k : *v) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                f.fail(field, "a key is [time, value]");
            // [[0, 1], [1, 0]] becomes two keys, value 1 at time 0 and value 0 at time 1, in the
            // order written.
            keys.push_back({k[0].get<float>(), k[1].get<float>()});
        }
        return AnimationCurve(std::move(keys));
    }
    f.fail(field, "expected a number or [[time, value], ...]");
}

// Runs read on the object under field with a reader of its own, so its misspelt fields fail too.
template <class Fn>
void ReadModule(FieldReader& f, const std::string& field, Fn&& read) {
    const json* v = f.getJson(field);
    // Without the object the callback does not run at all, so the whole module keeps its settings,
    // its enabled flag included.
    if (!v) return;
    if (!v->is_object()) f.fail(field, "expected an object");
    // Extending the path lets an error inside the module name its place, for example a path ending
    // in /shape.
    FieldReader sub(f.source(), f.path() + "/" + field, *v, nullptr);
    read(sub);
    // Has to follow read: only then has the callback asked for the fields it knows, and what is
    // left over can be judged.
    sub.finish();
}

std::vector<ParticleBurst> ReadBursts(FieldReader& f) {
    std::vector<ParticleBurst> out;
    const json* v = f.getJson("bursts");
    // The caller assigns the result outright, so an emission object without bursts ends up with an
    // empty list instead of keeping the earlier one.
    if (!v) return out;
    if (!v->is_array()) f.fail("bursts", "expected an array of bursts");
    for (size_t i = 0; i < v->size(); ++i) {
        const json& b = (*v)[i];
        if (!b.is_object()) f.fail("bursts", "burst " + std::to_string(i) + " is not an object");
        // The index goes into the path, so an error in the second burst points at /bursts/1.
        FieldReader r(f.source(), f.path() + "/bursts/" + std::to_string(i), b, nullptr);
        ParticleBurst burst;
        burst.time = r.getFloat("time", burst.time);
        burst.count = ReadCurve(r, "count", burst.count);
        // With time 0.5, cycles 3 and interval 0.2 the burst fires at 0.5, 0.7 and 0.9 of the
        // cycle. With cycles 0 it repeats until the cycle ends.
        burst.cycleCount = r.getInt("cycles", burst.cycleCount);
        burst.repeatInterval = r.getFloat("interval", burst.repeatInterval);
        burst.probability = r.getFloat("probability", burst.probability);
        if (burst.time < 0) r.fail("time", "a burst cannot fire before its cycle starts");
        if (burst.cycleCount < 0) r.fail("cycles", "0 (repeat) or more");
        // The interval is checked even for a burst that fires once. A repeating one needs it above
        // 0 for its firing time to move on.
        if (burst.repeatInterval <= 0) r.fail("interval", "must be above 0");
        // Runs after the range checks, so a bad value is reported ahead of an unknown field.
        r.finish();
        out.push_back(burst);
    }
    return out;
}

void ReadParticleSystem(ParticleSystem& p, FieldReader& f) {
    auto& m = p.main;
    m.duration = f.getFloat("duration", m.duration);
    // The same lower bound ParticleSystem applies on use; here it is an error, while a shorter
    // duration set from code is quietly raised.
    if (m.duration < 0.05f) f.fail("duration", "at least 0.05 seconds");
    m.loop = f.getBool("looping", m.loop);
    m.prewarm = f.getBool("prewarm", m.prewarm);
    m.startDelay = ReadCurve(f, "startDelay", m.startDelay);
    m.startLifetime = ReadCurve(f, "startLifetime", m.startLifetime);
    m.startSpeed = ReadCurve(f, "startSpeed", m.startSpeed);
    m.startSize = ReadCurve(f, "startSize", m.startSize);
    m.startRotation = ReadCurve(f, "startRotation", m.startRotation);
    m.startColor = ReadStartColor(f, "startColor", m.startColor);
    m.gravityModifier = f.getFloat("gravityModifier", m.gravityModifier);
    m.simulationSpace = ReadEnum(f, "simulationSpace", kSpaces, m.simulationSpace);
    m.simulationSpeed = f.getFloat("simulationSpeed", m.simulationSpeed);
    // Zero is allowed and freezes the system, because Step ignores a frame whose scaled time is
    // not above 0.
    if (m.simulationSpeed < 0) f.fail("simulationSpeed", "cannot be negative");
    m.useUnscaledTime = f.getBool("useUnscaledTime", m.useUnscaledTime);
    m.playOnAwake = f.getBool("playOnAwake", m.playOnAwake);
    m.maxParticles = f.getInt("maxParticles", m.maxParticles);
    // The upper bound equals the capacity limit in ParticleSystem, so a value accepted here is not
    // cut down later.
    if (m.maxParticles < 0 || m.maxParticles > 1000000) f.fail("maxParticles", "0 to 1000000");
    int seed = f.getInt("randomSeed", int(p.randomSeed));
    // The seed travels as a signed int and the casts keep its bits, so an unwritten seed comes
    // back unchanged and a written -1 becomes 4294967295.
    p.randomSeed = uint32_t(seed);
    p.useAutoRandomSeed = f.getBool("autoRandomSeed", p.useAutoRandomSeed);
    ReadModule(f, "emission", [&](FieldReader& e) {
        p.emission.enabled = e.getBool("enabled", p.emission.enabled);
        p.emission.rateOverTime = ReadCurve(e, "rateOverTime", p.emission.rateOverTime);
        p.emission.bursts = ReadBursts(e);
    });
    ReadModule(f, "shape", [&](FieldReader& s) {
        // Radius thickness, cone angle and randomDirectionAmount are not checked here, because
        // they are clamped when a particle is emitted.
        auto& sh = p.shape;
        sh.enabled = s.getBool("enabled", sh.enabled);
        sh.shapeType = ReadEnum(s, "shapeType", kShapes, sh.shapeType);
        sh.angle = s.getFloat("angle", sh.angle);
        sh.radius = s.getFloat("radius", sh.radius);
        sh.radiusThickness = s.getFloat("radiusThickness", sh.radiusThickness);
        sh.arc = s.getFloat("arc", sh.arc);
        sh.boxSize = s.getVector3("boxSize", sh.boxSize);
        sh.position = s.getVector3("position", sh.position);
        sh.rotation = s.getVector3("rotation", sh.rotation);
        sh.randomDirectionAmount = s.getFloat("randomDirectionAmount", sh.randomDirectionAmount);
    });
    ReadModule(f, "colorOverLifetime", [&](FieldReader& c) {
        // The fallback is true, not the present flag: writing the object is enough to switch the
        // module on, and "enabled": false is needed to keep it off. sizeOverLifetime works the
        // same way.
        p.colorOverLifetime.enabled = c.getBool("enabled", true);
        p.colorOverLifetime.color = ReadGradient(c, "color", p.colorOverLifetime.color);
    });
    ReadModule(f, "sizeOverLifetime", [&](FieldReader& s) {
        p.sizeOverLifetime.enabled = s.getBool("enabled", true);
        p.sizeOverLifetime.size = ReadKeyCurve(s, "size", p.sizeOverLifetime.size);
    });
}

void ReadRendererBase(Renderer& r, FieldReader& f) {
    // A material that is not given leaves the renderer's own in place, where setting the null
    // result would remove it.
    if (auto m = f.getAsset<Material>("material")) r.setMaterial(m);
    r.setSortingLayerID(f.getInt("sortingLayerID", r.sortingLayerID()));
    r.setSortingOrder(f.getInt("sortingOrder", r.sortingOrder()));
}

// Widths, colours and texture mode, shared by lines and trails.
template <class L>
void ReadWidthsAndColors(L& l, FieldReader& f) {
    // Both spellings write the same curve, so accepting them together would let the later call
    // silently replace the widths.
    if (f.has("widthCurve") && (f.has("startWidth") || f.has("endWidth")))
        f.fail("widthCurve", "give either widthCurve or startWidth/endWidth");
    if (f.has("startWidth")) l.setStartWidth(f.getFloat("startWidth", 1));
    if (f.has("endWidth")) l.setEndWidth(f.getFloat("endWidth", 1));
    // Has to come after the two width setters: without a widthCurve field the fallback is the
    // curve they have just built, which is stored again unchanged.
    l.setWidthCurve(ReadKeyCurve(f, "widthCurve", l.widthCurve()));
    l.setWidthMultiplier(f.getFloat("widthMultiplier", l.widthMultiplier()));
    if (f.has("colorGradient") && (f.has("startColor") || f.has("endColor")))
        f.fail("colorGradient", "give either colorGradient or startColor/endColor");
    // On a line each setter builds a new two-colour gradient and keeps the opposite end. Red as
    // startColor gives red to the old end colour, then blue as endColor gives red to blue. Either
    // one alone also drops any keys in between.
    if (f.has("startColor")) l.setStartColor(f.getColor("startColor", Color::white()));
    if (f.has("endColor")) l.setEndColor(f.getColor("endColor", Color::white()));
    // As with the width curve, the fallback has to be read after the colour setters have run.
    l.setColorGradient(ReadGradient(f, "colorGradient", l.colorGradient()));
    l.setTextureMode(ReadEnum(f, "textureMode", kTextureModes, l.textureMode()));
}

void ReadLineRenderer(LineRenderer& l, FieldReader& f) {
    ReadRendererBase(l, f);
    if (auto t = f.getAsset<Texture2D>("texture")) l.setTexture(t);
    // A line without the field keeps its points; a list that is given replaces them as a whole.
    if (const json* v = f.getJson("positions")) {
        if (!v->is_array()) f.fail("positions", "expected an array of [x, y, z]");
        std::vector<Vector3> points;
        for (auto& p : *v) {
            if (!p.is_array() || p.size() < 2 || p.size() > 3) f.fail("positions", "a point is [x, y] or [x, y, z]");
            for (auto& n : p)
                if (!n.is_number()) f.fail("positions", "a point is [x, y] or [x, y, z]");
            // [1, 2] becomes the point (1, 2, 0), so flat lines can leave out z.
            points.push_back({p[0].get<float>(), p[1].get<float>(), p.size() == 3 ? p[2].get<float>() : 0.0f});
        }
        l.SetPositions(points);
    }
    l.setUseWorldSpace(f.getBool("useWorldSpace", l.useWorldSpace()));
    l.setLoop(f.getBool("loop", l.loop()));
    ReadWidthsAndColors(l, f);
    l.setTextureScale(f.getVector2("textureScale", l.textureScale()));
}

void ReadTrailRenderer(TrailRenderer& t, FieldReader& f) {
    ReadRendererBase(t, f);
    if (auto tex = f.getAsset<Texture2D>("texture")) t.setTexture(tex);
    t.time = f.getFloat("time", t.time);
    // Zero passes; only a negative time is refused.
    if (t.time < 0) f.fail("time", "cannot be negative");
    t.minVertexDistance = f.getFloat("minVertexDistance", t.minVertexDistance);
    t.emitting = f.getBool("emitting", t.emitting);
    ReadWidthsAndColors(t, f);
}

}  // namespace

void RegisterParticleComponents(ComponentRegistry& registry) {
    // Copying goes through CopySettingsFrom, so a copied system takes over the settings but not
    // the live particles, clock or play state of its source.
    registry.Register<ParticleSystem>("ParticleSystem", ReadParticleSystem,
                                      [](ParticleSystem& d, const ParticleSystem& s) { d.CopySettingsFrom(s); });
    registry.Register<ParticleSystemRenderer>(
        "ParticleSystemRenderer",
        [](ParticleSystemRenderer& r, FieldReader& f) {
            ReadRendererBase(r, f);
            if (auto t = f.getAsset<Texture2D>("texture")) r.setTexture(t);
            r.setSortMode(ReadEnum(f, "sortMode", kSortModes, r.sortMode()));
        },
        [](ParticleSystemRenderer& d, const ParticleSystemRenderer& s) { d.CopySettingsFrom(s); });
    registry.Register<LineRenderer>("LineRenderer", ReadLineRenderer,
                                    [](LineRenderer& d, const LineRenderer& s) { d.CopySettingsFrom(s); });
    registry.Register<TrailRenderer>("TrailRenderer", ReadTrailRenderer,
                                     [](TrailRenderer& d, const TrailRenderer& s) { d.CopySettingsFrom(s); });
}

}  // namespace bv

// Exports of the effect components of the engine: particle systems with their renderer, line and
// trail renderers (their base Renderer is in lua_bindings_render.cpp). The settings are flat properties
// (startSize, emissionRate, ...); a number set from a script makes the setting a constant.
#include <optional>
#include <vector>

#include "engine/lua/LuaClass.h"
#include "engine/particles/LineRenderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/particles/TrailRenderer.h"
#include "framework/scripting/FrameworkLuaBindings.h"

namespace bv {
// Builds the exports that let scripts drive particle systems, lines and trails. Two builder
// functions fill one LuaBindingSet, and ParticleLuaBindings creates it once, after the sets it
// depends on. The nested settings of a particle system are flattened into properties that read and
// write its main and emission parts directly, some of them clamped on the way in. The renderers
// are mostly bound to their own getters and setters instead, so a script's write runs the engine's
// code. Apart from the static set nothing is stored here: the state lives in the engine objects.
template <>
struct LuaEnumTraits<ParticleSystemStopBehavior> {
    static constexpr const char* name = "ParticleSystemStopBehavior";
    // The order of this list does not decide what Stop does by default; that choice is made in the
    // Stop export, which falls back to StopEmitting.
    static constexpr std::pair<const char*, ParticleSystemStopBehavior> values[] = {
        {"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
        {"StopEmitting", ParticleSystemStopBehavior::StopEmitting}};
};
template <>
struct LuaEnumTraits<ParticleSystemSimulationSpace> {
    static constexpr const char* name = "ParticleSystemSimulationSpace";
    static constexpr std::pair<const char*, ParticleSystemSimulationSpace> values[] = {
        {"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World}};
};
template <>
struct LuaEnumTraits<ParticleSystemSortMode> {
    static constexpr const char* name = "ParticleSystemSortMode";
    static constexpr std::pair<const char*, ParticleSystemSortMode> values[] = {
        {"None", ParticleSystemSortMode::None},
        {"Distance", ParticleSystemSortMode::Distance},
        {"OldestInFront", ParticleSystemSortMode::OldestInFront},
        {"YoungestInFront", ParticleSystemSortMode::YoungestInFront}};
};
template <>
struct LuaEnumTraits<LineTextureMode> {
    static constexpr const char* name = "LineTextureMode";
    static constexpr std::pair<const char*, LineTextureMode> values[] = {{"Stretch", LineTextureMode::Stretch},
                                                                         {"Tile", LineTextureMode::Tile}};
};
}  // namespace bv

namespace bv::fw {

namespace {

// A MinMaxCurve as a script sees it: the constant (the larger end of a range) on read, a constant on write.
#define BV_CURVE_PROPERTY(member)                                                             \
    property<[](const ParticleSystem& p) { return p.main.member.constant(); },               \
             [](ParticleSystem& p, float v) { p.main.member = MinMaxCurve(v); }>(#member)

// Arguments that a script may omit are taken as std::optional and get their defaults in the
// lambdas, withChildren being true throughout. Thus Play() acts on the child systems too, and a
// script that means just this one has to pass false.
void addParticleSystem(LuaBindingSet& set) {
    set.addEnum<ParticleSystemStopBehavior>("What Stop does with live particles.");
    set.addEnum<ParticleSystemSimulationSpace>("Where particles live once emitted.");
    // Several setters limit what they store, so a value read back can differ from the one written:
    // a duration of 0 becomes 0.05, a negative simulationSpeed or emissionRate becomes 0, and
    // maxParticles is held between 0 and 1000000. Curve settings lose their range on any write: a
    // startSize ranging from 2 to 5 reads as 5, and doubling it from a script leaves the constant
    // 10. randomSeed is cast between int and uint32_t, so -1 is stored as 4294967295 and reads
    // back as -1.
    set.addClass<ParticleSystem>("ParticleSystem")
        .base<Behaviour>()
        .doc("A particle emitter simulated on the CPU; its renderer is the ParticleSystemRenderer on the same object.")
        .method<[](ParticleSystem& p, std::optional<bool> withChildren) { p.Play(withChildren.value_or(true)); }>(
            "Play", {"withChildren"})
        .method<[](ParticleSystem& p, std::optional<bool> withChildren, std::optional<ParticleSystemStopBehavior> how) {
            // Each argument falls back on its own: Stop() becomes Stop(true, StopEmitting), and
            // Stop(false) still lets the live particles finish. To pass a stop behaviour a script
            // has to fill the withChildren place as well.
            p.Stop(withChildren.value_or(true), how.value_or(ParticleSystemStopBehavior::StopEmitting));
        }>("Stop", {"withChildren", "stopBehavior"})
        .memberDoc("StopEmitting (the default) lets live particles finish; StopEmittingAndClear removes them.")
        .method<[](ParticleSystem& p, std::optional<bool> withChildren) { p.Pause(withChildren.value_or(true)); }>(
            "Pause", {"withChildren"})
        .method<[](ParticleSystem& p, std::optional<bool> withChildren) { p.Clear(withChildren.value_or(true)); }>(
            "Clear", {"withChildren"})
        .method<[](ParticleSystem& p, float t, std::optional<bool> withChildren, std::optional<bool> restart) {
            // restart defaults to true, which matters when stepping through an effect. Three calls
            // of Simulate(0.5) each begin afresh and end at 0.5 s, while three calls of
            // Simulate(0.5, true, false) add up to 1.5 s.
            p.Simulate(t, withChildren.value_or(true), restart.value_or(true));
        }>("Simulate", {"t", "withChildren", "restart"})
        .memberDoc("Fast-forwards t seconds (from a fresh play unless restart is false) and pauses there.")
        .method<&ParticleSystem::Emit>("Emit", {"count"})
        .method<[](const ParticleSystem& p, std::optional<bool> withChildren) { return p.IsAlive(withChildren.value_or(true)); }>(
            "IsAlive", {"withChildren"})
        .property<&ParticleSystem::isPlaying>("isPlaying")
        .property<&ParticleSystem::isPaused>("isPaused")
        .property<&ParticleSystem::isStopped>("isStopped")
        .property<&ParticleSystem::isEmitting>("isEmitting")
        .property<&ParticleSystem::particleCount>("particleCount")
        .property<&ParticleSystem::time, &ParticleSystem::setTime>("time")
        .property<[](const ParticleSystem& p) { return p.main.duration; },
                  [](ParticleSystem& p, float v) { p.main.duration = v < 0.05f ? 0.05f : v; }>("duration")
        .property<[](const ParticleSystem& p) { return p.main.loop; }, [](ParticleSystem& p, bool v) { p.main.loop = v; }>("loop")
        .property<[](const ParticleSystem& p) { return p.main.prewarm; }, [](ParticleSystem& p, bool v) { p.main.prewarm = v; }>(
            "prewarm")
        .BV_CURVE_PROPERTY(startDelay)
        .BV_CURVE_PROPERTY(startLifetime)
        .BV_CURVE_PROPERTY(startSpeed)
        .BV_CURVE_PROPERTY(startSize)
        .BV_CURVE_PROPERTY(startRotation)
        .property<[](const ParticleSystem& p) { return p.main.startColor.color(); },
                  [](ParticleSystem& p, Color c) { p.main.startColor = MinMaxGradient(c); }>("startColor")
        .property<[](const ParticleSystem& p) { return p.main.gravityModifier; },
                  [](ParticleSystem& p, float v) { p.main.gravityModifier = v; }>("gravityModifier")
        .property<[](const ParticleSystem& p) { return p.main.simulationSpeed; },
                  [](ParticleSystem& p, float v) { p.main.simulationSpeed = v < 0 ? 0 : v; }>("simulationSpeed")
        .property<[](const ParticleSystem& p) { return p.main.simulationSpace; },
                  [](ParticleSystem& p, ParticleSystemSimulationSpace v) { p.main.simulationSpace = v; }>("simulationSpace")
        .property<[](const ParticleSystem& p) { return p.main.useUnscaledTime; },
                  [](ParticleSystem& p, bool v) { p.main.useUnscaledTime = v; }>("useUnscaledTime")
        .property<[](const ParticleSystem& p) { return p.main.playOnAwake; },
                  [](ParticleSystem& p, bool v) { p.main.playOnAwake = v; }>("playOnAwake")
        .property<[](const ParticleSystem& p) { return p.main.maxParticles; },
                  [](ParticleSystem& p, int v) { p.main.maxParticles = v < 0 ? 0 : (v > 1000000 ? 1000000 : v); }>("maxParticles")
        .property<[](const ParticleSystem& p) { return p.emission.enabled; },
                  [](ParticleSystem& p, bool v) { p.emission.enabled = v; }>("emissionEnabled")
        .property<[](const ParticleSystem& p) { return p.emission.rateOverTime.constant(); },
                  [](ParticleSystem& p, float v) { p.emission.rateOverTime = MinMaxCurve(v < 0 ? 0 : v); }>("emissionRate")
        .memberDoc("Particles per second.")
        .property<[](const ParticleSystem& p) { return int(p.randomSeed); },
                  [](ParticleSystem& p, int v) { p.randomSeed = uint32_t(v); }>("randomSeed");
}

// Each class here names Renderer as its base, so that type has to be declared before this runs;
// ParticleLuaBindings sees to it.
void addRenderers(LuaBindingSet& set) {
    set.addEnum<ParticleSystemSortMode>("Draw order of a particle system's quads.");
    set.addEnum<LineTextureMode>("How a line lays its texture along itself.");
    set.addClass<ParticleSystemRenderer>("ParticleSystemRenderer")
        .base<Renderer>()
        .property<&ParticleSystemRenderer::sortMode, &ParticleSystemRenderer::setSortMode>("sortMode");
    // SetPositions takes its vector by value because the points are converted from a script's list
    // for this one call. Changing that list afterwards does not move the line; the script has to
    // call SetPositions or SetPosition again.
    set.addClass<LineRenderer>("LineRenderer")
        .base<Renderer>()
        .doc("A camera-facing strip through points, with widths and colours along its length.")
        .property<&LineRenderer::positionCount, &LineRenderer::setPositionCount>("positionCount")
        .method<&LineRenderer::SetPosition>("SetPosition", {"index", "position"})
        .method<&LineRenderer::GetPosition>("GetPosition", {"index"})
        .method<[](LineRenderer& l, std::vector<Vector3> points) { l.SetPositions(points); }>("SetPositions", {"positions"})
        .property<&LineRenderer::useWorldSpace, &LineRenderer::setUseWorldSpace>("useWorldSpace")
        .property<&LineRenderer::loop, &LineRenderer::setLoop>("loop")
        .property<&LineRenderer::startWidth, &LineRenderer::setStartWidth>("startWidth")
        .property<&LineRenderer::endWidth, &LineRenderer::setEndWidth>("endWidth")
        .property<&LineRenderer::widthMultiplier, &LineRenderer::setWidthMultiplier>("widthMultiplier")
        .property<&LineRenderer::startColor, &LineRenderer::setStartColor>("startColor")
        .property<&LineRenderer::endColor, &LineRenderer::setEndColor>("endColor")
        .property<&LineRenderer::textureMode, &LineRenderer::setTextureMode>("textureMode");
    // time, minVertexDistance and emitting are bound as plain fields, so writing them stores the
    // value and runs no setter, unlike the widths and colours. positionCount has no setter here,
    // in contrast to LineRenderer: a trail gets its points from the movement of its object, and
    // Clear is the export for dropping them.
    set.addClass<TrailRenderer>("TrailRenderer")
        .base<Renderer>()
        .doc("A fading strip behind its moving object; points live `time` seconds.")
        .field<&TrailRenderer::time>("time")
        .field<&TrailRenderer::minVertexDistance>("minVertexDistance")
        .field<&TrailRenderer::emitting>("emitting")
        .property<&TrailRenderer::positionCount>("positionCount")
        .property<&TrailRenderer::startWidth, &TrailRenderer::setStartWidth>("startWidth")
        .property<&TrailRenderer::endWidth, &TrailRenderer::setEndWidth>("endWidth")
        .property<&TrailRenderer::startColor, &TrailRenderer::setStartColor>("startColor")
        .property<&TrailRenderer::endColor, &TrailRenderer::setEndColor>("endColor")
        .method<&TrailRenderer::Clear>("Clear");
}

#undef BV_CURVE_PROPERTY

}  // namespace

// Later calls return the same set by reference, so callers can keep the reference and the builders
// do not run again.
const LuaBindingSet& ParticleLuaBindings() {
    static const LuaBindingSet set = [] {
        // Renderer, the base of the renderers here, is declared with the drawing exports.
        EngineTypeLuaBindings();
        // The results of these two calls are dropped on purpose; what counts is that both sets are
        // built before addRenderers names Renderer as a base. The dependency must stay one-way: if
        // either of them called ParticleLuaBindings in turn, it would re-enter the initialisation
        // of this static, which is undefined behaviour in C++.
        RenderLuaBindings();
        LuaBindingSet s;
        // Fills a local, mutable set that becomes the const static on return. The two builders
        // share no class or enum, so neither relies on the other having run.
        addParticleSystem(s);
        addRenderers(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw

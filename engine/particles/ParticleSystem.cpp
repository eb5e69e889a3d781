/*
 * Runs one particle system: its play state, clock, emission and motion. Step scales the frame time
 * and calls advance, which first moves the living particles and then walks the clock through delay
 * and cycles, emitting as it goes. Each new particle is placed where it would be at the end of the
 * frame, so emission does not bunch up at frame boundaries. Playing means there is something to
 * step, while emitting means the clock still runs; a stopped system can go on playing until its
 * last particle dies. Random draws come from one generator, so their order is part of the result.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSimulation.h"

namespace bv {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kGravity = 9.81f;
// Keeps a looping system with a duration of 0 from going round forever in advance, where each
// cycle would use up no time.
constexpr float kMinDuration = 0.05f;
constexpr int kMaxCapacity = 1000000;
// Simulate's step: the simulated clock's default frame, so Simulate(t) lands where t seconds of
// frames at that rate would.
constexpr float kSimulateStep = 1.0f / 30.0f;
// Beyond about 667 seconds Simulate lengthens its steps: 3600 seconds take steps of 0.18.
constexpr int kMaxSimulateSteps = 20000;

Vector3 RandomUnit(ParticleRandom& random) {
    // An even height and an even angle together cover the sphere evenly; the max guards the root
    // against rounding below zero.
    float z = random.Range(-1.0f, 1.0f);
    float phi = random.Value() * 6.2831853f;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// A radius fraction whose samples cover an area (power 2) or a volume (power 3) evenly, from the
// inner edge given by thickness out to 1.
float RadialFraction(float thickness, float u, int power) {
    float inner = 1.0f - Clamp01(thickness);
    // For thickness 0.5 and power 2 the inner edge is 0.5 and lo 0.25; u = 0.5 gives v = 0.625 and
    // a fraction of about 0.79. Thickness 0 leaves only the outer edge.
    float lo = power == 2 ? inner * inner : inner * inner * inner;
    float v = lo + (1.0f - lo) * u;
    return power == 2 ? std::sqrt(v) : std::cbrt(v);
}

}  // namespace

std::string_view ToString(ParticleSystemSimulationSpace space) {
    return space == ParticleSystemSimulationSpace::World ? "World" : "Local";
}

std::string_view ToString(ParticleSystemShapeType shape) {
    switch (shape) {
        case ParticleSystemShapeType::Sphere: return "Sphere";
        case ParticleSystemShapeType::Cone: return "Cone";
        case ParticleSystemShapeType::Box: return "Box";
        case ParticleSystemShapeType::Circle: return "Circle";
    }
    return "Cone";
}

std::vector<ParticleSystem*> ParticleSystem::systemsWithChildren(bool withChildren) const {
    if (!withChildren || !gameObject()) return {const_cast<ParticleSystem*>(this)};
    std::vector<ParticleSystem*> out = gameObject()->GetComponentsInChildren<ParticleSystem>(true);
    // This system first, whatever the component order of its object.
    auto self = std::find(out.begin(), out.end(), this);
    // Rotating keeps the others in order: A, self, B becomes self, A, B.
    if (self != out.end()) std::rotate(out.begin(), self, self + 1);
    return out;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* s : systemsWithChildren(withChildren)) s->playSelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* s : systemsWithChildren(withChildren)) {
        s->m_Emitting = false;
        s->m_Paused = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s->m_Particles.Clear();
        // With particles left the system stays playing, so that Step can age them out; Step clears
        // the flag after the last one.
        s->m_Playing = s->m_Particles.count > 0;
    }
}

// Systems that are not playing are skipped: a paused flag on them would make the next Play merely
// lift the pause instead of starting.
void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* s : systemsWithChildren(withChildren))
        if (s->m_Playing) s->m_Paused = true;
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* s : systemsWithChildren(withChildren)) {
        s->m_Particles.Clear();
        if (!s->m_Emitting && !s->m_Paused) s->m_Playing = false;
    }
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    for (ParticleSystem* s : systemsWithChildren(withChildren)) {
        if (restart) {
            // Stopping first clears the paused and emitting flags, either of which would make
            // playSelf return without restarting.
            s->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
            s->playSelf();
        } else if (!s->m_Playing) {
            s->playSelf();
        }
        // An earlier Simulate leaves the system paused, and Step does nothing while it is.
        s->m_Paused = false;
        // Whole frames first, then what is left; so Simulate(1) takes exactly thirty frames' steps.
        // Very long spans take longer steps (emission and motion stay exact within a step), so a
        // script asking for hours does not stall the frame.
        t = std::isfinite(t) ? std::max(t, 0.0f) : 0.0f;
        const float step = std::max(kSimulateStep, t / float(kMaxSimulateSteps));
        // The small addition keeps a quotient that rounds to just under 30 from being cut to 29.
        // The rest may then come out slightly negative, which the test below skips.
        int frames = int(t / step + 1e-4f);
        for (int i = 0; i < frames; ++i) s->Step(step);
        float rest = t - float(frames) * step;
        if (rest > 1e-5f) s->Step(rest);
        // Held paused so that ordinary frames do not carry it past the requested time; Play
        // resumes from here.
        if (s->m_Playing) s->m_Paused = true;
    }
}

void ParticleSystem::Emit(int count) {
    // A system that has not played yet may have no room reserved, and emitOne drops particles when
    // there is none.
    ensureCapacity();
    for (int i = 0; i < count; ++i) emitOne(0.0f);
    // Emitting is left as it was, so on a stopped system these particles just live out their time
    // and no cycle starts.
    if (m_Particles.count > 0) m_Playing = true;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    for (ParticleSystem* s : systemsWithChildren(withChildren))
        if (s->m_Emitting || s->m_Particles.count > 0) return true;
    return false;
}

void ParticleSystem::setTime(float t) {
    float duration = std::max(main.duration, kMinDuration);
    m_Time = Clamp(t, 0.0f, duration);
    m_BurstCycles.assign(emission.bursts.size(), 0);
    for (size_t i = 0; i < emission.bursts.size(); ++i) {
        const ParticleBurst& b = emission.bursts[i];
        float interval = std::max(b.repeatInterval, 0.0001f);
        // Counts bursts before the new time as fired without emitting them. A burst at 0 repeating
        // every 0.5 without limit has fired 3 times at 1.2, and its next is due at 1.5. One due
        // exactly at the new time still fires.
        int& fired = m_BurstCycles[i];
        while ((b.cycleCount <= 0 || fired < b.cycleCount) && b.time + fired * interval < m_Time) ++fired;
    }
}

Matrix4x4 ParticleSystem::simulationToWorld() const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World || !gameObject()) return Matrix4x4::identity();
    return transform()->localToWorldMatrix();
}

void ParticleSystem::CopySettingsFrom(const ParticleSystem& o) {
    main = o.main;
    emission = o.emission;
    shape = o.shape;
    colorOverLifetime = o.colorOverLifetime;
    sizeOverLifetime = o.sizeOverLifetime;
    randomSeed = o.randomSeed;
    useAutoRandomSeed = o.useAutoRandomSeed;
}

void ParticleSystem::OnEnable() {
    if (auto* sim = ParticleSimulation::Current()) sim->Add(this);
    if (main.playOnAwake && isStopped()) playSelf();
}

void ParticleSystem::OnDisable() {
    // Only the registration goes. Particles, clock and flags stay, so an enabled system can carry
    // on where it was.
    if (auto* sim = ParticleSimulation::Current()) sim->Remove(this);
}

void ParticleSystem::restartRandom() {
    uint32_t seed = randomSeed;
    // The instance ID separates systems that share a seed, and the counter makes each restart
    // differ. With the automatic seed off, every restart repeats the same sequence.
    if (useAutoRandomSeed) seed ^= uint32_t(GetInstanceID()) * 2654435761u + (++m_AutoSeedCounter) * 40503u;
    m_Random.Seed(seed);
}

void ParticleSystem::playSelf() {
    if (m_Paused) {
        m_Paused = false;
        return;
    }
    if (m_Emitting) return;
    // Seeding comes before the delay and the cycle rate are drawn, so both follow from the seed
    // too.
    restartRandom();
    ensureCapacity();
    m_Time = 0;
    m_RateCarry = 0;
    m_DelayLeft = std::max(0.0f, main.startDelay.Evaluate(m_Random));
    startCycle();
    m_Playing = true;
    m_Emitting = true;
    if (main.loop && main.prewarm) {
        // Starts as if one whole cycle had run, without its delay.
        m_DelayLeft = 0;
        float duration = std::max(main.duration, kMinDuration);
        // Calls advance directly, so simulationSpeed does not apply and exactly one duration is
        // covered, the last step shortened to fit.
        for (float left = duration; left > 0; left -= kSimulateStep) advance(std::min(left, kSimulateStep));
    }
}

void ParticleSystem::startCycle() {
    m_BurstCycles.assign(emission.bursts.size(), 0);
    // Drawn once a cycle: a random rate holds until the next cycle begins.
    m_CycleRate = std::max(0.0f, emission.rateOverTime.Evaluate(m_Random));
}

void ParticleSystem::ensureCapacity() {
    int wanted = std::clamp(main.maxParticles, 0, kMaxCapacity);
    if (wanted != m_Particles.capacity()) m_Particles.Reserve(wanted);
}

void ParticleSystem::Step(float frameDelta) {
    if (!m_Playing || m_Paused) return;
    float dt = frameDelta * main.simulationSpeed;
    // Written this way round so that a NaN is turned away as well.
    if (!(dt > 0)) return;
    ensureCapacity();
    advance(dt);
    if (!m_Emitting && m_Particles.count == 0) m_Playing = false;
}

void ParticleSystem::advance(float dt) {
    // Gravity pulls world-down; a local-space system sees it turned into its own axes.
    Vector3 accel{0, -kGravity * main.gravityModifier, 0};
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local && gameObject() && main.gravityModifier != 0)
        accel = transform()->InverseTransformDirection(accel);
    m_Accel = accel;
    // Moves the old particles before any are emitted. New ones are already aged to the end of the
    // frame, and would otherwise move twice.
    integrate(dt);
    if (!m_Emitting) return;

    double remaining = dt;
    if (m_DelayLeft > 0) {
        double used = std::min<double>(remaining, m_DelayLeft);
        m_DelayLeft -= float(used);
        remaining -= used;
    }
    const double duration = std::max(main.duration, kMinDuration);
    // Splits the frame where cycles end. With duration 1, time 0.95 and dt 0.1 it emits over 0.95
    // to 1 with 0.05 still to come, then over 0 to 0.05 with nothing after.
    while (remaining > 0 && m_Emitting) {
        double seg = std::min(remaining, duration - m_Time);
        double t0 = m_Time, t1 = m_Time + std::max(seg, 0.0);
        remaining -= std::max(seg, 0.0);
        // The clock runs on with emission disabled, so cycles still end and a system that does not
        // loop still stops.
        if (emission.enabled) emitOver(t0, t1, remaining);
        m_Time = t1;
        if (m_Time >= duration) {
            if (main.loop) {
                m_Time = 0;
                startCycle();
            } else {
                m_Time = duration;
                m_Emitting = false;
            }
        }
    }
}

void ParticleSystem::integrate(float dt) {
    ParticleBuffer& p = m_Particles;
    const int n = p.count;
    const float ax = m_Accel.x, ay = m_Accel.y, az = m_Accel.z;
    const float hx = 0.5f * ax * dt * dt, hy = 0.5f * ay * dt * dt, hz = 0.5f * az * dt * dt;
    float* __restrict px = p.posX.data();
    float* __restrict py = p.posY.data();
    float* __restrict pz = p.posZ.data();
    float* __restrict vx = p.velX.data();
    float* __restrict vy = p.velY.data();
    float* __restrict vz = p.velZ.data();
    float* __restrict age = p.age.data();
    // Exact for constant acceleration, so the frame rate does not change where particles go.
    for (int i = 0; i < n; ++i) {
        px[i] += vx[i] * dt + hx;
        py[i] += vy[i] * dt + hy;
        pz[i] += vz[i] * dt + hz;
        vx[i] += ax * dt;
        vy[i] += ay * dt;
        vz[i] += az * dt;
        age[i] += dt;
    }
    const float* life = p.lifetime.data();
    // Going backwards, the particle swapped into the hole has already been checked.
    for (int i = p.count - 1; i >= 0; --i)
        if (age[i] >= life[i]) p.Remove(i);
}

void ParticleSystem::emitOver(double t0, double t1, double after) {
    // Bursts whose time lies in [t0, t1), each particle aged by the rest of the frame.
    if (m_BurstCycles.size() != emission.bursts.size()) m_BurstCycles.resize(emission.bursts.size(), 0);
    const double duration = std::max(main.duration, kMinDuration);
    for (size_t i = 0; i < emission.bursts.size(); ++i) {
        const ParticleBurst& b = emission.bursts[i];
        double interval = std::max(b.repeatInterval, 0.0001f);
        int& fired = m_BurstCycles[i];
        while (b.cycleCount <= 0 || fired < b.cycleCount) {
            double bt = b.time + fired * interval;
            if (bt >= duration || bt >= t1) break;
            // Counted before the probability test, so a burst that loses the draw is used up and
            // not tried again.
            ++fired;
            if (b.probability < 1.0f && m_Random.Value() >= b.probability) continue;
            int n = int(std::lround(std::max(0.0f, b.count.Evaluate(m_Random))));
            // A burst at 0.97 in a segment ending at 1 with 0.05 after it starts at age 0.08. One
            // overdue from before the segment counts from its start.
            float preAge = float(after + (t1 - std::max(bt, t0)));
            for (int k = 0; k < n; ++k) emitOne(preAge);
        }
    }
    if (m_CycleRate <= 0) return;
    m_RateCarry += float(m_CycleRate * (t1 - t0));
    while (m_RateCarry >= 1.0f) {
        m_RateCarry -= 1.0f;
        // The carry left after the subtraction, divided by the rate, is the time since this
        // particle was due. At rate 10 over 0.25 seconds the carry is 2.5, giving ages 0.15 and
        // 0.05 and leaving 0.5 for the next segment.
        emitOne(float(after + m_RateCarry / m_CycleRate));
    }
}

void ParticleSystem::emitOne(float preAge) {
    ParticleBuffer& p = m_Particles;
    // A full buffer drops the particle before any random draw is made.
    if (p.count >= p.capacity()) return;
    ParticleRandom& r = m_Random;
    Vector3 pos{0, 0, 0}, dir{0, 0, 1};
    if (shape.enabled) {
        const ParticleSystemShapeModule& s = shape;
        switch (s.shapeType) {
            case ParticleSystemShapeType::Sphere: {
                dir = RandomUnit(r);
                pos = dir * (s.radius * RadialFraction(s.radiusThickness, r.Value(), 3));
                break;
            }
            case ParticleSystemShapeType::Circle: {
                float a = r.Value() * s.arc * kDegToRad;
                float f = RadialFraction(s.radiusThickness, r.Value(), 2);
                dir = {std::cos(a), std::sin(a), 0};
                pos = dir * (s.radius * f);
                break;
            }
            case ParticleSystemShapeType::Cone: {
                float a = r.Value() * s.arc * kDegToRad;
                float f = RadialFraction(s.radiusThickness, r.Value(), 2);
                // The further out on the base, the more the direction leans outwards.
                float spread = Clamp(s.angle, 0.0f, 90.0f) * kDegToRad * f;
                pos = Vector3{std::cos(a), std::sin(a), 0} * (s.radius * f);
                // A cone of 30 degrees at half the base radius leans 15 degrees; the sines and
                // cosines keep the direction at unit length.
                dir = {std::sin(spread) * std::cos(a), std::sin(spread) * std::sin(a), std::cos(spread)};
                break;
            }
            case ParticleSystemShapeType::Box: {
                float x = r.Value() - 0.5f, y = r.Value() - 0.5f, z = r.Value() - 0.5f;
                pos = {x * s.boxSize.x, y * s.boxSize.y, z * s.boxSize.z};
                break;
            }
        }
        if (s.randomDirectionAmount > 0) {
            Vector3 random = RandomUnit(r);
            Vector3 d = Vector3::Lerp(dir, random, Clamp01(s.randomDirectionAmount)).normalized();
            // A blend of two opposite directions can cancel to zero, and then the random one is
            // used.
            dir = d.sqrMagnitude() > 0 ? d : random;
        }
        if (s.rotation.x != 0 || s.rotation.y != 0 || s.rotation.z != 0) {
            // The turn comes before the offset, so the shape rotates about its own centre.
            Quaternion q = Quaternion::Euler(s.rotation);
            pos = q * pos;
            dir = q * dir;
        }
        pos += s.position;
    }
    float lifetime = main.startLifetime.Evaluate(r);
    float speed = main.startSpeed.Evaluate(r);
    float size = main.startSize.Evaluate(r);
    float rotation = main.startRotation.Evaluate(r);
    Color color = main.startColor.Evaluate(r);
    uint32_t seed = r.Next();
    // Rejected only after all the draws, so a particle that is already dead uses up the same
    // random numbers as a living one.
    if (!(lifetime > 0) || preAge >= lifetime) return;

    Vector3 vel = dir * speed;
    if (main.simulationSpace == ParticleSystemSimulationSpace::World && gameObject()) {
        Transform* t = transform();
        pos = t->TransformPoint(pos);
        // Velocity is only rotated, so the object's scale moves the starting point but does not
        // change the speed.
        vel = t->rotation() * vel;
    }
    const Vector3 a = m_Accel;
    // The same motion as in integrate. Position comes first because the formula needs the velocity
    // at birth.
    pos += vel * preAge + a * (0.5f * preAge * preAge);
    vel += a * preAge;
    // The slot may hold a removed particle's values, so every array is written below.
    int i = p.Add();
    p.posX[i] = pos.x;
    p.posY[i] = pos.y;
    p.posZ[i] = pos.z;
    p.velX[i] = vel.x;
    p.velY[i] = vel.y;
    p.velZ[i] = vel.z;
    p.age[i] = preAge;
    p.lifetime[i] = lifetime;
    p.startSize[i] = size;
    p.rotation[i] = rotation;
    p.startColor[i] = Color32::From(color);
    p.seed[i] = seed;
}

}  // namespace bv

// Particle simulation on the simulated clock: bursts at their times, cycles, stopping, speed,
// simulation spaces, capacity and the seeded random.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/particles/ParticleSimulation.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

// Steps an engine with a fixed simulated frame length and checks particle counts, ages, positions
// and play state, so that the expected values can be worked out by hand. A test usually takes a
// silent system from Quiet, switches on the settings it examines, calls Start to activate the
// object and then runs frames. Activation begins playback unless playOnAwake is off, so settings
// that matter from the first frame go in between Quiet and Start. A test that needs another frame
// length or a clean world replaces m_Engine before it creates its systems.
class Particles : public EngineTest {
protected:
    EngineOptions options() override {
        EngineOptions o;
        o.simulatedFrameSeconds = m_Frame;
        // Leaves room for the one-second frames some tests use; a cap below the frame length would
        // shorten the step and change every expected age.
        o.maximumDeltaTime = 10;
        return o;
    }
    // A system that emits nothing by itself: long-lived particles standing still at the origin,
    // on an object that starts inactive so the settings are in place before it plays.
    ParticleSystem* Quiet(const std::string& name = "ps", Transform* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        // The object has to be inactive before the component is added: on an active object the
        // system would start playing inside AddComponent, with its default settings.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.duration = 2;
        ps->main.loop = false;
        ps->main.startLifetime = 100;
        ps->main.startSpeed = 0;
        ps->emission.rateOverTime = 0;
        ps->shape.enabled = false;
        return ps;
    }
    static void Start(ParticleSystem* ps) { ps->gameObject()->SetActive(true); }
    // Particle positions are stored in simulation space, so they go through simulationToWorld
    // before being compared. The index is a storage slot, not a birth order; tests with several
    // particles sort or search instead of assuming one.
    static Vector3 WorldPosition(const ParticleSystem& ps, int i) {
        const auto& p = ps.particles();
        return ps.simulationToWorld().MultiplyPoint3x4({p.posX[i], p.posY[i], p.posZ[i]});
    }
    // The ages of the live particles, sorted.
    static std::vector<float> Ages(const ParticleSystem& ps) {
        const auto& p = ps.particles();
        // Only the first count entries are live, so the copy stops there instead of at the end of
        // the array. After sorting, the youngest comes first.
        std::vector<float> out(p.age.begin(), p.age.begin() + p.count);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Takes effect only when options() is called to build an Engine. A test that changes it must
    // rebuild m_Engine afterwards, or the old frame length stays in use.
    double m_Frame = 0.25;
};

TEST_F(Particles, BurstsFireInTheFrameWhoseStepHoldsTheirTime) {
    ParticleSystem* ps = Quiet();
    ps->emission.bursts = {{0.0f, 5.0f}, {0.5f, 3.0f}, {1.0f, 2.0f}};
    Start(ps);
    // Frames cover [0, .25), [.25, .5), [.5, .75), [.75, 1), [1, 1.25).
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) {
        engine().step();
        counts.push_back(ps->particleCount());
    }
    // A step includes its start and excludes its end: the burst at 0.5 is missing after the second
    // frame, which ends at 0.5, and appears in the third, giving 5 + 3 = 8. The one at 1.0
    // likewise waits for the fifth frame.
    EXPECT_EQ(counts, (std::vector<int>{5, 5, 8, 8, 10}));
}

TEST_F(Particles, AFrameSpanningSeveralBurstsFiresThemAllAgedByTheRestOfTheFrame) {
    m_Frame = 1.0;
    m_Engine = std::make_unique<Engine>(options());
    ParticleSystem* ps = Quiet();
    ps->emission.bursts = {{0.0f, 2.0f}, {0.5f, 1.0f}};
    // The fields are time, count, cycles, interval and probability: two particles, three times,
    // 0.1 s apart.
    ParticleBurst repeated{0.2f, 2.0f, 3, 0.1f, 1.0f};  // at 0.2, 0.3 and 0.4
    ps->emission.bursts.push_back(repeated);
    Start(ps);
    engine().step();
    ASSERT_EQ(ps->particleCount(), 9);
    std::vector<float> ages = Ages(*ps);
    // Age is the frame's end minus the burst's time: 1 - 0.5 = 0.5 for the single particle, then
    // 0.6, 0.7 and 0.8 twice each for the repeats at 0.4, 0.3 and 0.2, and 1.0 twice for the burst
    // at 0. That makes 1 + 6 + 2 = 9 particles.
    std::vector<float> expected{0.5f, 0.6f, 0.6f, 0.7f, 0.7f, 0.8f, 0.8f, 1.0f, 1.0f};
    for (size_t i = 0; i < ages.size(); ++i) EXPECT_NEAR(ages[i], expected[i], 1e-4) << i;
}

TEST_F(Particles, BurstProbabilityAndBurstsPastTheDurationNeverFire) {
    ParticleSystem* ps = Quiet();
    // Only the first burst may fire. The second has probability 0, the third sits exactly on the 2
    // s duration, which is already outside the cycle, and the fourth lies beyond it. Twenty frames
    // cover 5 s, so each of these times is reached.
    ps->emission.bursts = {{0.0f, 4.0f}, {0.1f, 5.0f, 1, 0.01f, 0.0f}, {2.0f, 7.0f}, {5.0f, 7.0f}};
    Start(ps);
    engine().runFrames(20);
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(Particles, LoopingStartsEachCycleWithItsBurstsAndALongStepCrossesSeveralCycles) {
    ParticleSystem* ps = Quiet();
    ps->main.duration = 1;
    ps->main.loop = true;
    ps->emission.bursts = {{0.0f, 4.0f}};
    Start(ps);
    engine().runFrames(4);  // exactly one cycle
    EXPECT_EQ(ps->particleCount(), 4);
    // The clock has wrapped to 0, yet the count is still 4: the burst at the start of the second
    // cycle belongs to the step that begins there, so reaching the boundary must not fire it
    // early.
    EXPECT_NEAR(ps->time(), 0.0f, 1e-6);
    engine().step();  // the second cycle's first frame
    EXPECT_EQ(ps->particleCount(), 8);

    ParticleSystem* once = Quiet("once");
    once->main.duration = 1;
    once->emission.bursts = {{0.0f, 4.0f}};
    Start(once);
    engine().runFrames(8);
    EXPECT_EQ(once->particleCount(), 4);
    EXPECT_FALSE(once->isEmitting());
    EXPECT_TRUE(once->IsAlive());
    // Without looping the clock stops at the duration, although 2 s have passed. The system still
    // counts as alive because its particles have a 100 s lifetime.
    EXPECT_FLOAT_EQ(once->time(), 1.0f);

    // 2.5 s in one go: the cycles at 0, 1 and 2 each burst, aged 2.5, 1.5 and 0.5.
    ParticleSystem* jump = Quiet("jump");
    jump->main.duration = 1;
    jump->main.loop = true;
    jump->emission.bursts = {{0.0f, 1.0f}};
    Start(jump);
    // Clearing and replaying puts the clock back to 0 before the long step. The pause and second
    // Play that follow must resume that same cycle without adding or losing a burst, or the three
    // ages below would not match.
    jump->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    jump->Play(false);
    jump->Pause(false);
    jump->Play(false);
    // Advances this one system directly, without an engine frame, so the 2.5 s arrive as a single
    // step.
    jump->Step(2.5f);
    EXPECT_EQ(Ages(*jump), (std::vector<float>{0.5f, 1.5f, 2.5f}));
    EXPECT_NEAR(jump->time(), 0.5f, 1e-6);
}

TEST_F(Particles, RateEmitsEvenlyAndMaxParticlesCapsTheCount) {
    ParticleSystem* ps = Quiet();
    ps->emission.rateOverTime = 10;
    Start(ps);
    engine().runFrames(4);
    EXPECT_EQ(ps->particleCount(), 10);
    // Emitted at 0.1 s apart, so their ages at 1 s are 0.1 s apart too.
    std::vector<float> ages = Ages(*ps);
    // The youngest has age 0 and the oldest 0.9, so the first particle leaves one full interval
    // after the start, at 0.1 s, and the tenth exactly at 1.0 s.
    for (size_t i = 0; i < ages.size(); ++i) EXPECT_NEAR(ages[i], 0.1f * float(i), 1e-4) << i;

    ParticleSystem* capped = Quiet("capped");
    capped->emission.rateOverTime = 1000;
    capped->main.maxParticles = 50;
    Start(capped);
    engine().runFrames(4);
    EXPECT_EQ(capped->particleCount(), 50);
    // The new limit is applied by the next step, not by the assignment, hence the frame before the
    // count is checked.
    capped->main.maxParticles = 20;  // shrinking drops the surplus
    engine().step();
    EXPECT_EQ(capped->particleCount(), 20);
}

TEST_F(Particles, StopLetsParticlesFinishWhileStopAndClearEndsAtOnce) {
    struct Case {
        ParticleSystemStopBehavior behavior;
        int countRightAfter;
    };
    for (Case c : {Case{ParticleSystemStopBehavior::StopEmitting, 5}, Case{ParticleSystemStopBehavior::StopEmittingAndClear, 0}}) {
        // A new engine for each case keeps the previous case's system out of the frames run here.
        m_Engine = std::make_unique<Engine>(options());
        ParticleSystem* ps = Quiet();
        ps->main.loop = true;
        ps->main.startLifetime = 1;
        ps->emission.rateOverTime = 10;
        Start(ps);
        engine().runFrames(2);
        ASSERT_EQ(ps->particleCount(), 5);
        ps->Stop(true, c.behavior);
        EXPECT_FALSE(ps->isEmitting());
        EXPECT_EQ(ps->particleCount(), c.countRightAfter);
        EXPECT_EQ(ps->IsAlive(), c.countRightAfter > 0);
        // Four frames make 1 s, the whole lifetime, so even a particle emitted just before the
        // stop has expired.
        engine().runFrames(4);
        EXPECT_EQ(ps->particleCount(), 0);
        EXPECT_TRUE(ps->isStopped());
        EXPECT_FALSE(ps->IsAlive());
        // Playing again starts a fresh cycle.
        ps->Play();
        engine().step();
        EXPECT_NEAR(ps->time(), 0.25f, 1e-6);
        // A quarter second at 10 per second is 2.5 particles; the two due at 0.1 and 0.2 s are out
        // and the half is still owed.
        EXPECT_EQ(ps->particleCount(), 2);
    }
}

TEST_F(Particles, PauseFreezesEverythingAndPlayResumes) {
    ParticleSystem* ps = Quiet();
    ps->main.startSpeed = 1;
    ps->emission.rateOverTime = 10;
    Start(ps);
    engine().runFrames(2);
    ps->Pause();
    Vector3 before = WorldPosition(*ps, 0);
    engine().runFrames(10);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_EQ(WorldPosition(*ps, 0), before);
    EXPECT_NEAR(ps->time(), 0.5f, 1e-6);
    ps->Play();
    engine().step();
    // Only the one frame after Play is added, 0.5 + 0.25. The 2.5 s spent paused are not caught
    // up.
    EXPECT_NEAR(ps->time(), 0.75f, 1e-6);
}

TEST_F(Particles, SimulationSpeedChangedMidPlayScalesTimeFromThenOn) {
    ParticleSystem* ps = Quiet();
    ps->main.duration = 5;
    ps->main.startSpeed = 1;
    ps->emission.rateOverTime = 10;
    ps->emission.bursts = {{0.0f, 1.0f}};
    Start(ps);
    engine().runFrames(4);
    EXPECT_EQ(ps->particleCount(), 11);
    ps->main.simulationSpeed = 2;
    engine().runFrames(4);
    EXPECT_NEAR(ps->time(), 3.0f, 1e-5);
    // The first second gives 10 by rate plus 1 from the burst. The next four frames count double,
    // so 2 s of simulation add 20 more, 31 in all, and bring the clock to 1 + 2 = 3.
    EXPECT_EQ(ps->particleCount(), 31);
    // The first particle has flown 3 units along +Z at speed 1.
    float oldest = 0;
    // The burst particle left at time 0 and so has travelled farthest; taking the largest z finds
    // it in whichever slot it is stored.
    for (int i = 0; i < ps->particleCount(); ++i) oldest = std::max(oldest, ps->particles().posZ[i]);
    EXPECT_NEAR(oldest, 3.0f, 1e-4);
    ps->main.simulationSpeed = 0;  // frozen
    engine().runFrames(3);
    EXPECT_NEAR(ps->time(), 3.0f, 1e-5);
}

TEST_F(Particles, UnscaledTimeRunsWhileTheGameIsPaused) {
    ParticleSystem* scaled = Quiet("scaled");
    ParticleSystem* unscaled = Quiet("unscaled");
    unscaled->main.useUnscaledTime = true;
    for (auto* ps : {scaled, unscaled}) {
        ps->emission.rateOverTime = 10;
        Start(ps);
    }
    // Set before the first frame, so the scaled system never receives any time, while the unscaled
    // one gets four full frames: 1 s at 10 per second.
    engine().time().timeScale = 0;
    engine().runFrames(4);
    EXPECT_EQ(scaled->particleCount(), 0);
    EXPECT_EQ(unscaled->particleCount(), 10);
}

TEST_F(Particles, LocalParticlesFollowAMovingParentWhileWorldOnesStayBehind) {
    auto* parent = GameObject::Create("parent");
    ParticleSystem* local = Quiet("local", parent->transform());
    ParticleSystem* world = Quiet("world", parent->transform());
    world->main.simulationSpace = ParticleSystemSimulationSpace::World;
    for (auto* ps : {local, world}) {
        ps->emission.bursts = {{0.0f, 1.0f}, {0.5f, 1.0f}};
        Start(ps);
    }
    engine().step();
    // The first burst is already out and the second is not due until 0.5, so the move falls
    // between them. Local particles both end at x = 5; in world space the first stays at 0 and
    // only the second starts at 5.
    parent->transform()->setPosition({5, 0, 0});
    engine().runFrames(2);  // the second burst leaves from the moved parent
    ASSERT_EQ(local->particleCount(), 2);
    ASSERT_EQ(world->particleCount(), 2);
    EXPECT_EQ(WorldPosition(*local, 0), Vector3(5, 0, 0));
    EXPECT_EQ(WorldPosition(*local, 1), Vector3(5, 0, 0));
    std::vector<float> xs{WorldPosition(*world, 0).x, WorldPosition(*world, 1).x};
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 0, 1e-5);
    EXPECT_NEAR(xs[1], 5, 1e-5);
    // Turning the parent carries local particles round with it.
    parent->transform()->setRotation(Quaternion::Euler(0, 0, 90));
    // Empties the system first, so that slot 0 holds the particle emitted after the turn.
    local->Clear();
    local->Emit(1);
    local->particles();
    EXPECT_EQ(WorldPosition(*local, 0), Vector3(5, 0, 0));
}

TEST_F(Particles, GravityIsExactWhateverTheFrameLengthAndPointsWorldDownInLocalSpace) {
    // One step, four steps and thirty steps must all fall the same distance, 0.5 x 9.81 x 1² =
    // 4.905 for one second. Adding velocity once per step would make the result depend on the
    // frame length.
    for (double frame : {1.0, 0.25, 1.0 / 30}) {
        m_Frame = frame;
        m_Engine = std::make_unique<Engine>(options());
        auto* parent = GameObject::Create("upside down");
        // Turned half round, the parent's own down is the world's up. The fall comes out negative
        // in world y only if gravity is converted into the local simulation space.
        parent->transform()->setRotation(Quaternion::Euler(0, 0, 180));
        ParticleSystem* ps = Quiet("ps", parent->transform());
        ps->main.gravityModifier = 1;
        ps->emission.bursts = {{0.0f, 1.0f}};
        Start(ps);
        // Thirty additions of 1/30 may end a hair below 1, so the limit is slightly lower. The
        // expected fall is then computed from the time actually reached.
        engine().runUntil([&] { return engine().time().time >= 0.999; });
        ASSERT_EQ(ps->particleCount(), 1);
        Vector3 w = WorldPosition(*ps, 0);
        EXPECT_NEAR(w.y, -0.5f * 9.81f * float(engine().time().time * engine().time().time), 1e-3) << frame;
        EXPECT_NEAR(w.x, 0, 1e-4);
    }
}

TEST_F(Particles, StartDelayHoldsEmissionBack) {
    ParticleSystem* ps = Quiet();
    ps->main.startDelay = 0.5f;
    ps->emission.bursts = {{0.0f, 3.0f}};
    Start(ps);
    // Two frames use up the 0.5 s delay. Burst times count from the end of the delay, so the burst
    // at 0 fires in the third frame, and the system reports itself alive while it waits.
    engine().runFrames(2);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->IsAlive());
    engine().step();
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(Particles, PlayOnAwakeAndWithChildren) {
    auto* go = GameObject::Create("awake");
    auto* ps = go->AddComponent<ParticleSystem>();
    // No frame has run yet: adding the component to an active object is enough to start it.
    EXPECT_TRUE(ps->isPlaying());

    ParticleSystem* parent = Quiet("parent");
    parent->main.playOnAwake = false;
    ParticleSystem* child = Quiet("child", parent->transform());
    child->main.playOnAwake = false;
    child->emission.bursts = {{0.0f, 2.0f}};
    Start(parent);
    Start(child);
    EXPECT_TRUE(parent->isStopped());
    // With false only the parent starts. The later call without an argument reaches the child as
    // well, even though the parent is already playing.
    parent->Play(false);
    EXPECT_TRUE(child->isStopped());
    parent->Play();
    engine().runFrames(20);  // the parent's cycle is over; the child's particles live on
    EXPECT_EQ(child->particleCount(), 2);
    // The parent emitted nothing and its 2 s cycle ended within the 5 s run, so by itself it is
    // finished; counting children, the child's long-lived particles keep it alive.
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive(true));
    parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(parent->IsAlive(true));
    EXPECT_EQ(child->particleCount(), 0);
}

TEST_F(Particles, ASeededPlayRepeatsItselfAndSimulateMatchesFrames) {
    auto make = [&](const std::string& name, uint32_t seed) {
        ParticleSystem* ps = Quiet(name);
        ps->main.loop = true;
        ps->main.startSpeed = {1.0f, 3.0f};
        ps->main.startLifetime = {0.5f, 2.0f};
        ps->main.startSize = {0.1f, 0.4f};
        ps->shape.enabled = true;
        ps->shape.shapeType = ParticleSystemShapeType::Sphere;
        ps->emission.rateOverTime = 40;
        ps->randomSeed = seed;
        return ps;
    };
    m_Frame = 1.0 / 30;
    m_Engine = std::make_unique<Engine>(options());
    ParticleSystem* a = make("a", 7);
    ParticleSystem* b = make("b", 7);
    ParticleSystem* c = make("c", 8);
    for (auto* ps : {a, b, c}) Start(ps);
    engine().runFrames(30);
    ASSERT_GT(a->particleCount(), 20);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    // Exact equality is intended: the same seed and the same steps must give identical draws and
    // the same slot order.
    for (int i = 0; i < a->particleCount(); ++i) ASSERT_EQ(WorldPosition(*a, i), WorldPosition(*b, i));
    EXPECT_NE(WorldPosition(*a, 0), WorldPosition(*c, 0));
    // Simulate restarts from the seed and lands where the frames did, then pauses.
    b->Simulate(1.0f);
    EXPECT_TRUE(b->isPaused());
    EXPECT_NEAR(a->time(), b->time(), 1e-5);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    // A small tolerance here, because Simulate may divide the second differently from thirty
    // separate frames.
    for (int i = 0; i < a->particleCount(); ++i) EXPECT_TRUE((WorldPosition(*a, i) - WorldPosition(*b, i)).magnitude() < 1e-4);
    // A day of simulation is cut into a bounded number of steps and lands on a cycle like any other.
    b->Simulate(86400.5f);
    EXPECT_TRUE(b->isPaused());
    // With the 2 s cycle, 86400.5 leaves a remainder of 0.5; the margin allows for rounding over
    // so long a run.
    EXPECT_NEAR(b->time(), std::fmod(86400.5f, 2.0f), 0.05f);
    EXPECT_GT(b->particleCount(), 20);
    // A length that is not a number must leave the system empty, with nothing kept from the run
    // before.
    b->Simulate(std::nanf(""));
    EXPECT_EQ(b->particleCount(), 0);
}

TEST_F(Particles, ShapesEmitInsideTheirBoundsAndAlongTheirDirections) {
    struct Case {
        ParticleSystemShapeType type;
        std::function<bool(Vector3 pos, Vector3 vel)> ok;
    };
    const float pi = 3.14159265f;
    std::vector<Case> cases{
        {ParticleSystemShapeType::Sphere,
         [](Vector3 p, Vector3 v) { return p.magnitude() <= 2.0001f && Vector3::Dot(p.normalized(), v) > 0.999f; }},
        {ParticleSystemShapeType::Circle,
         [](Vector3 p, Vector3 v) { return std::fabs(p.z) < 1e-6f && p.magnitude() <= 2.0001f && std::fabs(v.z) < 1e-6f; }},
        {ParticleSystemShapeType::Cone,
         [&](Vector3 p, Vector3 v) {
             // Clamp keeps rounding from pushing v.z past 1, where acos would return NaN and fail
             // the comparison. Velocities have length 1 here, so v.z is the cosine of the angle to
             // the axis.
             return std::fabs(p.z) < 1e-6f && p.magnitude() <= 2.0001f && std::acos(Clamp(v.z, -1, 1)) <= 30 * pi / 180 + 1e-4f;
         }},
        {ParticleSystemShapeType::Box,
         [](Vector3 p, Vector3 v) {
             return std::fabs(p.x) <= 1.5f && std::fabs(p.y) <= 1 && std::fabs(p.z) <= 0.5f && v == Vector3(0, 0, 1);
         }},
    };
    for (const Case& c : cases) {
        m_Engine = std::make_unique<Engine>(options());
        ParticleSystem* ps = Quiet();
        ps->main.startSpeed = 1;
        // Must be at least the number emitted below, or the cap would cut the sample short.
        ps->main.maxParticles = 300;
        ps->shape.enabled = true;
        ps->shape.shapeType = c.type;
        ps->shape.radius = 2;
        ps->shape.angle = 30;
        ps->shape.boxSize = {3, 2, 1};
        Start(ps);
        // Emits at once without advancing time, so positions are still the spawn points and
        // velocities the starting ones.
        ps->Emit(300);
        const auto& p = ps->particles();
        ASSERT_EQ(p.count, 300);
        float maxRadius = 0;
        for (int i = 0; i < p.count; ++i) {
            Vector3 pos{p.posX[i], p.posY[i], p.posZ[i]}, vel{p.velX[i], p.velY[i], p.velZ[i]};
            ASSERT_TRUE(c.ok(pos, vel)) << ToString(c.type) << " " << ToString(pos) << " " << ToString(vel);
            maxRadius = std::max(maxRadius, pos.magnitude());
        }
        EXPECT_GT(maxRadius, 1.0f) << ToString(c.type);  // spread out, not all at the centre
    }
}

TEST_F(Particles, NothingIsAllocatedPerFrameOnceWarm) {
    ParticleSystem* ps = Quiet();
    ps->main.loop = true;
    ps->main.startLifetime = 0.5f;
    ps->emission.rateOverTime = 200;
    Start(ps);
    // One second is two lifetimes, enough to reach the steady level of about 200 x 0.5 = 100
    // particles. From then on slots are reused, so the buffer's address and capacity must hold
    // through the next 100 frames.
    engine().runFrames(4);
    const float* data = ps->particles().posX.data();
    int capacity = ps->particles().capacity();
    engine().runFrames(100);
    EXPECT_EQ(ps->particles().posX.data(), data);
    EXPECT_EQ(ps->particles().capacity(), capacity);
    EXPECT_GT(ps->particleCount(), 80);
}

TEST_F(Particles, DisabledOrDestroyedSystemsLeaveTheSimulation) {
    ParticleSystem* ps = Quiet();
    Start(ps);
    auto* sim = ParticleSimulation::Current();
    ASSERT_EQ(sim->systems().size(), 1u);
    ps->setEnabled(false);
    EXPECT_TRUE(sim->systems().empty());
    ps->setEnabled(true);
    // ps dangles after this line; what follows looks only at the simulation's list.
    Object::DestroyImmediate(ps->gameObject());
    EXPECT_TRUE(sim->systems().empty());
    // A frame after the destruction checks that the simulation still runs with no systems left.
    engine().step();
}

}  // namespace
}  // namespace bv::test

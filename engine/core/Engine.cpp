/*
 * Drives the frame loop: a step advances the clock, polls, starts new behaviours, runs the fixed,
 * normal and late updates with extension phases around them, then destroys what is due and closes
 * gaps in the update lists. Pending starts and destroys are held as weak references resolved at
 * the time of use, while the update lists hold raw pointers whose slots are nulled on
 * unregistration. Lists of pollers, idle handlers and application listeners are copied before
 * their callbacks run, so a callback may change them.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace bv {
namespace {

Engine* g_Current = nullptr;

double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Engine::Engine(EngineOptions options) : m_Options(std::move(options)) {
    m_Previous = g_Current;
    g_Current = this;
    if (m_Options.streamingAssetsPath.empty()) m_Options.streamingAssetsPath = m_Options.dataPath + "/StreamingAssets";
    m_Time.fixedDeltaTime = m_Options.fixedDeltaTime;
    m_Time.maximumDeltaTime = m_Options.maximumDeltaTime;
    m_Scenes = std::make_unique<SceneManager>(*this);
    m_RealStart = NowSeconds();
    m_LastRealFrame = m_RealStart;
}

Engine::~Engine() {
    // Scenes go first so the extensions (frame tasks) hear about every object that leaves.
    m_Scenes->destroyAllScenes();
    // Runs only the destroys already due; the clear below drops those whose delay has not run out.
    flushDestroys();
    m_Destroys.clear();
    m_Extensions.clear();
    m_Scenes.reset();
    if (g_Current == this) g_Current = m_Previous;
}

Engine* Engine::current() { return g_Current; }

double Engine::SteadySeconds() { return NowSeconds(); }

int Engine::addIdleHandler(std::function<void(double until)> fn) {
    m_IdleHandlers.push_back({m_NextIdleId, std::move(fn)});
    return m_NextIdleId++;
}

void Engine::removeIdleHandler(int id) {
    std::erase_if(m_IdleHandlers, [id](const IdleHandler& h) { return h.id == id; });
}

void Engine::runIdle(double until) {
    auto handlers = m_IdleHandlers;  // a handler may remove itself
    for (auto& h : handlers) {
        if (NowSeconds() >= until) break;
        h.fn(until);
    }
}

void Engine::advanceClock() {
    double unscaled;
    if (m_Options.clock == ClockMode::Simulated) {
        unscaled = m_Options.simulatedFrameSeconds;
        m_Time.realtimeSinceStartup += unscaled;
    } else {
        double now = NowSeconds();
        if (targetFrameRate > 0 && m_Time.frameCount > 0) {
            // At 60 frames a second, a frame stamped 10.000 is followed by one due at about
            // 10.0167. Idle handlers get that gap first and the sleep covers what they leave.
            double due = m_LastRealFrame + 1.0 / targetFrameRate;
            if (now < due && !m_IdleHandlers.empty()) {
                runIdle(due);
                now = NowSeconds();
            }
            if (now < due) {
                std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
                now = NowSeconds();
            }
        }
        // The first real frame has no earlier one to measure from, so its delta is zero.
        unscaled = m_Time.frameCount == 0 ? 0.0 : now - m_LastRealFrame;
        m_LastRealFrame = now;
        m_Time.realtimeSinceStartup = now - m_RealStart;
    }
    ++m_Time.frameCount;
    m_Time.unscaledDeltaTime = static_cast<float>(unscaled);
    m_Time.unscaledTime += unscaled;
    // A long stall is cut before scaling: with the default limit of 1/3 s, a 2 s frame at
    // timeScale 0.5 moves time by about 0.167 s, while unscaledTime gains the full 2 s.
    float clamped = std::min(static_cast<float>(unscaled), m_Time.maximumDeltaTime);
    m_Time.deltaTime = clamped * m_Time.timeScale;
    m_Time.time += m_Time.deltaTime;
    // The first frame seeds the average and each later one moves it a fifth of the way to the new
    // delta: 0.03 followed by 0.08 gives 0.04.
    m_Time.smoothDeltaTime = m_Time.frameCount == 1 ? m_Time.deltaTime
                                                     : m_Time.smoothDeltaTime * 0.8f + m_Time.deltaTime * 0.2f;
}

void Engine::step() {
    advanceClock();
    runPhase(FramePhase::FrameStart);
    runStarts();
    runFixedSteps();
    runUpdates(Behaviour::kUpdate);
    runPhase(FramePhase::AfterUpdate);
    runUpdates(Behaviour::kLateUpdate);
    runPhase(FramePhase::Render);
    runPhase(FramePhase::EndOfFrame);
    // Destroys come after the last phase, so queued objects last through the frame's hooks;
    // compaction follows to pick up any slots nulled meanwhile.
    flushDestroys();
    compactUpdaters();
}

void Engine::runFrames(int frames) {
    for (int i = 0; i < frames && !m_QuitRequested; ++i) step();
}

void Engine::runFor(double seconds) {
    // Measured in unscaled time, so neither timeScale nor the delta limit changes the length. The
    // small tolerance keeps a rounding error from adding a frame.
    double end = m_Time.unscaledTime + seconds;
    while (m_Time.unscaledTime < end - 1e-9 && !m_QuitRequested) step();
}

// The condition is tested before each frame, so one that already holds costs no frame, and it is
// tested again on quit or after the last frame.
bool Engine::runUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        if (m_QuitRequested) return pred();
        step();
    }
    return pred();
}

void Engine::runPhase(FramePhase phase) {
    if (phase == FramePhase::FrameStart) {
        auto pollers = m_Pollers;  // a poller may remove itself
        for (auto& p : pollers) p.fn();
        m_Scenes->update();
    }
    // The size is read again on each turn because a hook may create an extension, which appends to
    // this vector and would invalidate iterators.
    for (size_t i = 0; i < m_Extensions.size(); ++i) m_Extensions[i]->onPhase(phase);
}

void Engine::runFixedSteps() {
    // Time left over is carried to the next frame: with a step of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01.
    m_FixedAccumulator += m_Time.deltaTime;
    float frameDelta = m_Time.deltaTime;
    int guard = 0;
    // The tolerance lets a step run when rounding leaves the sum a hair short. At most 64 steps
    // run per frame; the excess stays in the accumulator.
    while (m_FixedAccumulator + 1e-7 >= m_Time.fixedDeltaTime && guard++ < 64) {
        m_FixedAccumulator -= m_Time.fixedDeltaTime;
        m_Time.fixedTime += m_Time.fixedDeltaTime;
        m_Time.inFixedStep = true;
        // Code in FixedUpdate reads the fixed step as deltaTime; the frame's own value is put back
        // after each pass.
        m_Time.deltaTime = m_Time.fixedDeltaTime;
        runUpdates(Behaviour::kFixedUpdate);
        m_Time.inFixedStep = false;
        m_Time.deltaTime = frameDelta;
    }
}

void Engine::runStarts() {
    // Start may enable further behaviours; they start in this pass too.
    for (int round = 0; round < 16 && !m_PendingStarts.empty(); ++round) {
        // Taking the queue first means that starts queued meanwhile land in an empty list for the
        // next round. After 16 rounds the rest wait for the next frame.
        std::vector<ObjectRef> pending = std::move(m_PendingStarts);
        m_PendingStarts.clear();
        for (ObjectRef ref : pending) {
            auto* b = static_cast<Behaviour*>(Object::Resolve(ref));
            if (b && b->m_Running && !b->m_Started) b->doStart();
        }
    }
}

namespace {

// Must agree with the order of kFlags: registration files a behaviour by its kFlags index, and
// runUpdates finds the list through this function.
int ListOf(int flag) { return flag == Behaviour::kUpdate ? 0 : (flag == Behaviour::kLateUpdate ? 1 : 2); }
constexpr int kFlags[3] = {Behaviour::kUpdate, Behaviour::kLateUpdate, Behaviour::kFixedUpdate};

}  // namespace

void Engine::runUpdates(int flag) {
    // While the depth is above zero compactUpdaters leaves the lists alone, so positions stay
    // valid during a pass.
    ++m_UpdateDepth;
    std::vector<Behaviour*>& list = m_Updaters[ListOf(flag)];
    size_t count = list.size();  // behaviours enabled during the pass wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = list[i];
        // A null slot is a behaviour unregistered since the last compaction; one that has not
        // started yet gets no updates.
        if (!b || !b->m_Started) continue;
        switch (flag) {
            case Behaviour::kUpdate: b->Update(); break;
            case Behaviour::kLateUpdate: b->LateUpdate(); break;
            default: b->FixedUpdate(); break;
        }
    }
    --m_UpdateDepth;
}

void Engine::registerUpdater(Behaviour* b) {
    for (int l = 0; l < 3; ++l) {
        // An index of zero or more means the behaviour is already listed, so registering twice
        // adds nothing.
        if (!(b->m_UpdateFlags & kFlags[l]) || b->m_UpdaterIndex[l] >= 0) continue;
        b->m_UpdaterIndex[l] = static_cast<int>(m_Updaters[l].size());
        m_Updaters[l].push_back(b);
    }
}

void Engine::unregisterUpdater(Behaviour* b) {
    for (int l = 0; l < 3; ++l) {
        if (b->m_UpdaterIndex[l] < 0) continue;
        // Only nulled, because erasing would shift later entries away from their stored indexes
        // and disturb a running pass.
        m_Updaters[l][static_cast<size_t>(b->m_UpdaterIndex[l])] = nullptr;
        b->m_UpdaterIndex[l] = -1;
        m_UpdatersDirty = true;
    }
}

void Engine::compactUpdaters() {
    if (!m_UpdatersDirty || m_UpdateDepth > 0) return;
    for (int l = 0; l < 3; ++l) {
        auto& list = m_Updaters[l];
        size_t out = 0;
        // Live entries slide down in order and learn their new index: [A, null, B] becomes [A, B],
        // and B's index goes from 2 to 1.
        for (size_t i = 0; i < list.size(); ++i) {
            Behaviour* b = list[i];
            if (!b) continue;
            b->m_UpdaterIndex[l] = static_cast<int>(out);
            list[out++] = b;
        }
        list.resize(out);
    }
    m_UpdatersDirty = false;
}

void Engine::queueStart(Behaviour* b) { m_PendingStarts.push_back(b->ref()); }

void Engine::registerBehaviour(Behaviour* b) {
    // Dropping dead entries now and then keeps the list proportional to live behaviours.
    if (m_Behaviours.size() > 64 && m_Behaviours.size() == m_Behaviours.capacity()) {
        std::erase_if(m_Behaviours, [](ObjectRef r) { return Object::Resolve(r) == nullptr; });
    }
    m_Behaviours.push_back(b->ref());
}

template <class F>
void Engine::forEachBehaviour(F&& fn) {
    // The copy keeps the loop valid if fn causes a behaviour to be registered, and the weak
    // references skip those destroyed along the way.
    std::vector<ObjectRef> refs = m_Behaviours;
    for (ObjectRef r : refs) {
        auto* b = static_cast<Behaviour*>(Object::Resolve(r));
        if (b && b->m_Running) fn(*b);
    }
}

void Engine::setPaused(bool paused) {
    if (m_Paused == paused) return;
    m_Paused = paused;
    forEachBehaviour([&](Behaviour& b) { b.OnApplicationPause(paused); });
    auto listeners = m_AppListeners;
    for (auto& l : listeners)
        if (l.onPause) l.onPause(paused);
}

void Engine::requestQuit(int exitCode) {
    if (m_QuitRequested) return;
    // Set before the notification, so a repeated request from a quit hook returns at once and the
    // first exit code stands.
    m_QuitRequested = true;
    m_ExitCode = exitCode;
    notifyQuit();
}

void Engine::notifyQuit() {
    if (m_QuitNotified) return;
    m_QuitNotified = true;
    forEachBehaviour([](Behaviour& b) { b.OnApplicationQuit(); });
    auto listeners = m_AppListeners;
    for (auto& l : listeners)
        if (l.onQuit) l.onQuit();
}

int Engine::addApplicationListener(std::function<void(bool)> onPause, std::function<void()> onQuit) {
    m_AppListeners.push_back({m_NextListenerId, std::move(onPause), std::move(onQuit)});
    return m_NextListenerId++;
}

void Engine::removeApplicationListener(int id) {
    std::erase_if(m_AppListeners, [&](const AppListener& l) { return l.id == id; });
}

int Engine::addFramePoller(std::function<void()> fn) {
    m_Pollers.push_back({m_NextPollerId, std::move(fn)});
    return m_NextPollerId++;
}

void Engine::removeFramePoller(int id) {
    std::erase_if(m_Pollers, [&](const Poller& p) { return p.id == id; });
}

void Engine::queueDestroy(Object* obj, float delay) {
    // Due times use scaled time, so a timeScale of 0 holds delayed destroys back. A negative delay
    // counts as zero.
    m_Destroys.push_back({obj->ref(), m_Time.time + std::max(0.0f, delay)});
}

void Engine::flushDestroys() {
    if (m_Destroys.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : m_Destroys) (d.dueTime <= m_Time.time + 1e-9 ? due : later).push_back(d);
    // Stored before anything is destroyed, so requests queued by destroy hooks are appended here
    // and wait for the next flush.
    m_Destroys = std::move(later);
    for (auto& d : due) Object::DestroyImmediate(Object::Resolve(d.ref));
}

void Engine::notifyObjectDeactivated(GameObject* obj) {
    for (size_t i = 0; i < m_Extensions.size(); ++i) m_Extensions[i]->onObjectDeactivated(obj);
}

void Engine::notifyComponentDestroyed(Component* component) {
    for (size_t i = 0; i < m_Extensions.size(); ++i) m_Extensions[i]->onComponentDestroyed(component);
}

}  // namespace bv

#pragma once
// The engine world: clock, screen, application paths, scenes, the deferred-destroy queue and the
// frame loop. One Engine is current at a time (tests make a fresh one per case).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace bv {

class Scene;
class SceneManager;
class Behaviour;
class Component;
class GameObject;

// Points of the frame at which extensions run (the frame-task scheduler, web polling, ...).
// Render comes after LateUpdate and before end-of-frame tasks, so those tasks see the drawn frame.
enum class FramePhase { FrameStart, AfterUpdate, Render, EndOfFrame };

// Per-engine services that live in higher libraries (frame tasks). The engine owns them and
// tells them about frame phases and about objects that stop being active.
class EngineExtension {
public:
    virtual ~EngineExtension() = default;
    virtual void onPhase(FramePhase phase) {}
    // A scene object left the active hierarchy or is being destroyed.
    virtual void onObjectDeactivated(GameObject* obj) {}
    // A component is being destroyed.
    virtual void onComponentDestroyed(Component* component) {}
};

enum class ClockMode { Simulated, Real };

struct EngineOptions {
    ClockMode clock = ClockMode::Simulated;
    double simulatedFrameSeconds = 1.0 / 30.0;  // per-frame advance of the simulated clock
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::string dataPath = ".";            // Application::dataPath (the app package location)
    std::string persistentDataPath = ".";  // writable per-user root
    std::string streamingAssetsPath;       // read-only package directory; empty = dataPath + "/StreamingAssets"
    std::string platform = "Android";
    bool isMobilePlatform = true;
    bool isEditor = false;
    int screenWidth = 1080;
    int screenHeight = 1920;
};

struct TimeState {
    double time = 0;               // scaled
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    double timeSinceLevelLoad = 0;
    double fixedTime = 0;
    double sceneLoadTime = 0;      // time at the last scene load
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float smoothDeltaTime = 0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedStep = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    const EngineOptions& options() const { return m_Options; }
    EngineOptions& mutableOptions() { return m_Options; }
    TimeState& time() { return m_Time; }
    SceneManager& scenes() { return *m_Scenes; }

    // The extension of type T, created on first use.
    template <class T>
    T& extension() {
        for (auto& e : m_Extensions)
            if (auto* t = dynamic_cast<T*>(e.get())) return *t;
        m_Extensions.push_back(std::make_unique<T>(*this));
        return static_cast<T&>(*m_Extensions.back());
    }
    void notifyObjectDeactivated(GameObject* obj);
    void notifyComponentDestroyed(Component* component);

    // Runs one frame: pollers, fixed steps, Start, Update, tasks, LateUpdate, end-of-frame tasks,
    // deferred destroys.
    void step();
    void runFrames(int frames);
    // Runs until the clock advanced by seconds (scaled by nothing: real or simulated seconds).
    void runFor(double seconds);
    // Runs until pred() is true or maxFrames ran; returns pred().
    bool runUntil(const std::function<bool()>& pred, int maxFrames = 100000);

    // Application quit: notifies behaviours once, remembers the exit code; the loop owner stops.
    void requestQuit(int exitCode);
    bool quitRequested() const { return m_QuitRequested; }
    int exitCode() const { return m_ExitCode; }
    // Pause/resume notification to every behaviour (OnApplicationPause).
    void setPaused(bool paused);
    bool isPaused() const { return m_Paused; }

    // Called at the start of every frame (web request polling and the like).
    int addFramePoller(std::function<void()> fn);
    void removeFramePoller(int id);
    // Work for the time a paced frame loop (targetFrameRate, real clock) would sleep, such as
    // network transfers: fn(until) gets the steady-clock second (SteadySeconds) at which the next
    // frame is due and returns by then. Nothing calls it on the simulated clock.
    int addIdleHandler(std::function<void(double until)> fn);
    void removeIdleHandler(int id);
    static double SteadySeconds();

    void queueDestroy(Object* obj, float delay);
    void flushDestroys();

    // Behaviour bookkeeping (used by Behaviour and GameObject).
    void registerUpdater(Behaviour* b);
    void unregisterUpdater(Behaviour* b);
    void queueStart(Behaviour* b);
    void registerBehaviour(Behaviour* b);

    // Application pause/quit listeners for code that is not a behaviour.
    int addApplicationListener(std::function<void(bool paused)> onPause, std::function<void()> onQuit);
    void removeApplicationListener(int id);

    int targetFrameRate = -1;
    int sleepTimeout = 0;

private:
    void advanceClock();
    void runFixedSteps();
    void runStarts();
    void runUpdates(int phase);
    void runPhase(FramePhase phase);
    void notifyQuit();
    void compactUpdaters();
    template <class F>
    void forEachBehaviour(F&& fn);

    EngineOptions m_Options;
    TimeState m_Time;
    std::unique_ptr<SceneManager> m_Scenes;
    std::vector<std::unique_ptr<EngineExtension>> m_Extensions;
    Engine* m_Previous = nullptr;

    struct Poller {
        int id;
        std::function<void()> fn;
    };
    std::vector<Poller> m_Pollers;
    int m_NextPollerId = 1;
    struct IdleHandler {
        int id;
        std::function<void(double)> fn;
    };
    std::vector<IdleHandler> m_IdleHandlers;
    int m_NextIdleId = 1;
    void runIdle(double until);

    struct PendingDestroy {
        ObjectRef ref;
        double dueTime;
    };
    std::vector<PendingDestroy> m_Destroys;

    // One list per hook (Update, LateUpdate, FixedUpdate) so each pass touches only its callers;
    // null slots are compacted at the end of the frame.
    std::vector<Behaviour*> m_Updaters[3];
    std::vector<ObjectRef> m_PendingStarts;
    std::vector<ObjectRef> m_Behaviours;  // every awoken behaviour, for pause/quit broadcasts
    bool m_UpdatersDirty = false;
    int m_UpdateDepth = 0;

    struct AppListener {
        int id;
        std::function<void(bool)> onPause;
        std::function<void()> onQuit;
    };
    std::vector<AppListener> m_AppListeners;
    int m_NextListenerId = 1;

    double m_RealStart = 0;
    double m_LastRealFrame = 0;
    double m_FixedAccumulator = 0;
    bool m_QuitRequested = false;
    bool m_QuitNotified = false;
    bool m_Paused = false;
    int m_ExitCode = 0;
};

}  // namespace bv

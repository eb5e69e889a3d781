#pragma once
// Static facades over the current engine, the way game code reads time, screen and app state.
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace bv {

struct Time {
    static float deltaTime() { return state().deltaTime; }
    static float unscaledDeltaTime() { return state().unscaledDeltaTime; }
    static float smoothDeltaTime() { return state().smoothDeltaTime; }
    static double time() { return state().time; }
    static double unscaledTime() { return state().unscaledTime; }
    static double realtimeSinceStartup() { return state().realtimeSinceStartup; }
    static double timeSinceLevelLoad() { return state().time - state().sceneLoadTime; }
    static float fixedDeltaTime() { return state().fixedDeltaTime; }
    static void setFixedDeltaTime(float v) { state().fixedDeltaTime = v > 0 ? v : state().fixedDeltaTime; }
    static double fixedTime() { return state().fixedTime; }
    static float timeScale() { return state().timeScale; }
    static void setTimeScale(float v) { state().timeScale = v < 0 ? 0 : v; }
    static int frameCount() { return state().frameCount; }
    static bool inFixedTimeStep() { return state().inFixedStep; }

private:
    static TimeState& state();
};

struct Screen {
    static int width();
    static int height();
    static void SetResolution(int width, int height);
    static int sleepTimeout();
    static void setSleepTimeout(int v);
    static constexpr int NeverSleep = -1;
    static float dpi() { return 420.0f; }
};

struct Application {
    static std::string dataPath();
    static std::string persistentDataPath();
    static std::string streamingAssetsPath();
    static std::string platform();
    static bool isMobilePlatform();
    static bool isEditor();
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static void Quit(int exitCode = 0);
    // Hands a URL to the device. Headless there is no browser: the URL is logged and kept in
    // openedUrls() so tools and tests can see what the game asked for.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedUrls();
    static bool isPlaying() { return Engine::current() != nullptr; }
};

}  // namespace bv

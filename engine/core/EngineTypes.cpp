/*
 * Forwards static reads and writes of clock, screen and application state to the current engine.
 * Without one, getters return fallbacks equal to the engine's defaults, and the screen and
 * application setters do nothing. The list of opened URLs belongs to the process instead, so it
 * carries over from one engine to the next.
 */
#include "engine/core/EngineTypes.h"

#include "engine/core/Log.h"

namespace bv {
namespace {

// Reads before an engine exists (static initialisers, tools) see a zero clock.
TimeState g_NoEngineTime;


}  // namespace

// Without an engine, Time's setters write to the shared fallback; those values are not passed on
// to an engine created later.
TimeState& Time::state() {
    Engine* e = Engine::current();
    return e ? e->time() : g_NoEngineTime;
}

int Screen::width() { return Engine::current() ? Engine::current()->options().screenWidth : 1080; }
int Screen::height() { return Engine::current() ? Engine::current()->options().screenHeight : 1920; }

void Screen::SetResolution(int width, int height) {
    // Both sizes must be positive, otherwise neither is changed.
    if (Engine* e = Engine::current(); e && width > 0 && height > 0) {
        e->mutableOptions().screenWidth = width;
        e->mutableOptions().screenHeight = height;
    }
}

int Screen::sleepTimeout() { return Engine::current() ? Engine::current()->sleepTimeout : 0; }
void Screen::setSleepTimeout(int v) {
    if (Engine* e = Engine::current()) e->sleepTimeout = v;
}

std::string Application::dataPath() { return Engine::current() ? Engine::current()->options().dataPath : "."; }
std::string Application::persistentDataPath() {
    return Engine::current() ? Engine::current()->options().persistentDataPath : ".";
}
std::string Application::streamingAssetsPath() {
    return Engine::current() ? Engine::current()->options().streamingAssetsPath : "./StreamingAssets";
}
std::string Application::platform() { return Engine::current() ? Engine::current()->options().platform : "Android"; }
bool Application::isMobilePlatform() { return Engine::current() ? Engine::current()->options().isMobilePlatform : true; }
bool Application::isEditor() { return Engine::current() ? Engine::current()->options().isEditor : false; }
int Application::targetFrameRate() { return Engine::current() ? Engine::current()->targetFrameRate : -1; }
void Application::setTargetFrameRate(int fps) {
    if (Engine* e = Engine::current()) e->targetFrameRate = fps;
}
namespace {
// Built on first use, so it is ready even for a call made during static initialisation.
std::vector<std::string>& OpenedUrls() {
    static std::vector<std::string> urls;
    return urls;
}
}  // namespace

void Application::OpenURL(const std::string& url) {
    OpenedUrls().push_back(url);
    Log::Info("OpenURL: " + url);
}

const std::vector<std::string>& Application::openedUrls() { return OpenedUrls(); }

void Application::Quit(int exitCode) {
    // This returns to the caller: quit hooks run inside the call, and a frame in progress still
    // runs to its end.
    if (Engine* e = Engine::current()) e->requestQuit(exitCode);
}

}  // namespace bv

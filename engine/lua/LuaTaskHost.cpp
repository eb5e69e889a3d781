#include "engine/lua/LuaTaskHost.h"

#include "engine/core/EngineTypes.h"
#include "engine/lua/LuaTaskRunner.h"

namespace bv {

namespace {

// Stops the Lua tasks when the hosting coroutine frame is destroyed (owner gone or stopped).
struct StopOnEnd {
    std::weak_ptr<LuaTaskRunner> runner;
    ~StopOnEnd() {
        if (auto r = runner.lock()) r->stopAll();
    }
};

Task hostLoop(std::weak_ptr<LuaTaskRunner> runner) {
    StopOnEnd guard{runner};
    for (;;) {
        co_await NextFrame{};
        auto r = runner.lock();
        if (!r) co_return;
        r->tick(Time::deltaTime(), Time::unscaledDeltaTime());
    }
}

}  // namespace

TaskHandle HostLuaTasks(Component* owner, std::weak_ptr<LuaTaskRunner> runner) {
    return StartTask(owner, hostLoop(std::move(runner)));
}

}  // namespace bv

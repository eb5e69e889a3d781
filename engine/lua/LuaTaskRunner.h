#pragma once
// Script-side frame tasks: Lua coroutines started with FrameTask.Start and resumed by tick() once
// per frame when what they wait for (seconds, real seconds, frames, an AsyncOperation, a
// predicate) is due. The runner owns its tasks: they stop when it is destroyed.
#include <lua.hpp>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/lua/LuaRef.h"

namespace bv {

class LuaState;
class LuaBindingSet;

class LuaTaskRunner {
public:
    // Installs the global FrameTask table of state, served by this runner.
    explicit LuaTaskRunner(LuaState& state);
    ~LuaTaskRunner();
    LuaTaskRunner(const LuaTaskRunner&) = delete;
    LuaTaskRunner& operator=(const LuaTaskRunner&) = delete;

    // One frame: advances the task clocks and resumes every due task in start order.
    void tick(float deltaTime, float unscaledDeltaTime);
    void stopAll();
    size_t taskCount() const;

    // Script-facing operations (the FrameTask functions call these).
    int start(lua_State* L);
    int wait(lua_State* L, int kind);
    int stop(lua_State* L);
    int isRunning(lua_State* L);

    // Language-server text of the FrameTask table.
    static const char* Annotations();

private:
    enum class Wait { NextFrame, Seconds, RealSeconds, Frames, Operation, Predicate };
    struct Task {
        int id = 0;
        lua_State* thread = nullptr;
        LuaRef anchor;  // keeps the coroutine alive
        Wait wait = Wait::NextFrame;
        double until = 0;
        int frames = 0;
        std::shared_ptr<AsyncOperation> operation;
        LuaRef predicate;
        bool stopped = false;
        bool running = false;
    };

    Task* find(lua_State* thread);
    bool isDue(Task& t);
    // Resumes t with nargs values on its stack; returns false when it finished or failed.
    bool resume(Task& t, int nargs);
    void dropStopped();

    LuaState& m_State;
    LuaVmLife* m_Life;
    std::vector<std::unique_ptr<Task>> m_Tasks;
    std::unordered_map<lua_State*, Task*> m_ByThread;
    int m_NextId = 1;
    double m_Time = 0;
    double m_RealTime = 0;
    long long m_Frame = 0;
};

}  // namespace bv

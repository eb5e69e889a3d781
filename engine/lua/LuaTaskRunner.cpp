/*
 * Runs Lua coroutines as frame tasks and resumes each one when its wait is due. The constructor
 * stores the runner's pointer in the VM registry and publishes FrameTask, whose functions look
 * that pointer up and call the matching method. A wait function only records the condition in the
 * calling coroutine's Task and yields; tick() later tests it with isDue() and continues the
 * coroutine through resume(). Ending a task means setting its stopped flag; dropStopped() frees
 * the record once the coroutine is off the C stack.
 */
#include "engine/lua/LuaTaskRunner.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaStack.h"

namespace bv {

namespace {

// Only the address is used, as a registry key that differs from any other variable's.
char kRunnerKey;

// Starts at 1 and indexes the names array in wait(), so the two orders must match.
enum WaitKind { kSeconds = 1, kRealSeconds, kFrames, kOperation, kPredicate, kNextFrame };

// Null when the key is unset, because lua_touserdata gives null for nil.
LuaTaskRunner* runnerOf(lua_State* L) {
    lua_pushlightuserdata(L, &kRunnerKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* r = static_cast<LuaTaskRunner*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return r;
}

int noRunner(lua_State* L) {
    luaL_where(L, 1);
    lua_pushstring(L, "FrameTask: no frame-task host in this VM");
    lua_concat(L, 2);
    return lua_error(L);
}

// A lua_CFunction takes no extra argument, so the kind is a template parameter and each wait
// function is its own instantiation.
template <int Kind>
int waitFn(lua_State* L) {
    LuaTaskRunner* r = runnerOf(L);
    return r ? r->wait(L, Kind) : noRunner(L);
}

int startFn(lua_State* L) {
    LuaTaskRunner* r = runnerOf(L);
    return r ? r->start(L) : noRunner(L);
}

int stopFn(lua_State* L) {
    LuaTaskRunner* r = runnerOf(L);
    return r ? r->stop(L) : noRunner(L);
}

int isRunningFn(lua_State* L) {
    LuaTaskRunner* r = runnerOf(L);
    if (!r) {
        lua_pushboolean(L, 0);
        return 1;
    }
    return r->isRunning(L);
}

// Level 1 is the caller of the FrameTask function, so the message starts with the script's own
// position. lua_error does not return; the int result lets callers write return raise(...).
int raise(lua_State* L, const char* fn, const std::string& what) {
    luaL_where(L, 1);
    lua_pushfstring(L, "FrameTask.%s: %s", fn, what.c_str());
    lua_concat(L, 2);
    return lua_error(L);
}

}  // namespace

LuaTaskRunner::LuaTaskRunner(LuaState& state) : m_State(state), m_Life(state.life()) {
    // The destructor still reads this record, so the runner holds its own count on it.
    m_Life->retain();
    lua_State* L = state.L();
    // A later runner on the same VM overwrites this entry and from then on serves the FrameTask
    // calls.
    lua_pushlightuserdata(L, &kRunnerKey);
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    static const luaL_Reg fns[] = {
        {"Start", &startFn},
        {"WaitSeconds", &waitFn<kSeconds>},
        {"WaitRealSeconds", &waitFn<kRealSeconds>},
        {"WaitFrames", &waitFn<kFrames>},
        {"WaitNextFrame", &waitFn<kNextFrame>},
        {"WaitFor", &waitFn<kOperation>},
        {"WaitUntil", &waitFn<kPredicate>},
        {"Stop", &stopFn},
        {"IsRunning", &isRunningFn},
        {nullptr, nullptr},
    };
    lua_newtable(L);
    luaL_register(L, nullptr, fns);
    lua_setglobal(L, "FrameTask");
}

LuaTaskRunner::~LuaTaskRunner() {
    if (m_Life->isAlive()) {
        lua_State* L = m_Life->state();
        // A newer runner may hold the key by now, and its entry must stay. Once the entry is
        // cleared, FrameTask functions a script still holds raise an error, except IsRunning,
        // which returns false.
        if (runnerOf(L) == this) {
            lua_pushlightuserdata(L, &kRunnerKey);
            lua_pushnil(L);
            lua_rawset(L, LUA_REGISTRYINDEX);
        }
    }
    // The tasks go before release(), which may delete the record.
    m_ByThread.clear();
    m_Tasks.clear();
    m_Life->release();
}

const char* LuaTaskRunner::Annotations() {
    return "---Frame tasks: coroutines resumed once per frame when what they wait for is due.\n"
           "---@class FrameTask\n"
           "FrameTask = {}\n"
           "---Starts fn(...) as a task; it runs at once until its first wait.\n"
           "---@param fn function\n"
           "---@return thread\n"
           "function FrameTask.Start(fn, ...) end\n"
           "---Waits seconds of scaled game time.\n"
           "---@param seconds number\n"
           "function FrameTask.WaitSeconds(seconds) end\n"
           "---Waits seconds of unscaled time.\n"
           "---@param seconds number\n"
           "function FrameTask.WaitRealSeconds(seconds) end\n"
           "---Waits n frames (1 = the next frame).\n"
           "---@param n integer\n"
           "function FrameTask.WaitFrames(n) end\n"
           "---Waits for the next frame.\n"
           "function FrameTask.WaitNextFrame() end\n"
           "---Waits until the operation is done.\n"
           "---@param op AsyncOperation\n"
           "function FrameTask.WaitFor(op) end\n"
           "---Waits until predicate() returns true (checked once per frame).\n"
           "---@param predicate function\n"
           "function FrameTask.WaitUntil(predicate) end\n"
           "---Stops a task; a task stopping itself ends at its next wait.\n"
           "---@param task thread\n"
           "function FrameTask.Stop(task) end\n"
           "---@param task thread\n"
           "---@return boolean\n"
           "function FrameTask.IsRunning(task) end\n";
}

// Ended tasks stay in the list until the next dropStopped(), so its size would count too many.
size_t LuaTaskRunner::taskCount() const {
    return static_cast<size_t>(std::count_if(m_Tasks.begin(), m_Tasks.end(), [](auto& t) { return !t->stopped; }));
}

LuaTaskRunner::Task* LuaTaskRunner::find(lua_State* thread) {
    auto it = m_ByThread.find(thread);
    return it == m_ByThread.end() ? nullptr : it->second;
}

int LuaTaskRunner::start(lua_State* L) {
    if (!lua_isfunction(L, 1)) return raise(L, "Start", "bad argument #1 (expected function, got " + LuaDescribe(L, 1) + ")");
    // A task runs at once, on the C stack of its starter: tasks starting tasks nest like calls.
    if (m_Life->callDepth() >= LuaVmLife::kMaxCallDepth) return raise(L, "Start", LuaDepthMessage());
    // fn may close the VM during its first run; the hold delays that, as L is still used after
    // resume().
    LuaVmHold hold(m_Life);
    // For Start(fn, "a", 2) the top is 3 and nargs is 2: three values move to the coroutine and
    // the thread alone stays on L.
    int nargs = lua_gettop(L) - 1;
    lua_State* co = lua_newthread(L);
    auto task = std::make_unique<Task>();
    task->id = m_NextId++;
    task->thread = co;
    task->anchor = LuaRef(L, -1);  // the thread stays on L's stack as the result
    lua_insert(L, 1);              // thread, fn, args...
    lua_xmove(L, co, nargs + 1);   // fn and args onto the coroutine
    Task* t = task.get();
    // Registered before the first resume, because fn may wait at once and wait() finds its task by
    // thread.
    m_ByThread[co] = t;
    m_Tasks.push_back(std::move(task));
    resume(*t, nargs);
    lua_settop(L, 1);
    return 1;
}

int LuaTaskRunner::wait(lua_State* L, int kind) {
    static const char* names[] = {"", "WaitSeconds", "WaitRealSeconds", "WaitFrames", "WaitFor", "WaitUntil", "WaitNextFrame"};
    const char* name = names[kind];
    // The key is the calling thread itself, so a coroutine created inside a task is not that task
    // and gets the error below.
    Task* t = find(L);
    if (!t) return raise(L, name, "not inside a frame task (start one with FrameTask.Start)");
    switch (kind) {
    case kSeconds:
    case kRealSeconds: {
        if (lua_type(L, 1) != LUA_TNUMBER) return raise(L, name, "bad argument #1 (expected number, got " + LuaDescribe(L, 1) + ")");
        double s = lua_tonumber(L, 1);
        t->wait = kind == kSeconds ? Wait::Seconds : Wait::RealSeconds;
        // At clock 10.0, WaitSeconds(0.5) stores 10.5, and the first tick whose clock reaches that
        // resumes the task.
        t->until = (kind == kSeconds ? m_Time : m_RealTime) + s;
        break;
    }
    case kFrames: {
        if (!LuaStack<int>::is(L, 1) || lua_tonumber(L, 1) < 1)
            return raise(L, name, "bad argument #1 (expected integer >= 1, got " + LuaDescribe(L, 1) + ")");
        t->wait = Wait::Frames;
        t->frames = static_cast<int>(lua_tonumber(L, 1));
        break;
    }
    case kOperation: {
        if (!LuaIsClass(L, 1, TagOf<AsyncOperation>()))
            return raise(L, name, "bad argument #1 (expected AsyncOperation, got " + LuaDescribe(L, 1) + ")");
        auto* ud = static_cast<LuaUserdata*>(lua_touserdata(L, 1));
        auto* op = static_cast<AsyncOperation*>(LuaCheckClass(L, 1, TagOf<AsyncOperation>()));
        // Shares the count of the userdata's owner while pointing at op, so the operation survives
        // collection of the userdata.
        t->operation = std::shared_ptr<AsyncOperation>(ud->owner(), op);
        t->wait = Wait::Operation;
        break;
    }
    case kPredicate: {
        if (!lua_isfunction(L, 1)) return raise(L, name, "bad argument #1 (expected function, got " + LuaDescribe(L, 1) + ")");
        t->predicate = LuaRef(L, 1);
        t->wait = Wait::Predicate;
        break;
    }
    default:
        t->wait = Wait::NextFrame;
    }
    return lua_yield(L, 0);
}

// Only sets the flag: the coroutine is not unwound, just never resumed again. A thread that is no
// task is ignored.
int LuaTaskRunner::stop(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTHREAD) return raise(L, "Stop", "bad argument #1 (expected task, got " + LuaDescribe(L, 1) + ")");
    if (Task* t = find(lua_tothread(L, 1))) t->stopped = true;
    return 0;
}

int LuaTaskRunner::isRunning(lua_State* L) {
    Task* t = lua_type(L, 1) == LUA_TTHREAD ? find(lua_tothread(L, 1)) : nullptr;
    lua_pushboolean(L, t && !t->stopped);
    return 1;
}

bool LuaTaskRunner::resume(Task& t, int nargs) {
    t.running = true;
    t.wait = Wait::NextFrame;  // a plain coroutine.yield() waits one frame
    int status = LuaResume(t.thread, nargs);
    t.running = false;
    if (status == LUA_YIELD) {
        // Values passed to a plain yield are discarded, so they don't pile up as arguments of the
        // next resume.
        lua_settop(t.thread, 0);
        return !t.stopped;
    }
    if (status != 0) {
        const char* msg = lua_tostring(t.thread, -1);
        // The failed coroutine keeps its stack, so the traceback is read from it but built on the
        // running thread.
        lua_State* L = m_Life->state();
        luaL_traceback(L, t.thread, msg ? msg : "(error object is not a string)", 0);
        m_Life->reportError(std::string("Lua frame task error: ") + lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    t.stopped = true;
    return false;
}

// Call at most once per task and tick, since the Frames case counts down: WaitFrames(3) goes 2, 1,
// 0 and is due on the third tick.
bool LuaTaskRunner::isDue(Task& t) {
    switch (t.wait) {
    case Wait::NextFrame: return true;
    case Wait::Seconds: return m_Time >= t.until;
    case Wait::RealSeconds: return m_RealTime >= t.until;
    case Wait::Frames: return --t.frames <= 0;
    case Wait::Operation: return !t.operation || t.operation->isDone();
    case Wait::Predicate: {
        lua_State* L = m_Life->state();
        // Runs on the current thread, not on the task's suspended coroutine. An error ends the
        // task, so it is reported once and not every frame.
        t.predicate.push(L);
        std::string error;
        if (!LuaPCall(L, 0, 1, &error)) {
            m_Life->reportError("Lua frame task predicate error: " + error);
            t.stopped = true;
            return false;
        }
        // Lua truthiness applies: anything but nil and false ends the wait, even 0.
        bool done = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return done;
    }
    }
    return true;
}

void LuaTaskRunner::tick(float deltaTime, float unscaledDeltaTime) {
    LuaVmHold hold(m_Life);  // a task may close the VM: that waits for the end of the tick
    if (!m_Life->isAlive()) return;
    m_Time += deltaTime;
    m_RealTime += unscaledDeltaTime;
    ++m_Frame;
    // Tasks started during this tick wait for the next one.
    size_t n = m_Tasks.size();
    // start() may append meanwhile; t survives a reallocation because the vector holds pointers to
    // the tasks.
    for (size_t i = 0; i < n; ++i) {
        Task& t = *m_Tasks[i];
        // stopped is tested again because a predicate can stop its own task and still return true.
        if (t.stopped || t.running || !isDue(t) || t.stopped) continue;
        // Cleared before the resume, since the task may set a new operation or predicate while it
        // runs.
        t.operation.reset();
        t.predicate.reset();
        resume(t, 0);
    }
    // Drop finished and stopped tasks (not the ones still on the C stack) in one pass: many
    // tasks ending in one frame must not shift the list once per task.
    dropStopped();
}

void LuaTaskRunner::dropStopped() {
    std::erase_if(m_Tasks, [this](const std::unique_ptr<Task>& t) {
        if (!t->stopped || t->running) return false;
        // Erased while the anchor still keeps the thread alive, so no new coroutine can have the
        // same address as a stale key.
        m_ByThread.erase(t->thread);
        return true;
    });
}

// Tasks still running are only marked here; a later dropStopped() removes them.
void LuaTaskRunner::stopAll() {
    for (auto& t : m_Tasks) t->stopped = true;
    dropStopped();
}

}  // namespace bv

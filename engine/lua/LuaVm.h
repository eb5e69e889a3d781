#pragma once
// Liveness record of one VM, shared by everything that may outlive it (references, delegates).
// Counted without atomics: the VM and all its references belong to the main thread.
//
// It also knows which thread of the VM runs right now: the host must push onto and call on that
// thread's stack, never the main state's while a coroutine runs. Every resume (frame tasks and the
// replaced coroutine.resume/wrap) and every protected call from the host switches it.
#include <lua.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bv {

class LuaVmLife {
public:
    // Host -> Lua -> host calls nest at most this deep; a deeper one is a Lua error naming it.
    static constexpr int kMaxCallDepth = 200;

    // Creates the record and anchors it in L's registry so From() finds it.
    static LuaVmLife* Create(lua_State* L);
    // The record of the VM that L belongs to, or null when the VM was not made by LuaState.
    static LuaVmLife* From(lua_State* L);

    // The thread running now (the main state when no script runs), null once the VM closed.
    lua_State* state() const { return m_State ? m_Current : nullptr; }
    lua_State* mainState() const { return m_State; }
    bool isAlive() const { return m_State != nullptr; }

    void retain() { ++m_Refs; }
    void release() {
        if (--m_Refs == 0) delete this;
    }
    // Registry reference of the traceback message handler used by every protected call.
    int tracebackRef = LUA_NOREF;
    // Where the host's errors about this VM go (failed calls, missing functions, task errors);
    // the engine log when unset. The framework routes them through its error log.
    std::function<void(const std::string&)> errorSink;
    void reportError(const std::string& text) const;

    // Called once when the VM closes; the record stays until the last holder lets go.
    void markClosed() {
        m_State = nullptr;
        m_Current = nullptr;
    }

    // Script calls from the host now on the C stack (protected calls and resumes).
    int callDepth() const { return m_Depth; }
    // True while any host frame that uses the VM is on the C stack.
    bool isBusy() const { return m_Holds > 0; }
    // True once a call was refused for its depth, until the outermost call returns: the refusal
    // travels up as a Lua error instead of being logged at every level.
    bool isUnwindingDepth() const { return m_DepthRefused; }
    // True when co is the running thread or one waiting for a thread it resumed (or the main
    // state): resuming it is an error.
    bool isActive(lua_State* co) const {
        if (co == m_State) return true;
        for (lua_State* t : m_Threads)
            if (t == co) return true;
        return false;
    }
    // Runs fn now, or when the last host frame that uses the VM has returned (closing the VM or
    // destroying its host from inside a script call must wait for that). In the order queued.
    void runWhenIdle(std::function<void()> fn);

private:
    friend class LuaVmHold;
    friend class LuaVmEntry;
    explicit LuaVmLife(lua_State* L) : m_State(L), m_Current(L) {}
    void unhold();

    lua_State* m_State;
    lua_State* m_Current;
    int m_Refs = 1;
    int m_Holds = 0;
    int m_Depth = 0;
    bool m_DepthRefused = false;
    std::vector<lua_State*> m_Threads;  // thread of each script call on the C stack, innermost last
    std::vector<std::function<void()>> m_WhenIdle;
};

// Keeps the VM from being closed under a host frame: declare it first in any function that calls
// into the VM and uses it afterwards. Null-safe.
class LuaVmHold {
public:
    explicit LuaVmHold(LuaVmLife* life) : m_Life(life) {
        if (m_Life) {
            m_Life->retain();
            ++m_Life->m_Holds;
        }
    }
    ~LuaVmHold() {
        if (m_Life) m_Life->unhold();
    }
    LuaVmHold(const LuaVmHold&) = delete;
    LuaVmHold& operator=(const LuaVmHold&) = delete;

private:
    LuaVmLife* m_Life;
};

// One script call from the host on thread L: makes L the running thread and counts the depth.
// ok() is false when the call would nest deeper than kMaxCallDepth (then nothing may run).
class LuaVmEntry {
public:
    LuaVmEntry(LuaVmLife* life, lua_State* L) : m_Life(life), m_Hold(life) {
        if (!m_Life) return;
        if (m_Life->m_Depth >= LuaVmLife::kMaxCallDepth) {
            m_Life->m_DepthRefused = true;
            m_Life = nullptr;
            m_Refused = true;
            return;
        }
        ++m_Life->m_Depth;
        m_Life->m_Threads.push_back(L);
        m_Life->m_Current = L;
    }
    ~LuaVmEntry() {
        if (!m_Life) return;
        if (--m_Life->m_Depth == 0) m_Life->m_DepthRefused = false;
        m_Life->m_Threads.pop_back();
        if (m_Life->m_State) m_Life->m_Current = m_Life->m_Threads.empty() ? m_Life->m_State : m_Life->m_Threads.back();
    }
    LuaVmEntry(const LuaVmEntry&) = delete;
    LuaVmEntry& operator=(const LuaVmEntry&) = delete;
    bool ok() const { return !m_Refused; }

private:
    LuaVmLife* m_Life;
    LuaVmHold m_Hold;
    bool m_Refused = false;
};

// The message of a refused call.
const char* LuaDepthMessage();

}  // namespace bv

#pragma once
// Forwards the frame to the scripts: the globals Update(deltaTime, unscaledDeltaTime),
// LateUpdate() and FixedUpdate(fixedDeltaTime), each when defined (looked up every call, so
// scripts may define or replace them at any time), and steps the script frame tasks after Update.
// A script error is logged with its traceback; the frame goes on.
// It may outlive the VM (it then does nothing), not the task runner it was given.
namespace bv {

class LuaState;
class LuaTaskRunner;
class LuaVmLife;

class LuaFrameDriver {
public:
    explicit LuaFrameDriver(LuaState& state, LuaTaskRunner* tasks = nullptr);
    ~LuaFrameDriver();
    LuaFrameDriver(const LuaFrameDriver&) = delete;
    LuaFrameDriver& operator=(const LuaFrameDriver&) = delete;

    void update(float deltaTime, float unscaledDeltaTime);
    void lateUpdate();
    void fixedUpdate(float fixedDeltaTime);

    // Number of script errors seen so far (each was logged).
    int errorCount() const { return m_Errors; }

private:
    bool callGlobal(const char* name, int nargs);

    LuaVmLife* m_Life;
    LuaTaskRunner* m_Tasks;
    int m_Errors = 0;
};

}  // namespace bv

/*
 * Sets up and tears down the engine and a log capture around each test case, with console output
 * switched off in between. SetUp asks the virtual options() for the configuration, so a derived
 * fixture changes the engine by overriding it. Recorder turns hook calls into strings in a vector
 * the test owns, which lets a test compare the exact order across several objects.
 */
#pragma once
// A fresh simulated-clock engine per test, and a behaviour that records its life-cycle calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bv::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        m_Log = LogCapture::Start();
        m_Engine = std::make_unique<Engine>(options());
        // Counted after the engine is built, so objects its constructor made belong to the
        // baseline.
        m_LiveBefore = Object::LiveCount();
    }
    void TearDown() override {
        // The engine goes first, while the capture still runs and the console is still off.
        m_Engine.reset();
        m_Log->stop();
        Log::SetConsoleEnabled(true);
    }
    virtual EngineOptions options() { return {}; }
    Engine& engine() { return *m_Engine; }
    LogCapture& log() { return *m_Log; }
    size_t liveBefore() const { return m_LiveBefore; }

    std::unique_ptr<Engine> m_Engine;
    std::shared_ptr<LogCapture> m_Log;
    size_t m_LiveBefore = 0;
};

// Appends "<object name>.<Hook>" to a shared journal for every life-cycle call.
class Recorder : public Behaviour {
public:
    explicit Recorder(std::vector<std::string>* journal, uint8_t flags = kUpdate | kLateUpdate | kFixedUpdate)
        : Behaviour(flags), m_Journal(journal) {}
    std::string_view typeName() const override { return "Recorder"; }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void FixedUpdate() override { note("FixedUpdate"); }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { note("Quit"); }

private:
    // On an object named "A", OnApplicationPause(false) adds "A.Resume". The journal is not owned
    // and must outlive the last hook call.
    void note(const char* hook) { m_Journal->push_back(gameObject()->name() + "." + hook); }
    std::vector<std::string>* m_Journal;
};

}  // namespace bv::test

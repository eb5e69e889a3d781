#pragma once
// The platform services on their local backends under a temporary data root, with the managers
// on "Global" and a game VM that has every framework export bound.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/lua/LuaState.h"
#include "engine/platform/LocalServices.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/services/AnalyticsManager.h"
#include "framework/services/AuthManager.h"
#include "framework/services/SocialManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace bv::fw::test {

// One answer as the script would see it: the arguments, and whether it came on the main thread.
struct Answer {
    std::vector<AuthManager::Arg> args;
    bool onMainThread = false;
};

class ServicesTest : public bv::test::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the local backends with this "LocalServices" setting (replacing earlier ones).
    LocalServices& Configure(const nlohmann::json& config = nullptr);
    // Adds the three managers to "Global" (analytics first, as the boot does) and runs a frame.
    void AddManagers();
    // Frames until the backends answered and the answers were drained.
    void Settle(int frames = 3);

    AuthManager::Callback Collect();
    std::vector<Answer> m_Answers;

    // The JSON lines one local service recorded so far.
    std::vector<nlohmann::ordered_json> Lines(const std::string& service);

    // A VM with every framework export; "" or the error.
    std::string Run(const std::string& code);
    std::unique_ptr<LuaState> m_Lua;

    AuthManager& auth() { return *App::authManager(); }
    AnalyticsManager& analytics() { return *App::analyticsManager(); }
    SocialManager& social() { return *App::socialManager(); }
    LocalServices& local() { return *LocalServices::Current(); }

    bv::test::TempDir m_Dir{"bv-services"};
    std::thread::id m_MainThread = std::this_thread::get_id();
};

std::string ArgText(const AuthManager::Arg& arg);

}  // namespace bv::fw::test

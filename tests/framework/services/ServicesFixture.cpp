/*
 * Runs the platform services, the managers and a script VM together under one temporary directory,
 * so tests can drive whole operations without a network. A test may configure the backends first;
 * AddManagers then puts the managers on top, and Settle alternates backend work with engine frames
 * until answers arrive. Collect stores those answers in m_Answers, while Lines reads back what a
 * service wrote to disk. TearDown dismantles the layers in a fixed order.
 */
#include "tests/framework/services/ServicesFixture.h"

#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/scripting/FrameworkLuaBindings.h"

namespace bv::fw::test {

std::string ArgText(const AuthManager::Arg& arg) {
    if (auto* s = std::get_if<std::string>(&arg)) return *s;
    if (auto* i = std::get_if<int32_t>(&arg)) return std::to_string(*i);
    if (auto* u = std::get_if<UserInfo>(&arg)) return "UserInfo(" + u->ProviderId + "," + u->UserId + ")";
    return "none";
}

void ServicesTest::SetUp() {
    EngineTest::SetUp();
    App::Reset();
    AppConst::ResetToDefaults();
    AppConst::AuthType = AppConst::AuthTypeEnum::Global;
    AppConst::GoogleOAuthClientId = "local-test-client.apps.example";
    PlayerPrefs::Open(m_Dir.path().string());
    GameObject::Create(App::m_MainName);
}

void ServicesTest::TearDown() {
    // Users go before what they use: the VM first, then unfinished backend work, the managers, the
    // engine and finally the services and preferences.
    m_Lua.reset();
    if (LocalServices* s = LocalServices::Current()) s->drain();
    App::Reset();
    m_Engine.reset();
    LocalServices::Reset();
    PlayerPrefs::Close();
    AppConst::ResetToDefaults();
    EngineTest::TearDown();
}

LocalServices& ServicesTest::Configure(const nlohmann::json& config) { return LocalServices::Configure(m_Dir.path().string(), config); }

void ServicesTest::AddManagers() {
    if (!LocalServices::Current()) Configure();
    App& app = App::Instance();
    app.AddManager<AnalyticsManager>("AnalyticsManager");
    app.AddManager<AuthManager>("AuthManager");
    app.AddManager<SocialManager>("SocialManager");
    engine().runFrames(2);
}

void ServicesTest::Settle(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Backend work finishes before the frame runs, so that frame can deliver its result.
        if (LocalServices* s = LocalServices::Current()) s->drain();
        engine().runFrames(1);
    }
}

AuthManager::Callback ServicesTest::Collect() {
    return [this](const std::vector<AuthManager::Arg>& args) {
        m_Answers.push_back({args, std::this_thread::get_id() == m_MainThread});
    };
}

std::vector<nlohmann::ordered_json> ServicesTest::Lines(const std::string& service) {
    // Without the flush, recently recorded lines could be absent from the file.
    local().flush();
    std::ifstream in(local().sink(service).path());
    std::vector<nlohmann::ordered_json> lines;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

std::string ServicesTest::Run(const std::string& code) {
    // The VM is built once per test, so globals set by one Run are visible to the next.
    if (!m_Lua) {
        m_Lua = std::make_unique<LuaState>();
        m_Lua->openStandardLibraries();
        for (const LuaBindingSet* set : AllLuaBindings()) m_Lua->bind(*set);
    }
    std::string error;
    m_Lua->doString(code, "test", &error);
    return error;
}

}  // namespace bv::fw::test

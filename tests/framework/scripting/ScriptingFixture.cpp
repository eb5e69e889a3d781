/*
 * Brings up the Lua host against packages that the test itself writes into a temporary directory.
 * Packages are written first and collected in m_Packages; StartLua then turns that list into the
 * manifest, waits for the resource manager to read it and starts the Lua manager. Run and Global
 * work only after that. App, AppConst and the cipher keys are process-wide, so they are reset both
 * before and after a test.
 */
#include "tests/framework/scripting/ScriptingFixture.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "framework/resources/CipherKeys.h"
#include "framework/resources/CryptUtil.h"

namespace bv::fw::test {

EngineOptions ScriptingTest::options() {
    EngineOptions o;
    o.platform = "Linux";
    o.isMobilePlatform = false;
    // The temporary directory plays the part of the shipped package directory, so files written to
    // m_Dir are what the resource manager reads.
    o.streamingAssetsPath = m_Dir.str();
    return o;
}

void ScriptingTest::SetUp() {
    EngineTest::SetUp();
    App::Reset();
    AppConst::ResetToDefaults();
    ClearCipherKeys();
    // The same pass phrase that WriteScriptPackage enciphers with, so enciphered entries can be
    // read back.
    SetCipherKeys({kTestPassPhrase, kTestSaltPrefix});
    GameObject::Create("Global");
}

void ScriptingTest::TearDown() {
    // A test may have destroyed the object itself, hence the check. It goes before App::Reset and
    // before the live objects are counted.
    if (GameObject* global = GameObject::Find("Global")) Object::DestroyImmediate(global);
    App::Reset();
    AppConst::ResetToDefaults();
    ClearCipherKeys();
    size_t before = liveBefore();
    EngineTest::TearDown();
    // The VM, its callbacks and the packages it read must all let go of their objects.
    EXPECT_EQ(Object::LiveCount(), before) << "engine objects left alive";
}

void ScriptingTest::WriteScriptPackage(const std::string& fileName, const ScriptFiles& files, bool cipher) {
    std::vector<PackageSource> entries;
    for (const auto& [name, text] : files) {
        std::string bytes = text;
        if (cipher) {
            // Only the text of an entry is enciphered, not its name or the package around it.
            auto enc = CryptUtil::Encrypt({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, kTestPassPhrase);
            bytes.assign(enc.begin(), enc.end());
        }
        entries.push_back({name, "TextAsset", bytes});
    }
    auto bytes = BuildPackage(entries);
    bv::test::WriteFile(m_Dir / fileName, std::string(bytes.begin(), bytes.end()));
    // Writing a package twice replaces the file but keeps one entry in the list, so the manifest
    // names it once.
    if (std::find(m_Packages.begin(), m_Packages.end(), fileName) == m_Packages.end()) m_Packages.push_back(fileName);
}

void ScriptingTest::WriteTestScriptsPackage(const ScriptFiles& extra) {
    ScriptFiles files = extra;
    for (const auto& e : std::filesystem::directory_iterator(BV_SCRIPTING_TEST_SCRIPTS))
        if (e.path().extension() == ".lua")
            files[e.path().filename().string() + ".bytes"] = bv::test::ReadFile(e.path());
    WriteScriptPackage("lua.unity3d", files);
}

void ScriptingTest::WriteManifest() {
    nlohmann::json bundles = nlohmann::json::array();
    // No package lists dependencies; tests must not rely on one package pulling in another.
    for (const auto& n : m_Packages) bundles.push_back({{"name", n}, {"dependencies", nlohmann::json::array()}});
    auto bytes = BuildPackage(
        {{"AssetBundleManifest", "AssetBundleManifest", nlohmann::json{{"bundles", bundles}}.dump()}});
    bv::test::WriteFile(m_Dir / "StreamingAssets", std::string(bytes.begin(), bytes.end()));
}

bool ScriptingTest::StartLua() {
    // Comes first, because packages added after this point are missing from the manifest.
    WriteManifest();
    App::Instance().AddManager<ResourceManager>("ResourceManager");
    bool ready = false;
    App::resourceManager()->Init("StreamingAssets", [&] { ready = true; });
    // On a timeout the Lua manager is not added, so a caller must stop when this returns false.
    if (!engine().runUntil([&] { return ready; }, 30)) return false;
    App::Instance().AddManager<LuaManager>("LuaManager");
    lua().Init();
    return true;
}

std::string ScriptingTest::Run(const std::string& code) {
    std::string error;
    // An error without text becomes "failed", because an empty string means success to the
    // callers.
    if (!lua().lua()->doString(code, "=test", &error)) return error.empty() ? "failed" : error;
    return "";
}

std::string ScriptingTest::Global(const std::string& dottedName) {
    LuaState* state = lua().lua();
    LuaStackGuard guard(state->L());
    state->pushGlobal(dottedName);
    lua_getglobal(state->L(), "tostring");
    // The stack goes from value, tostring to tostring, value, which is the order lua_call expects.
    // The result is copied into the returned string before the guard restores the stack.
    lua_insert(state->L(), -2);
    lua_call(state->L(), 1, 1);
    return lua_tostring(state->L(), -1);
}

}  // namespace bv::fw::test

#pragma once
// The Lua host on the real resource manager: script packages written with the package writer into
// the shipped package directory, listed by a manifest, registered by LuaManager.Init.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/content/PackageWriter.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scripting/LuaManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace bv::fw::test {

inline const std::string kTestPassPhrase = "scripting tests pass phrase 12#$";
inline const std::string kTestSaltPrefix = "scripting tests salt prefix 34%&";

// Entry name -> script text of one script package.
using ScriptFiles = std::map<std::string, std::string>;

class ScriptingTest : public bv::test::EngineTest {
protected:
    EngineOptions options() override;
    void SetUp() override;
    void TearDown() override;

    // Writes a package of "Name.lua.bytes" text assets (enciphered with the test pass phrase when
    // cipher is set) and lists it in the manifest.
    void WriteScriptPackage(const std::string& fileName, const ScriptFiles& files, bool cipher = false);
    // A package of the scripts folder's *.lua files, as the root package "lua.unity3d".
    void WriteTestScriptsPackage(const ScriptFiles& extra = {});
    void WriteManifest();

    // Registers the resource manager (initialised with the manifest) and the Lua host, then runs
    // LuaManager.Init. False when the resource manager never got ready.
    bool StartLua();
    LuaManager& lua() { return *App::luaManager(); }
    // Runs a chunk in the game VM; "" or the error with its traceback.
    std::string Run(const std::string& code);
    // Value of a global after the scripts ran (tostring'ed; "nil" when absent).
    std::string Global(const std::string& dottedName);

    bv::test::TempDir m_Dir{"bv-scripting"};
    std::vector<std::string> m_Packages;
};

}  // namespace bv::fw::test

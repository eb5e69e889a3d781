// The committed annotation file must be what the bindings describe now; a stale one misleads
// every editor that reads it. Rebuild (target lua_api_docs_framework) to refresh it.
#include <gtest/gtest.h>

#include "engine/lua/LuaApiDoc.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "tests/support/TempDir.h"

namespace bv::fw::test {
namespace {

TEST(FrameworkApiDoc, CommittedFileMatchesTheBindings) {
    std::string now = LuaApiAnnotations(FrameworkLuaBindingSets());
    std::string committed = bv::test::ReadFile(bv::test::SourceDir() / "docs" / "lua-api" / "brisvane-framework.lua");
    EXPECT_TRUE(committed == now) << "docs/lua-api/brisvane-framework.lua is stale";
    for (const char* cls : {"---@class App", "---@class AppConst", "---@class LuaManager", "---@class ResourceManager",
                            "---@class GameObject", "---@class Localization", "function Util.CallMethod"})
        EXPECT_NE(now.find(cls), std::string::npos) << cls;
}

}  // namespace
}  // namespace bv::fw::test

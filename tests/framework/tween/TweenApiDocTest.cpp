// The committed annotation file of the tween exports must be what the bindings describe now.
// Rebuild (target lua_api_docs_tween) to refresh it.
#include <gtest/gtest.h>

#include "engine/lua/LuaApiDoc.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "tests/support/TempDir.h"

namespace bv::fw::test {
namespace {

TEST(TweenApiDoc, CommittedFileMatchesTheBindings) {
    AllLuaBindings();
    std::string now = LuaApiAnnotations({&TweenLuaBindings()});
    std::string committed = bv::test::ReadFile(bv::test::SourceDir() / "docs" / "lua-api" / "brisvane-tween.lua");
    EXPECT_TRUE(committed == now) << "docs/lua-api/brisvane-tween.lua is stale";
    for (const char* cls : {"---@class TweenBase", "---@class TweenPlayer", "---@class Tween", "---@class UITweenSequence"})
        EXPECT_NE(now.find(cls), std::string::npos) << cls;
}

}  // namespace
}  // namespace bv::fw::test

// The tween exports as the game's scripts use them, in the game VM.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/lua/LuaStack.h"
#include "framework/tween/TweenPlayer.h"
#include "framework/tween/TweenPosition.h"
#include "framework/tween/UITweenNumberChange.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// A fixture with a running VM and one object that carries both a TweenPosition and a TweenPlayer.
// Each test drives them from Lua, then checks the result from C++ through these pointers.
class TweenScripts : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        // The package has to exist before StartLua and DoFile look for Main.lua. That script
        // creates the global table log, which the callbacks in later chunks append to.
        WriteScriptPackage("lua.unity3d", {{"Main.lua.bytes", "log = {}"}});
        ASSERT_TRUE(StartLua());
        ASSERT_TRUE(lua().DoFile("Main.lua"));
        hero = GameObject::Create("Hero");
        move = hero->AddComponent<TweenPosition>();
        player = hero->AddComponent<TweenPlayer>();
        lua_State* L = lua().lua()->L();
        // The global can be set only once StartLua has made the state. Both tests' chunks reach
        // the object under this name.
        LuaPush(L, hero);
        lua_setglobal(L, "hero");
    }
    GameObject* hero = nullptr;
    TweenPosition* move = nullptr;
    TweenPlayer* player = nullptr;
};

TEST_F(TweenScripts, TweenComponentsAreDrivenAndCallBack) {
    // Run gives an empty string when the chunk ends without an error, so a failed Lua assert shows
    // up here as a mismatch. Ease id 40 and loop type 5 are rejected with errors that pcall
    // catches.
    EXPECT_EQ(Run(R"lua(
        local move = hero:GetComponent("TweenPosition")
        move.from = Vector3.New(0, 0, 0)
        move.to = Vector3.New(3, 0, 0)
        move.duration = 0.5
        move.easeType = 1
        local owner = { name = "panel" }
        move:SetOnComplete(owner, function(self) log[#log + 1] = "done " .. self.name end)
        move:Restart()
        assert(move.isPlaying)
        local ok, err = pcall(function() move.easeType = 40 end)
        assert(not ok and tostring(err):find("unknown ease id 40"), tostring(err))
        ok, err = pcall(function() move:SetLoopType(5) end)
        assert(not ok)
        assert(Ease.OutBack == 27 and LoopType.Yoyo == 1 and TweenType.UIText == 12)
    )lua"), "");
    // Restart only starts the tween; the frames move it and fire the callback. The owner table
    // arrives as self, which is where "panel" in the logged text comes from.
    engine().runFrames(30);
    EXPECT_EQ(Run("assert(log[1] == 'done panel', tostring(log[1]))"), "");
    EXPECT_FLOAT_EQ(hero->transform()->localPosition().x, 3);
}

TEST_F(TweenScripts, ScriptsBuildClipsAndStartThem) {
    Object::DestroyImmediate(move);  // it would hold the object at its own from
    EXPECT_EQ(Run(R"lua(
        local player = hero:GetComponent("TweenPlayer")
        local clip = player:AddClip("rise", 0.5)
        clip:SetTweenType(TweenType.LocalPosition)
        clip:SetTo(Vector3.New(0, 2, 0))
        clip:SetEaseType(Ease.Linear)
        clip:SetOnComplete(nil, function() log[#log + 1] = "risen" end)
        assert(player:GetClipTween("rise") == clip or player:GetClipTween("rise") ~= nil)
        player:StartPlay()
        assert(player:GetClipTween("rise") == nil)
        local free = Tween.New()
        free:SetDuration(1)
        free.isNeedFrom = true
        assert(free.isNeedFrom and not free.isLast)
        local ok = pcall(function() player:SetOnComplete(nil, function() end) end)
        assert(not ok, "a player without a pack cannot take a pack callback")
    )lua"), "");
    // StartPlay has already taken the clip off the player (GetClipTween gave nil), yet the started
    // tween still runs to its end here and calls back.
    engine().runFrames(30);
    EXPECT_EQ(Run("assert(log[1] == 'risen', tostring(log[1]))"), "");
    EXPECT_NEAR(hero->transform()->localPosition().y, 2, 1e-4);
}

}  // namespace
}  // namespace bv::fw::test

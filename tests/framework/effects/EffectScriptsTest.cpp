// The effect exports from the game VM: players with their callbacks and listeners, preloads
// counted per arriving object, and a loaded callback that stops its own player.
#include "tests/framework/effects/EffectsFixture.h"

namespace bv::fw::test {
namespace {

class EffectScriptsTest : public EffectsTest {
protected:
    std::map<std::string, std::string> Packs() override {
        return {{"Spark", "{\"LifeTime\": 1, \"Attributes\": [" + Attr("spark", 0) + "]}"},
                {"Duo", "{\"Attributes\": [" + Attr("spark", 0) + "," + Attr("ring", 0) + "]}"}};
    }
};

TEST_F(EffectScriptsTest, PlayersPreloadsAndCallbacksWorkFromAScript) {
    std::string error;
    ASSERT_TRUE(lua().lua()->doFile("Effects.lua", &error)) << error;
    EXPECT_EQ(Run("player.enabled = true stopper.enabled = true"), "");
    engine().runFrames(40);
    EXPECT_EQ(Run("result = table.concat(events, ' ')"), "");
    EXPECT_EQ(Global("result"), "start loaded:Spark stop:probe");
    EXPECT_EQ(Global("preloaded"), "6") << "three objects of each of two attributes";
    EXPECT_EQ(PoolCounts("ring"), std::make_pair(0, 3));
    EXPECT_EQ(Errors("Effect list is null: Spark"), 1) << "the callback stopped its own player";
    EXPECT_EQ(Run("playing = player.IsPlaying"), "");
    EXPECT_EQ(Global("playing"), "false");
    // The scripts reach the manager and its players through App.
    EXPECT_EQ(Run("n = #App.NEffectManager:GetEffectPlayers(GameObject.Find('Hero'), 'Spark')"), "");
    EXPECT_EQ(Global("n"), "2");
}

}  // namespace
}  // namespace bv::fw::test

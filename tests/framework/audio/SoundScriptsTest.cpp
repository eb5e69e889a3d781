// SoundManager's exports as scripts use them, in the game VM over the real resource manager.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "framework/audio/SoundManager.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

class SoundScriptsTest : public ScriptingTest {
protected:
    // The sound package is added to m_Packages and the script package written before StartLua,
    // which brings up resources and the VM. SoundManager comes after that, and the final step lets
    // it start before the script calls it.
    void SetUp() override {
        ScriptingTest::SetUp();
        AudioOutputOptions o;
        o.backend = AudioBackend::Loopback;
        ASSERT_TRUE(AudioSystem::Get().Open(o));
        // Mono at 48 kHz, so click with 4800 frames lasts 0.1 s and lobby with 9600 lasts 0.2 s.
        auto wav = [](int frames) {
            auto b = bv::test::MakeWavOf(1, 48000, std::vector<float>(size_t(frames), 0.1f));
            return std::string(b.begin(), b.end());
        };
        auto bytes = BuildPackage({{"click.wav", "AudioClip", wav(4800)}, {"lobby.wav", "AudioClip", wav(9600)}});
        bv::test::WriteFile(m_Dir / "resourcesdynamic_artres_sounds.unity3d", std::string(bytes.begin(), bytes.end()));
        m_Packages.push_back("resourcesdynamic_artres_sounds.unity3d");
        ScriptFiles scripts;
        scripts["Sound.lua.bytes"] = bv::test::ReadFile(std::filesystem::path(BV_AUDIO_TEST_SCRIPTS) / "Sound.lua");
        WriteScriptPackage("lua.unity3d", scripts);
        ASSERT_TRUE(StartLua());
        App::Instance().AddManager<SoundManager>("SoundManager");
        GameObject* camera = GameObject::Create("Main Camera");
        camera->setTag("MainCamera");
        camera->AddComponent<Camera>();
        engine().step();
    }
};

TEST_F(SoundScriptsTest, EveryExportWorksFromAScriptAndBadArgumentsAreLuaErrors) {
    std::string error;
    // An error raised by the script comes back in the string instead of as an exception, so the
    // empty text and the soundDone flag are checked together.
    lua().lua()->doFile("Sound.lua", &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Global("soundDone"), "true");
    EXPECT_GT(App::soundManager()->TotalPlaying(), 0) << "effects started from the script are playing";
    // These frames let the clip requests answer and the started effects run out. The loaded table
    // is read only afterwards, and the joined text checks both the outcomes and their order.
    engine().runFrames(10);
    EXPECT_EQ(Run("result = table.concat(loaded, ' ')"), "");
    EXPECT_EQ(Global("result"), "click.wav:true missing.wav:false");
    EXPECT_EQ(App::soundManager()->TotalPlaying(), 0) << "and counted off when they ended";
}

}  // namespace
}  // namespace bv::fw::test

// Audio sources set up in object templates: the clip comes by asset path like any asset field.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/content/AssetResolver.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectTemplate.h"
#include "framework/audio/AudioComponentTypes.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw::test {
namespace {

// Assets by path, as loaded packages would give them.
class MapResolver : public AssetResolver {
public:
    std::map<std::string, std::shared_ptr<Object>> assets;
    // The asset type is ignored and only the exact path counts. A miss returns null and puts its
    // reason in *error, which the second test below finds in the log behind the field name as
    // "clip: not loaded".
    std::shared_ptr<Object> Resolve(const std::string& path, const AssetType&, std::string* error) const override {
        auto it = assets.find(path);
        if (it != assets.end()) return it->second;
        *error = "not loaded";
        return nullptr;
    }
};

class AudioTemplates : public bv::test::EngineTest {
protected:
    // The component types are registered before any template is read, because FromJson is given
    // this registry to look up the names in the JSON. The clip is 22050 mono samples at 22050 Hz,
    // so it lasts one second and is still running after the single frame a test steps.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCoreComponentTypes(m_Registry);
        RegisterAudioComponents(m_Registry);
        m_Clip = AudioClip::FromBytes("rain.wav", bv::test::MakeWavOf(1, 22050, std::vector<float>(22050, 0.1f)));
        m_Resolver.assets["ResourcesDynamic/ArtRes/Sounds/rain.wav"] = m_Clip;
    }
    // Splices the given component JSON in as the only component of a root object called "rain".
    // The template is a local and is released on return, while the instantiated object and its
    // source are used afterwards.
    AudioSource* Instantiate(const std::string& source) {
        auto tpl = ObjectTemplate::FromJson("Rain.prefab",
                                            R"({"type": "ObjectTemplate", "root": {"name": "rain", "components": [)" + source + "]}}",
                                            m_Registry, &m_Resolver);
        return tpl->Instantiate(nullptr)->GetComponent<AudioSource>();
    }
    ComponentRegistry m_Registry;
    MapResolver m_Resolver;
    std::shared_ptr<AudioClip> m_Clip;
};

TEST_F(AudioTemplates, TheClipComesByPathAndPlaysOnAwake) {
    AudioSource* s = Instantiate(
        R"({"type": "AudioSource", "clip": "ResourcesDynamic/ArtRes/Sounds/rain.wav", "loop": true, "playOnAwake": true})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->clip(), m_Clip.get());
    EXPECT_TRUE(s->loop());
    engine().runFrames(1);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTemplates, AClipThatIsNotLoadedIsLoggedAndLeavesTheSourceSilent) {
    AudioSource* s = Instantiate(R"({"type": "AudioSource", "clip": "ResourcesDynamic/ArtRes/Sounds/none.wav", "playOnAwake": true})");
    ASSERT_TRUE(s);
    // An unresolved path costs only the field: the object and its source are still built, with a
    // null clip, so playOnAwake has nothing to start.
    EXPECT_EQ(s->clip(), nullptr);
    EXPECT_TRUE(log().contains(LogType::Error, "Rain.prefab"));
    EXPECT_TRUE(log().contains(LogType::Error, "clip: not loaded"));
    engine().runFrames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTemplates, AClipThatIsNotAPathIsRefused) {
    // A value of the wrong JSON type is treated more strictly than a path that does not resolve:
    // it throws instead of logging and carrying on.
    EXPECT_THROW(Instantiate(R"({"type": "AudioSource", "clip": 3})"), TemplateError);
}

}  // namespace
}  // namespace bv::fw::test

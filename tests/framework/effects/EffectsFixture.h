#pragma once
// The effect manager over the real resource manager, pools and sound manager: effect templates,
// packs and a sound in real packages, the game VM for callbacks, and an owner with a named bone.
// Frames are 0.05 s, so times in the tests are whole frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/PackageWriter.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleComponentTypes.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/UiComponentTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "framework/audio/SoundManager.h"
#include "framework/core/App.h"
#include "framework/effects/EffectComponentTypes.h"
#include "framework/effects/EffectPlayer.h"
#include "framework/effects/EffectRandom.h"
#include "framework/effects/NEffectManager.h"
#include "framework/resources/ObjectPoolManager.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {

inline const std::string kEffects = "ResourcesDynamic/ArtRes/Effects/";
// A one-second burst of sparks living half a second, from a fixed seed.
inline const char* kSparks =
    R"({"type": "ParticleSystem", "duration": 1, "looping": false, "startLifetime": 0.5, "startSpeed": 1,
        "randomSeed": 3, "emission": {"rateOverTime": 40}})";

// A template of one root named `name` (extension dropped) with the given components and
// children JSON.
inline PackageSource EffectTemplate(const std::string& file, const std::string& components = "",
                                    const std::string& children = "") {
    std::string name = file.substr(0, file.find('.'));
    return {file, "ObjectTemplate",
            "{\"type\": \"ObjectTemplate\", \"root\": {\"name\": \"" + name + "\", \"components\": [" + components +
                "], \"children\": [" + children + "]}}"};
}

// Every file of a folder of the sample game with one of the extensions (extension -> asset type),
// as the content tool packs it.
inline std::vector<PackageSource> GameFiles(const std::string& dir, const std::map<std::string, std::string>& types) {
    std::vector<PackageSource> out;
    for (const auto& e : std::filesystem::directory_iterator(bv::test::SourceDir() / "game" / dir)) {
        auto type = types.find(e.path().extension().string());
        if (type != types.end()) out.push_back({e.path().filename().string(), type->second, bv::test::ReadFile(e.path())});
    }
    return out;
}

// An attribute's JSON: pool name = template name.
inline std::string Attr(const std::string& templ, float delay, const std::string& extra = "") {
    return "{\"EffectName\": \"" + templ + "\", \"EffectPath\": \"" + kEffects + templ + ".prefab\", \"DelayTime\": " +
           std::to_string(delay) + (extra.empty() ? "" : ", " + extra) + "}";
}

class EffectsTest : public ScriptingTest {
protected:
    EngineOptions options() override {
        EngineOptions o = ScriptingTest::options();
        o.simulatedFrameSeconds = 0.05;
        return o;
    }

    // Packs by name (JSON of the pack without its "type"); written before SetUp's StartLua.
    virtual std::map<std::string, std::string> Packs() { return {}; }
    virtual std::vector<PackageSource> Templates() {
        return {EffectTemplate("spark.prefab", std::string(kSparks) + R"(, {"type": "ParticleSystemRenderer"})",
                               R"({"name": "glow", "components": [)" + std::string(kSparks) + "]}"),
                EffectTemplate("ring.prefab", kSparks), EffectTemplate("smoke.prefab"),
                EffectTemplate("bolt.prefab", R"({"type": "UVChainLightning", "detail": 1, "displacement": 4, "_lineRender": ""},
                                                 {"type": "LineRenderer"})")};
    }

    void SetUp() override {
        ScriptingTest::SetUp();
        m_TemporariesBefore = RenderTexture::temporaryCount();
        RegisterUiComponents(ComponentRegistry::Default());  // cameras and the rest of the engine's types
        RegisterParticleComponents(ComponentRegistry::Default());
        RegisterEffectComponents(ComponentRegistry::Default());
        EffectRandom::Seed(7);
        AudioOutputOptions o;
        o.backend = AudioBackend::Loopback;
        ASSERT_TRUE(AudioSystem::Get().Open(o));
        WritePackage("resourcesdynamic_artres_effects.unity3d", Templates());
        WritePackage("resourcesdynamic_artres_effectsconfig_effectpacks.unity3d", PackSources());
        WritePackage("resourcesdynamic_artres_sounds.unity3d", Sounds());
        WriteScripts();
        ASSERT_TRUE(StartLua());
        App::Instance().AddManager<ObjectPoolManager>("ObjectPoolManager");
        App::objectPoolManager()->InitObjectPool();
        App::Instance().AddManager<SoundManager>("SoundManager");
        App::Instance().AddManager<NEffectManager>("NEffectManager");
        fx().Init();
        GameObject* camera = GameObject::Create("Main Camera");
        camera->setTag("MainCamera");
        camera->AddComponent<Camera>();
        hero = GameObject::Create("Hero");
        hand = GameObject::Create("Bone_Hand", hero->transform());
        hand->transform()->setLocalPosition({1, 2, 0});
        engine().step();
    }
    virtual std::vector<PackageSource> PackSources() {
        std::vector<PackageSource> packs;
        for (const auto& [name, json] : Packs())
            packs.push_back({name + ".asset", "EffectPack", "{\"type\": \"EffectPack\", " + json.substr(json.find('{') + 1)});
        return packs;
    }
    virtual std::vector<PackageSource> Sounds() {
        auto wav = bv::test::MakeWavOf(1, 48000, std::vector<float>(4800, 0.1f));
        return {{"hit.wav", "AudioClip", std::string(wav.begin(), wav.end())}};
    }
    virtual void WriteScripts() {
        ScriptFiles scripts;
        for (const auto& e : std::filesystem::directory_iterator(BV_EFFECTS_TEST_SCRIPTS))
            if (e.path().extension() == ".lua") scripts[e.path().filename().string() + ".bytes"] = bv::test::ReadFile(e.path());
        WriteScriptPackage("lua.unity3d", scripts);
    }

    void TearDown() override {
        // NOTE: the renderer keeps free temporary textures for the process; the ones a test's
        // bloom added are not left alive by the test.
        m_LiveBefore += size_t(RenderTexture::temporaryCount() - m_TemporariesBefore);
        ScriptingTest::TearDown();
    }

    void WritePackage(const std::string& file, const std::vector<PackageSource>& entries) {
        auto bytes = BuildPackage(entries);
        bv::test::WriteFile(m_Dir / file, std::string(bytes.begin(), bytes.end()));
        m_Packages.push_back(file);
    }

    NEffectManager& fx() { return *App::effectManager(); }
    ObjectPoolManager& pools() { return *App::objectPoolManager(); }
    void Frames(int n) { engine().runFrames(n); }
    // (active, sleeping) instances of a pool.
    std::pair<int, int> PoolCounts(const std::string& name) {
        const auto* list = pools().Instances(name);
        std::pair<int, int> out{0, 0};
        if (!list) return out;
        for (const auto& r : *list) {
            if (!r.gameObject) continue;
            (r.state == PoolInstanceStateType::Active ? out.first : out.second)++;
        }
        return out;
    }
    // Puts n sleeping instances in the pool of a template, so hand-outs answer at once.
    void Warm(const std::string& templ, int n) {
        pools().RegisteObjectSync(templ, kEffects + templ + ".prefab", n, 100, 30);
        ASSERT_TRUE(pools().ReadyInstantiate(templ));
    }
    // The list's effect objects by slot (null for a slot without object).
    std::vector<GameObject*> Objects(EffectPlayer* p) {
        std::vector<GameObject*> out;
        if (!p->m_effectList) return out;
        for (auto& e : p->m_effectList->Effects) out.push_back(e->EffectObject.get());
        return out;
    }
    int Errors(const std::string& text) {
        int n = 0;
        for (auto& e : log().messages(LogType::Error))
            if (e.find(text) != std::string::npos) ++n;
        return n;
    }

    GameObject* hero = nullptr;
    GameObject* hand = nullptr;
    int m_TemporariesBefore = 0;
};

}  // namespace bv::fw::test

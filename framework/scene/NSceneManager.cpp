/*
 * Loads scenes by name, fetching their content package first when the engine does not know them
 * yet, and covers the change with a picture of the last screen. The load entry points record
 * loadingScene and start LoadTask, which reports progress through a callback; for scripts
 * ScriptReporter builds that callback and, on success, calls the matching SceneLoader function in
 * Lua. The cover is separate: CaptureTask fills ScreenTexture, and the show and hide methods
 * switch the overlay canvas found in Awake. A caller that wants the current picture on the cover
 * waits for the capture's callback before showing it.
 */
#include "framework/scene/NSceneManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/content/SceneAsset.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/core/Util.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scripting/LuaManager.h"

namespace bv::fw {

NSceneManager* App::sceneManager() { return Instance().GetManager<NSceneManager>("SceneManager"); }

namespace {

constexpr int kShownOrder = 100000;
constexpr int kHiddenOrder = -10;

// Depth-first search: the object itself, then each child's whole subtree in child order. A
// grandchild under the first child therefore wins over the second child.
RawImage* FirstRawImage(GameObject* root) {
    if (!root) return nullptr;
    if (auto* raw = root->GetComponent<RawImage>()) return raw;
    Transform* t = root->transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* raw = FirstRawImage(t->GetChild(i)->gameObject())) return raw;
    return nullptr;
}

}  // namespace

void NSceneManager::Awake() {
    // The rectangle and the texture take the screen size of this moment. CaptureTask later sizes
    // its read from the texture, so the two always agree.
    ScreenRect = Rect{0, 0, float(Screen::width()), float(Screen::height())};
    ScreenTexture = Texture2D::Create(Screen::width(), Screen::height(), TextureFormat::RGBA32, false);
    // The overlay is optional. Without it both handles stay empty and showing or hiding the cover
    // does nothing. Its whole root is kept across loads, because LoadTask loads in Single mode,
    // which replaces the current scene.
    if (GameObject* overlay = GameObject::Find("SceneCanvas")) {
        SceneCanvas = Handle<GameObject>(overlay);
        canvas = Handle<Canvas>(overlay->GetComponent<Canvas>());
        Engine::current()->scenes().DontDestroyOnLoad(overlay->transform()->root()->gameObject());
        overlay->SetActive(false);
    }
    Manager::Awake();
}

std::string NSceneManager::ActiveScene() const { return Engine::current()->scenes().activeScene().name(); }

NSceneManager::ProgressCallback NSceneManager::ScriptReporter(std::string loaderOf, bool rewriteLevel, LuaCallback callback) {
    // The returned function may be copied, and all copies must share one callback so that a
    // Release through one holds for the others. The manager is held by handle for a similar
    // reason: a report can arrive after it is gone.
    auto cb = std::make_shared<LuaCallback>(std::move(callback));
    Handle<Object> self(this);
    return [cb, self, loaderOf, rewriteLevel](const std::string& name, float progress) {
        if (cb->IsValid()) cb->Call(name, progress);
        // The exact float comparison works because LoadTask passes the literals 1.0f and
        // kFailedProgress at its ends. Other values are intermediate and keep the callback; a
        // failure releases it without running a loader.
        if (progress != 1.0f) {
            if (progress == kFailedProgress) cb->Release();
            return;
        }
        cb->Release();
        auto* manager = static_cast<NSceneManager*>(self.get());
        std::string loader = loaderOf;
        // A name containing "SLevel0" is replaced: "SLevel07" and "Scenes/Levels/SLevel01" both
        // lead to SceneLoader.SLevel00, while "Battle" leads to SceneLoader.Battle. "SLevel10"
        // does not contain the pattern and keeps its own loader.
        if (rewriteLevel && manager) {
            // Every battle level shares one loader.
            if (manager->loadingScene.find("SLevel0") != std::string::npos) manager->loadingScene = "SLevel00";
            loader = manager->loadingScene;
        }
        if (LuaManager* lua = App::luaManager()) lua->CallFunction("SceneLoader." + loader);
    };
}

void NSceneManager::LoadSceneAsyncLua(const std::string& sceneName, LuaCallback callback) {
    Debugger::LogDebug("StartLoadScene:" + sceneName);
    loadingScene = sceneName;
    StartTask(this, LoadTask(sceneName, ScriptReporter(sceneName, true, std::move(callback))));
}

// Here the two names differ in role: resourceName is the scene that is loaded, sceneName only
// picks the loader. Called with "Battle" and "Scenes/Levels/SLevel01", it loads SLevel01 and then
// calls SceneLoader.Battle.
void NSceneManager::LoadSceneAsyncLua(const std::string& sceneName, const std::string& resourceName, LuaCallback callback) {
    Debugger::LogDebug("StartLoadScene:" + sceneName + ", resource=" + resourceName);
    loadingScene = sceneName;
    auto report = ScriptReporter(sceneName, false, std::move(callback));
    StartTask(this, LoadTask(resourceName, [report, resourceName](const std::string& name, float progress) {
        Debugger::LogDebug("LoadingScene:" + resourceName + ", " + std::to_string(progress));
        report(name, progress);
    }));
}

void NSceneManager::LoadSceneAsync(const std::string& sceneName, ProgressCallback callback) {
    loadingScene = sceneName;
    StartTask(this, LoadTask(sceneName, std::move(callback)));
}

// Scenes are content: "Battle" is Scenes/Battle.unity in the package of the Scenes folder, and
// "Scenes/Levels/SLevel01" names one in a sub-folder. Empty when no such package is in the manifest.
std::string NSceneManager::ScenePathOf(const std::string& sceneName) {
    ResourceManager* resources = App::resourceManager();
    if (!resources || sceneName.empty()) return {};
    std::string path = sceneName;
    // Prefix and suffix are added only where absent, so "Battle" and "Scenes/Battle.unity" give
    // the same path.
    if (path.rfind("Scenes/", 0) != 0) path = "Scenes/" + path;
    if (path.size() < 6 || path.compare(path.size() - 6, 6, ".unity") != 0) path += ".unity";
    // The folder keeps its trailing slash. LoadTask derives the package name from the same form,
    // and the two must stay alike or its wait would ask about a different package than the one
    // found here.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const std::string package = Util::GetFileBundleName(folder);
    const auto& all = resources->GetAllAssetBundleList();
    return std::find(all.begin(), all.end(), package) != all.end() ? path : std::string();
}

// The parameters are taken by value because they live on in the coroutine across its waits. Each
// way out of the body reports either 1.0 or kFailedProgress, so a caller can rely on one of them
// as the end.
Task NSceneManager::LoadTask(std::string sceneName, ProgressCallback report) {
    SceneManager& scenes = Engine::current()->scenes();
    // A scene of a package that is not loaded yet: its package comes first (the engine learns the
    // scenes of a package when it loads), then the scene loads by its name.
    if (!scenes.CanLoad(sceneName)) {
        const std::string path = ScenePathOf(sceneName);
        if (!path.empty()) {
            // Shared with the load's callback, which may run after this task has been dropped and
            // must still have somewhere to write.
            auto done = std::make_shared<bool>(false);
            const std::string package = Util::GetFileBundleName(path.substr(0, path.rfind('/') + 1));
            App::resourceManager()->LoadResource(path, AssetType::Of<SceneAsset>(),
                                                 [done](std::shared_ptr<Object>) { *done = true; });
            // A load the manager refused never calls back: stop waiting once it holds no request.
            while (!*done) {
                // Looked up again each round, since the manager may disappear between frames. A
                // cached scene sets the flag inside LoadResource, so the loop is then skipped
                // without losing a frame.
                ResourceManager* resources = App::resourceManager();
                if (!resources || !resources->HasLoadRequest(package)) break;
                co_await NextFrame{};
            }
            // The engine knows the scene by its bare name: "Scenes/Levels/SLevel01.unity" becomes
            // "SLevel01.unity", and dropping the 6 characters of the extension leaves "SLevel01".
            const std::string file = path.substr(path.rfind('/') + 1);
            sceneName = file.substr(0, file.size() - 6);
        }
    }
    // NOTE: a scene the engine cannot load would leave a waiting script without an answer; it is
    // reported as a failed load instead.
    if (!scenes.CanLoad(sceneName)) {
        Debugger::LogError("LoadSceneAsync: no scene named '" + sceneName + "' can be loaded");
        if (report) report(sceneName, kFailedProgress);
        co_return;
    }
    AsyncOperationPtr op = scenes.LoadSceneAsync(sceneName, LoadSceneMode::Single);
    op->allowSceneActivation = false;
    float last = 0.0f;
    for (;;) {
        if (op->isDone()) {
            // Being done says only that the operation has ended; the name of the active scene
            // tells whether the load succeeded.
            if (scenes.activeScene().name() != sceneName) {
                Debugger::LogError("LoadSceneAsync: scene '" + sceneName + "' failed to load");
                if (report) report(sceneName, kFailedProgress);
                co_return;
            }
            Debugger::LogDebug("LoadedScene:" + sceneName);
            if (report) report(sceneName, 1.0f);
            co_return;
        }
        float progress = op->progress();
        // Only changes are reported, starting from 0. Readings of 0, 0.5, 0.5, 0.9 give two
        // reports, and the last one also lets the scene activate, after the callback has run with
        // the old scene still in place.
        if (progress != last) {
            if (report) report(sceneName, progress);
            if (progress > 0.8f) op->allowSceneActivation = true;
        }
        last = progress;
        co_await NextFrame{};
    }
}

void NSceneManager::BuildScreenTexture(LuaCallback callback) { StartTask(this, CaptureTask(std::move(callback))); }

Task NSceneManager::CaptureTask(LuaCallback callback) {
    // Waits until the frame has been drawn, so the pixels read are those of a finished picture.
    co_await EndOfFrame{};
    RenderPipeline* pipeline = RenderPipeline::Active();
    RectInt source{0, 0, ScreenTexture->width(), ScreenTexture->height()};
    // NOTE: read pixels reach the drawn picture only once uploaded; without it every cover after
    // the first showed the first capture.
    if (!pipeline || !pipeline->ReadPixels(*ScreenTexture, source, 0, 0))
        Log::Warning("BuildScreenTexture: nothing drawn to capture; the picture keeps its last pixels");
    else
        ScreenTexture->Apply();
    // Called even when nothing could be captured, so a script that continues from here is not left
    // waiting.
    callback.Call();
    callback.Release();
}

void NSceneManager::ShowSceneTexture() {
    GameObject* overlay = SceneCanvas.get();
    if (!overlay) return;
    if (Canvas* c = canvas.get()) c->setSortingOrder(kShownOrder);
    if (RawImage* raw = FirstRawImage(overlay)) {
        // Opaque white leaves the picture untinted. Colour and texture are set before the overlay
        // is activated, so it does not appear with its earlier content.
        raw->setColor(Color{1, 1, 1, 1});
        raw->setTexture(ScreenTexture);
    }
    overlay->SetActive(true);
}

void NSceneManager::HideSceneTexture() {
    // The two handles are tested separately, because the overlay can exist without a Canvas
    // component.
    if (Canvas* c = canvas.get()) c->setSortingOrder(kHiddenOrder);
    if (GameObject* overlay = SceneCanvas.get()) overlay->SetActive(false);
}

}  // namespace bv::fw

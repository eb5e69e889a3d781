#pragma once
// Switches the engine's scenes for the scripts: progress to a script function while a scene
// loads, then the script-side loader "SceneLoader.<name>" once it is in. Also captures the screen
// into a picture that an overlay ("SceneCanvas") shows over everything to cover a change.
// Registered as "SceneManager".
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/task/Task.h"
#include "framework/core/Manager.h"
#include "framework/scripting/LuaCallback.h"

namespace bv {
class Canvas;
class Texture2D;
}  // namespace bv

namespace bv::fw {

class NSceneManager : public Manager {
public:
    // A load that fails (unknown scene, scene that does not build) is reported with this progress.
    static constexpr float kFailedProgress = -1.0f;
    using ProgressCallback = std::function<void(const std::string& name, float progress)>;

    std::string_view typeName() const override { return "NSceneManager"; }
    void Awake() override;

    std::string ActiveScene() const;
    void LoadSceneAsyncLua(const std::string& sceneName, LuaCallback callback);
    void LoadSceneAsyncLua(const std::string& sceneName, const std::string& resourceName, LuaCallback callback);
    void LoadSceneAsync(const std::string& sceneName, ProgressCallback callback);
    void BuildScreenTexture(LuaCallback callback);
    void ShowSceneTexture();
    void ShowBlurSceneTexture() {}
    void HideSceneTexture();

    Rect ScreenRect;
    std::shared_ptr<Texture2D> ScreenTexture;
    Handle<GameObject> SceneCanvas;
    Handle<Canvas> canvas;
    std::string loadingScene;

    // The content path of a scene kept in a package ("Scenes/Battle.unity"), empty when none is.
    static std::string ScenePathOf(const std::string& sceneName);

private:
    Task LoadTask(std::string sceneName, ProgressCallback report);
    Task CaptureTask(LuaCallback callback);
    ProgressCallback ScriptReporter(std::string loaderOf, bool rewriteLevel, LuaCallback callback);
};

}  // namespace bv::fw

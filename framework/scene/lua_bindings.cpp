// Exports of the scene subsystem: NSceneManager (App.SceneManager).
#include <optional>

#include "engine/lua/LuaClass.h"
#include "engine/render/Texture2D.h"
#include "framework/scene/NSceneManager.h"
#include "framework/scripting/FrameworkLuaBindings.h"

namespace bv::fw {

// The set is a function-local static, so the lambda runs once, on the first call, and later calls
// return a reference to that same object.
const LuaBindingSet& SceneLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        CoreLuaBindings();
        // Called for its effect alone, as the returned set is dropped. Both calls must stay above
        // addClass, where base<Manager>() is declared.
        ResourcesLuaBindings();
        LuaBindingSet s;
        s.addClass<NSceneManager>("NSceneManager")
            .base<Manager>()
            .doc("Scene changes with progress, the SceneLoader.<name> hook, and the screen picture that covers a change.")
            .method<&NSceneManager::ActiveScene>("ActiveScene")
            .method<[](NSceneManager& m, const std::string& scene, std::optional<LuaRef> self, std::optional<LuaRef> func) {
                // The ScriptCallback argument is evaluated before the load is requested, so a self
                // that is not a table, or a func that is not a function, throws LuaScriptError and
                // no load begins. Nil for either becomes an empty LuaRef, which lets a script
                // change scenes without listening to the progress.
                m.LoadSceneAsyncLua(scene, ScriptCallback(self, func));
            }>("LoadSceneAsyncLua", {"sceneName", "self", "callback"})
            .method<[](NSceneManager& m, const std::string& scene, const std::string& resource, std::optional<LuaRef> self,
                       std::optional<LuaRef> func) { m.LoadSceneAsyncLua(scene, resource, ScriptCallback(self, func)); }>(
                "LoadSceneAsyncLua", {"sceneName", "resourceName", "self", "callback"})
            .memberDoc("callback(self, name, progress) on each change of progress; -1 when the scene cannot be loaded.")
            .method<[](NSceneManager& m, std::optional<LuaRef> self, std::optional<LuaRef> func) {
                // The pair is checked in the same way here, before the capture is requested.
                m.BuildScreenTexture(ScriptCallback(self, func));
            }>("BuildScreenTexture", {"self", "callback"})
            .method<&NSceneManager::ShowSceneTexture>("ShowSceneTexture")
            .method<&NSceneManager::ShowBlurSceneTexture>("ShowBlurSceneTexture")
            .method<&NSceneManager::HideSceneTexture>("HideSceneTexture")
            .property<[](const NSceneManager& m) { return m.ScreenRect; }>("ScreenRect")
            .property<[](const NSceneManager& m) { return m.ScreenTexture.get(); }>("ScreenTexture")
            .property<[](const NSceneManager& m) { return m.loadingScene; }>("loadingScene");
        return s;
    }();
    return set;
}

}  // namespace bv::fw

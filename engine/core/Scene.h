#pragma once
// Scenes own their root objects. The scene manager keeps the loaded scenes, the active one, and
// the hidden scene of objects kept across scene loads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/ChildList.h"

namespace bv {

class GameObject;
class Engine;

class Scene {
public:
    explicit Scene(std::string name, int handle) : m_Name(std::move(name)), m_Handle(handle) {}
    ~Scene();
    const std::string& name() const { return m_Name; }
    int handle() const { return m_Handle; }
    int buildIndex = -1;
    bool isLoaded() const { return m_Loaded; }
    size_t rootCount() const { return m_Roots.size(); }
    std::vector<GameObject*> GetRootGameObjects() const;
    // First object with that name anywhere in the scene (inactive included), pre-order.
    GameObject* FindByName(std::string_view name) const;

private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    void destroyAll();

    std::string m_Name;
    int m_Handle;
    bool m_Loaded = true;
    ChildList m_Roots;
};

enum class LoadSceneMode { Single, Additive };

// Fills a freshly created scene (the content layer registers one per scene asset).
using SceneBuilder = std::function<bool(Scene& scene)>;

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    Scene& activeScene() { return *m_Active; }
    bool SetActiveScene(Scene& scene);
    Scene* GetSceneByName(std::string_view name) const;
    size_t sceneCount() const { return m_Scenes.size(); }
    Scene* GetSceneAt(size_t index) const { return index < m_Scenes.size() ? m_Scenes[index].get() : nullptr; }
    Scene& dontDestroyOnLoadScene() { return *m_Persistent; }

    Scene& CreateScene(std::string name);
    // Marks a root object as kept across scene loads (a child's root is moved instead).
    void DontDestroyOnLoad(GameObject* obj);
    void MoveGameObjectToScene(GameObject* obj, Scene& scene);

    void RegisterBuilder(std::string sceneName, SceneBuilder builder);
    void UnregisterBuilder(const std::string& sceneName);
    bool CanLoad(const std::string& sceneName) const;
    // Loads a registered scene now. Single mode unloads every other scene first.
    Scene* LoadScene(const std::string& sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads over following frames; holds at progress 0.9 while allowSceneActivation is false.
    // An unknown scene completes with no scene and an error in the log.
    AsyncOperationPtr LoadSceneAsync(const std::string& sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    bool UnloadScene(Scene& scene);

    // Called after a scene was loaded (name, mode).
    int addSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> fn);
    void removeSceneLoadedListener(int id);

    void destroyAllScenes();
    // Advances asynchronous loads; the engine calls it at the start of every frame.
    void update();

private:
    class LoadOperation;
    Scene* loadNow(const std::string& sceneName, LoadSceneMode mode);
    std::vector<std::shared_ptr<LoadOperation>> m_Pending;
    Engine& m_Engine;
    std::vector<std::unique_ptr<Scene>> m_Scenes;
    std::unique_ptr<Scene> m_Persistent;
    Scene* m_Active = nullptr;
    std::map<std::string, SceneBuilder, std::less<>> m_Builders;
    std::vector<std::pair<int, std::function<void(Scene&, LoadSceneMode)>>> m_Loaded;
    int m_NextHandle = 1;
    int m_NextListener = 1;
};

}  // namespace bv

/*
 * Keeps root objects grouped by scene and takes scenes through loading, activation and teardown.
 * Immediate and asynchronous loads meet in loadNow, which lists a new scene, makes it active, runs
 * the builder registered under its name and then calls the listeners. Asynchronous requests queue
 * in m_Pending until update() reaches them, and a builder must be registered before its scene is
 * requested. The persistent scene stays outside m_Scenes, so a Single load leaves its objects
 * alone.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace bv {

Scene::~Scene() { destroyAll(); }

// Returns a copy of the list, so the caller can add or remove roots while walking it. The pointers
// carry no ownership.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_Roots.size());
    for (size_t i = 0; i < m_Roots.size(); ++i) out.push_back(m_Roots.at(i));
    return out;
}

namespace {

// Pre-order with an explicit stack, inactive objects included.
GameObject* FindInTree(GameObject* root, std::string_view name) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* obj = stack.back();
        stack.pop_back();
        if (obj->name() == name) return obj;
        // Children are pushed last to first so that the first one is popped next, which keeps
        // sibling order. The countdown tests before decrementing, so an unsigned index works with
        // zero children too.
        for (size_t i = obj->childCount(); i-- > 0;) stack.push_back(obj->child(i));
    }
    return nullptr;
}

}  // namespace

GameObject* Scene::FindByName(std::string_view name) const {
    for (size_t i = 0; i < m_Roots.size(); ++i)
        if (GameObject* found = FindInTree(m_Roots.at(i), name)) return found;
    return nullptr;
}

void Scene::destroyAll() {
    // Looks up the last root afresh on each pass instead of iterating, since destroying an object
    // can change the list.
    while (!m_Roots.empty()) {
        GameObject* last = m_Roots.back();
        Object::DestroyImmediate(last);
        // A root already being destroyed (re-entrant teardown) still has to leave the list.
        if (!m_Roots.empty() && m_Roots.back() == last) m_Roots.remove(last);
    }
    m_Loaded = false;
}

class SceneManager::LoadOperation : public AsyncOperation {
public:
    LoadOperation(std::string name, LoadSceneMode mode) : sceneName(std::move(name)), mode(mode) {}
    std::string sceneName;
    LoadSceneMode mode;
    int frames = 0;
    void advance(float p) { setProgress(p); }
    void finish() { complete(); }
};

// activeScene() dereferences m_Active, so a scene has to exist from the start. The default scene
// takes handle 1 and the persistent one handle 2.
SceneManager::SceneManager(Engine& engine) : m_Engine(engine) {
    m_Scenes.push_back(std::make_unique<Scene>("Default", m_NextHandle++));
    m_Active = m_Scenes.back().get();
    m_Persistent = std::make_unique<Scene>("DontDestroyOnLoad", m_NextHandle++);
}

SceneManager::~SceneManager() { destroyAllScenes(); }

void SceneManager::destroyAllScenes() {
    m_Pending.clear();
    while (!m_Scenes.empty()) {
        m_Scenes.back()->destroyAll();
        m_Scenes.pop_back();
    }
    // From here activeScene() must not be called until another scene has been made active.
    m_Active = nullptr;
    if (m_Persistent) m_Persistent->destroyAll();
}

// Accepts only scenes in m_Scenes; the persistent scene is refused and the active one stays as it
// was.
bool SceneManager::SetActiveScene(Scene& scene) {
    for (auto& s : m_Scenes)
        if (s.get() == &scene) {
            m_Active = &scene;
            return true;
        }
    return false;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& s : m_Scenes)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene& SceneManager::CreateScene(std::string name) {
    m_Scenes.push_back(std::make_unique<Scene>(std::move(name), m_NextHandle++));
    return *m_Scenes.back();
}

void SceneManager::DontDestroyOnLoad(GameObject* obj) {
    if (IsNull(obj)) return;
    GameObject* root = obj->transform()->root()->gameObject();
    MoveGameObjectToScene(root, *m_Persistent);
}

void SceneManager::MoveGameObjectToScene(GameObject* obj, Scene& scene) {
    // Only roots can move, because a scene owns its roots directly. A child, or an object already
    // in the target scene, is left alone without an error.
    if (IsNull(obj) || obj->parent() != nullptr || obj->scene() == &scene) return;
    // Until push_back hands it to the target scene, this pointer is the object's sole owner;
    // returning early after a successful detach would delete it.
    std::unique_ptr<GameObject> owned = obj->detachFromParent();
    if (!owned) return;
    obj->setSceneRecursive(&scene);
    scene.m_Roots.push_back(std::move(owned));
}

void SceneManager::RegisterBuilder(std::string sceneName, SceneBuilder builder) {
    // Registering a name again replaces its earlier builder.
    m_Builders[std::move(sceneName)] = std::move(builder);
}

void SceneManager::UnregisterBuilder(const std::string& sceneName) { m_Builders.erase(sceneName); }

bool SceneManager::CanLoad(const std::string& sceneName) const { return m_Builders.count(sceneName) != 0; }

Scene* SceneManager::LoadScene(const std::string& sceneName, LoadSceneMode mode) { return loadNow(sceneName, mode); }

Scene* SceneManager::loadNow(const std::string& sceneName, LoadSceneMode mode) {
    auto it = m_Builders.find(sceneName);
    if (it == m_Builders.end()) {
        Log::Error("Scene '" + sceneName +
                   "' couldn't be loaded because it is not registered and no loaded content package holds it.");
        return nullptr;
    }
    SceneBuilder builder = it->second;  // the builder may re-register itself
    auto fresh = std::make_unique<Scene>(sceneName, m_NextHandle++);
    Scene* scene = fresh.get();
    // Remembered so that an Additive load can give the active role back after building. Single
    // mode clears it, since that scene is about to be freed.
    Scene* previous = m_Active;
    if (mode == LoadSceneMode::Single) {
        // The new scene is active before the old ones go, so teardown hooks that create
        // objects have a scene to put them in.
        std::vector<std::unique_ptr<Scene>> old = std::move(m_Scenes);
        m_Scenes.clear();
        m_Scenes.push_back(std::move(fresh));
        m_Active = scene;
        previous = nullptr;
        while (!old.empty()) {
            old.back()->destroyAll();
            old.pop_back();
        }
    } else {
        m_Scenes.push_back(std::move(fresh));
    }
    m_Active = scene;  // objects the builder creates land in the new scene
    // A false result is only logged: the scene stays loaded, listeners still run and the pointer
    // is returned. A null from LoadScene therefore means an unknown name, not a failed build.
    bool ok = builder(*scene);
    if (!ok) Log::Error("Scene '" + sceneName + "' failed to build.");
    if (mode == LoadSceneMode::Additive && previous) m_Active = previous;
    if (mode == LoadSceneMode::Single) m_Engine.time().sceneLoadTime = m_Engine.time().time;
    // Iterates over a copy, so a listener may add or remove listeners. One removed during the loop
    // still gets this call, and one added waits for the next load.
    auto listeners = m_Loaded;
    for (auto& [id, fn] : listeners) fn(*scene, mode);
    return scene;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& sceneName, LoadSceneMode mode) {
    auto op = std::make_shared<LoadOperation>(sceneName, mode);
    if (!CanLoad(sceneName)) {
        loadNow(sceneName, mode);  // logs the error
        op->finish();
        return op;
    }
    m_Pending.push_back(op);
    return op;
}

void SceneManager::update() {
    if (m_Pending.empty()) return;
    // One load at a time, in request order; each takes at least two frames.
    auto op = m_Pending.front();
    ++op->frames;
    // The first update reports 0.5 and stops; the second reports 0.9 and, if activation is
    // allowed, loads the scene in that same call.
    if (op->frames == 1) {
        op->advance(0.5f);
        return;
    }
    op->advance(0.9f);
    // A held operation stays at the front of the queue, so every later request waits behind it.
    if (!op->allowSceneActivation) return;
    // Leaves the queue before loading, because builders and listeners can queue further loads or
    // clear the list. The local shared pointer keeps the operation alive until finish().
    m_Pending.erase(m_Pending.begin());
    loadNow(op->sceneName, op->mode);
    op->finish();
}

bool SceneManager::UnloadScene(Scene& scene) {
    for (auto it = m_Scenes.begin(); it != m_Scenes.end(); ++it) {
        if (it->get() != &scene) continue;
        // At least one ordinary scene must remain to serve as the active one; the persistent scene
        // is not counted.
        if (m_Scenes.size() == 1) {
            Log::Error("Unloading the last loaded scene is not supported.");
            return false;
        }
        // Takes ownership before the erase, so the scene outlives its list entry. The active role
        // passes to the first remaining scene before teardown, so hooks that run during it see an
        // active scene that is staying.
        std::unique_ptr<Scene> owned = std::move(*it);
        m_Scenes.erase(it);
        if (m_Active == owned.get()) m_Active = m_Scenes.front().get();
        owned->destroyAll();
        return true;
    }
    return false;
}

int SceneManager::addSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> fn) {
    m_Loaded.emplace_back(m_NextListener, std::move(fn));
    return m_NextListener++;
}

void SceneManager::removeSceneLoadedListener(int id) {
    // An unknown id matches nothing and leaves the list unchanged.
    std::erase_if(m_Loaded, [&](auto& p) { return p.first == id; });
}

}  // namespace bv

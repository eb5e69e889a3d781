#pragma once
// The process-wide registry from manager name to manager. Managers are components on the
// persistent scene object "Global"; entries are weak, so a destroyed manager reads as null.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace bv::fw {

class Manager;
class LuaManager;
class ObjectPoolManager;
class ResourceManager;
class UIManager;
class NSceneManager;
class ThreadManager;
class NetworkManager;
class UpdateManager;
class AtlasManager;
class SoundManager;
class NEffectManager;
class AnalyticsManager;
class HelpshiftManager;
class JPushManager;
class AuthManager;
class SocialManager;

// Raised where the original raises an invalid-cast error: an entry of another type.
class InvalidCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class App {
public:
    static App& Instance();
    // Forgets the registry and the cached "Global" object (a new engine, a new test).
    static void Reset();

    static inline const std::string m_MainName = "Global";
    static inline std::string reportPath;

    GameObject* GameGlobal();

    void AddManager(const std::string& typeName, Object* obj);

    // Returns the existing entry as T, or adds a new T to "Global", registers it and returns null.
    template <class T>
    T* AddManager(const std::string& typeName) {
        if (Object* existing = find(typeName)) return cast<T>(existing, typeName);
        GameObject* global = GameGlobal();
        if (!global) throw std::logic_error("App.AddManager: no scene object named \"" + m_MainName + "\"");
        // NOTE: the creation hook runs inside AddComponent, before the entry exists.
        T* component = global->AddComponent<T>();
        m_Managers.push_back({typeName, Handle<Object>(component)});
        return nullptr;
    }

    template <class T>
    T* GetManager(const std::string& typeName) const {
        Object* o = find(typeName);
        return o ? cast<T>(o, typeName) : nullptr;
    }

    void RemoveManager(const std::string& typeName);
    bool IsAllManagerReady() const;
    std::vector<std::string> ManagerNames() const;

    // One property per manager; each subsystem defines its own accessor.
    static LuaManager* luaManager();
    static ObjectPoolManager* objectPoolManager();
    static ResourceManager* resourceManager();
    static UIManager* uiManager();
    static NSceneManager* sceneManager();
    static ThreadManager* threadManager();
    static NetworkManager* networkManager();
    static UpdateManager* updateManager();
    static AtlasManager* atlasManager();
    static SoundManager* soundManager();
    static NEffectManager* effectManager();
    static AnalyticsManager* analyticsManager();
    static HelpshiftManager* helpshiftManager();
    static JPushManager* jPushManager();
    static AuthManager* authManager();
    static SocialManager* socialManager();

private:
    App();
    Object* find(const std::string& typeName) const;
    template <class T>
    static T* cast(Object* o, const std::string& typeName) {
        if (auto* t = dynamic_cast<T*>(o)) return t;
        throw InvalidCastError("Specified cast is not valid: manager \"" + typeName + "\" is a " +
                               std::string(o->typeName()));
    }

    struct Entry {
        std::string name;
        Handle<Object> object;
    };
    std::vector<Entry> m_Managers;
    Handle<GameObject> m_GameGlobal;
};

}  // namespace bv::fw

/*
 * Keeps the named managers behind one App object, created on first use and dropped by Reset.
 * Lookups pass over entries whose object is gone, and registering such a name again replaces the
 * stale entry.
 */
#include "framework/core/App.h"

#include <algorithm>
#include <filesystem>

#include "framework/core/Manager.h"

namespace bv::fw {
namespace {

App* g_Instance = nullptr;

}  // namespace

App::App() {
    std::error_code ec;
    reportPath = std::filesystem::current_path(ec).string() + "\\Temp\\AIReports";
    GameGlobal();
}

App& App::Instance() {
    if (!g_Instance) g_Instance = new App();
    return *g_Instance;
}

void App::Reset() {
    // Only the registry goes; its handles do not own the managers, which stay in the scene.
    delete g_Instance;
    g_Instance = nullptr;
}

GameObject* App::GameGlobal() {
    // The search repeats while the handle reads null, so a "Global" object created later is still
    // found.
    if (!m_GameGlobal) m_GameGlobal = Handle<GameObject>(GameObject::Find(m_MainName));
    return m_GameGlobal.get();
}

Object* App::find(const std::string& typeName) const {
    for (const Entry& e : m_Managers)
        if (e.name == typeName)
            if (Object* o = e.object.get()) return o;
    return nullptr;
}

void App::AddManager(const std::string& typeName, Object* obj) {
    if (obj == nullptr) return;
    // The first live registration wins; a second under the same name is ignored.
    for (const Entry& e : m_Managers)
        if (e.name == typeName && e.object) return;
    std::erase_if(m_Managers, [&](const Entry& e) { return e.name == typeName; });
    m_Managers.push_back({typeName, Handle<Object>(obj)});
}

void App::RemoveManager(const std::string& typeName) {
    auto it = std::find_if(m_Managers.begin(), m_Managers.end(), [&](const Entry& e) { return e.name == typeName; });
    if (it == m_Managers.end()) return;
    Object* obj = it->object.get();
    // The entry goes before the component is destroyed, so code run by its destruction no longer
    // finds it by name.
    m_Managers.erase(it);
    if (auto* component = dynamic_cast<Component*>(obj)) Object::DestroyImmediate(component);
}

bool App::IsAllManagerReady() const {
    for (const Entry& e : m_Managers) {
        Object* o = e.object.get();
        // A destroyed manager no longer counts as registered.
        if (!o) continue;
        auto* m = dynamic_cast<Manager*>(o);
        if (!m) throw InvalidCastError("Specified cast is not valid: \"" + e.name + "\" is not a Manager");
        if (!m->Ready()) return false;
    }
    // An empty registry counts as ready.
    return true;
}

std::vector<std::string> App::ManagerNames() const {
    std::vector<std::string> names;
    for (const Entry& e : m_Managers)
        if (e.object) names.push_back(e.name);
    return names;
}

}  // namespace bv::fw

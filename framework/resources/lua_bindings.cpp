// Exports of the resources subsystem: the asset types scripts receive, ResourceManager's script
// operations and AtlasManager. Operations that report later keep the script table and function
// as a LuaCallback, released once it has been called.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Material.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Shader.h"
#include "engine/content/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaByteArray.h"
#include "engine/lua/LuaClass.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "framework/resources/AtlasManager.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

namespace {

// Completes when the task it runs has ended, for any reason (also when its owner went first), so
// a script waiting on it with FrameTask.WaitFor never waits for good on a gone task.
class TaskEndOperation : public AsyncOperation {
public:
    // The isDone test makes a second call harmless, so the operation completes at most once
    // however often its end is signalled.
    void finish() {
        if (!isDone()) complete();
    }
};

// Wraps a task so that its end shows on op. The signal sits in the destructor of a local in the
// coroutine frame, so it fires when inner returns, when inner throws, and when the frame is
// destroyed while suspended at the co_await. A plain finish() after the co_await would cover only
// the first case.
Task runToEnd(Task inner, std::shared_ptr<TaskEndOperation> op) {
    struct FinishOnEnd {
        std::shared_ptr<TaskEndOperation> op;
        ~FinishOnEnd() { op->finish(); }
    } guard{std::move(op)};
    co_await std::move(inner);
}

// rm:GetNeedLoadAbs(match, needLoadAbs): the matching names appended to the given table, which is
// also returned (a new one when none is given).
int getNeedLoadAbs(lua_State* L) {
    // The class check has to come before the static_cast below, which trusts the userdata's
    // layout. Argument errors leave through luaL_error, which may jump past C++ destructors, so
    // self and both arguments are checked before the names vector exists.
    if (!LuaIsClass(L, 1, TagOf<ResourceManager>()))
        return luaL_error(L, "ResourceManager.GetNeedLoadAbs: bad self (expected ResourceManager, got %s; call methods with ':')",
                          luaL_typename(L, 1));
    // The userdata holds a reference, not the manager itself, and can outlive it. A null from
    // Resolve passes through dynamic_cast as null and becomes a script error instead of a call on
    // a dead object.
    auto* rm = dynamic_cast<ResourceManager*>(Object::Resolve(static_cast<LuaUserdata*>(lua_touserdata(L, 1))->ref));
    if (!rm) return luaL_error(L, "ResourceManager has been destroyed");
    const char* match = luaL_checkstring(L, 2);
    if (lua_isnoneornil(L, 3)) {
        // Both branches leave exactly three values, with the result table at index 3 and on top.
        // That fixed index is what the loop writes to, and it lets the final return of one value
        // hand back the table.
        lua_settop(L, 2);
        lua_newtable(L);
    } else {
        luaL_checktype(L, 3, LUA_TTABLE);
        lua_settop(L, 3);
    }
    std::vector<std::string> names;
    rm->GetNeedLoadAbs(match, names);
    // Appending starts after the present length: a table that holds 2 names and gets 3 matches is
    // filled at 3, 4 and 5. Names already in the table are not compared, so passing the same table
    // twice can list a package twice.
    int n = static_cast<int>(lua_objlen(L, 3));
    for (const auto& name : names) {
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, 3, ++n);
    }
    return 1;
}

// Shared body of the asynchronous script loads; T picks the asset type requested. An asset that is
// missing or of another type arrives as a null pointer, because LoadResource<T> casts dynamically,
// and the script function is still called with it.
template <class T>
void loadLua(ResourceManager& rm, const std::string& assetPath, std::optional<LuaRef> self, std::optional<LuaRef> func) {
    // Built before the load starts, because a cached path runs the lambda before LoadResource
    // returns.
    LuaCallback cb = ScriptCallback(self, func);
    rm.LoadResource<T>(assetPath, [cb](std::shared_ptr<T> asset) mutable {
        // Called only with both the table and the function, as the scripts were written for.
        if (cb.super.isValid() && cb.IsValid()) cb.Call(asset.get());
        // Released outside the condition, so the script references are also dropped when the table
        // or the function was not given and nothing was called.
        cb.Release();
    });
}

// Blocking counterpart of loadLua. The result is null when the asset is missing or is not a T.
template <class T>
T* loadSync(ResourceManager& rm, const std::string& assetPath) {
    // The manager's cache keeps the asset alive; scripts hold a weak handle.
    return rm.LoadResourceSync<T>(assetPath).get();
}

void addAssets(LuaBindingSet& set) {
    // Each read of "bytes" builds a new LuaByteArray from the text, so a script that indexes it in
    // a loop should read the property once and keep the result.
    set.addClass<TextAsset>("TextAsset")
        .base<Object>()
        .property<&TextAsset::text>("text")
        .property<[](const TextAsset& t) { return LuaByteArray(t.text()); }>("bytes");
    set.addClass<ObjectTemplate>("ObjectTemplate")
        .base<Object>()
        .doc("A loaded object template (prefab); Instantiate makes a scene object of it.")
        .method<[](const ObjectTemplate& t, Transform* parent) { return t.Instantiate(parent); }>("Instantiate", {"parent"});
    set.addClass<Shader>("Shader").base<Object>();
    set.addClass<Sprite>("Sprite")
        .base<Object>()
        .property<&Sprite::rect>("rect")
        .property<[](const Sprite& s) { return s.texture().get(); }>("texture");
}

void addResourceManager(LuaBindingSet& set) {
    set.addClass<ResourceManager>("ResourceManager")
        .base<Manager>()
        .method<[](ResourceManager& rm, const std::string& manifest, std::optional<LuaRef> initOK) {
            // No table is given, so initOK is called as a plain function without a self argument.
            // It is released straight after its single call.
            LuaCallback cb = ScriptCallback(std::nullopt, initOK);
            rm.Init(manifest, [cb]() mutable {
                cb.Call();
                cb.Release();
            });
        }>("Init", {"manifestName", "initOK"})
        .method<[](const ResourceManager& rm) { return rm.GetAllAssetBundleList(); }>("GetAllAssetBundleList")
        .method<[](const ResourceManager& rm, const std::string& ab) { return rm.GetBundleHash(ab).ToString(); }>(
            "GetBundleHash", {"abName"})
        .method<&loadLua<ObjectTemplate>>("LoadPrefabLua", {"assetPath", "self", "func"})
        .method<&loadLua<Material>>("LoadMaterialLua", {"assetPath", "self", "func"})
        .method<&loadSync<ObjectTemplate>>("LoadPrefabSyncLua", {"assetPath"})
        .method<&loadSync<Material>>("LoadMaterialSyncLua", {"assetPath"})
        .method<&loadSync<Texture2D>>("LoadTextureSyncLua", {"assetPath"})
        .method<&loadSync<Shader>>("LoadShaderSyncLua", {"assetPath"})
        .method<[](ResourceManager& rm, const std::string& path) -> std::optional<LuaByteArray> {
            // A missing asset and an empty one stay distinct: the first returns no value, the
            // second an array of length 0. Building the string from the iterator range keeps zero
            // bytes, which a C string conversion would cut at.
            auto bytes = rm.LoadBytesSyncLua(path);
            if (!bytes) return std::nullopt;
            return LuaByteArray(std::string(bytes->begin(), bytes->end()));
        }>("LoadBytesSyncLua", {"assetPath"})
        .method<&ResourceManager::LoadStringSyncLua>("LoadStringSyncLua", {"assetPath"})
        .raw("GetNeedLoadAbs", &getNeedLoadAbs, true, {"string", "string[]?"}, "string[]", {"abNameMatch", "needLoadAbs"})
        .memberDoc("The names matching the pattern, appended to needLoadAbs (returned; a new table when nil).")
        .method<[](ResourceManager& rm, const std::string& match, std::optional<LuaRef> call) {
            // This callback is not released after a call, unlike the single-shot ones here,
            // because it runs once per matching package. With three matches the script gets (1, 3,
            // name), (2, 3, name) and (3, 3, name).
            LuaCallback cb = ScriptCallback(std::nullopt, call);
            rm.LoadAssetBundlePrev(match, [cb](int index, int count, const std::string& name) mutable {
                // Three values: the callback's two-argument Call cannot carry them.
                lua_State* L = cb.call.state();
                // Tested before anything is pushed, so leaving early keeps the Lua stack balanced.
                if (!L || !cb.IsValid()) return;
                // The function goes first and its three arguments after it, the order a Lua call
                // expects; the 3 and 0 given to LuaPCall must match the pushes and the absence of
                // results.
                cb.call.push(L);
                lua_pushinteger(L, index);
                lua_pushinteger(L, count);
                lua_pushlstring(L, name.data(), name.size());
                std::string error;
                // A script error is logged here and does not travel into the loader that made the
                // call.
                if (!LuaPCall(cb.call.life(), L, 3, 0, &error)) Debugger::LogError("LoadAssetBundlePrev: " + error);
            });
        }>("LoadAssetBundlePrev", {"abNameMatch", "call"})
        .method<[](ResourceManager& rm, const std::string& name, std::optional<bool> thorough) {
            // An omitted isThorough counts as false, the same default as in the C++ signature.
            rm.UnloadAsset(name, thorough.value_or(false));
        }>("UnloadAsset", {"assetName", "isThorough"})
        .method<[](ResourceManager& rm, const std::string& name, std::optional<bool> thorough) {
            rm.UnloadAssetBundle(name, thorough.value_or(false));
        }>("UnloadAssetBundle", {"assetName", "isThorough"})
        .method<&ResourceManager::UnloadCleanAssetBundle>("UnloadCleanAssetBundle")
        .property<&ResourceManager::IsBackgroundDownloadFinish, &ResourceManager::SetIsBackgroundDownloadFinish>(
            "IsBackgroundDownloadFinish");
}

void addAtlasManager(LuaBindingSet& set) {
    set.addClass<AtlasManager>("AtlasManager")
        .base<Manager>()
        .method<[](AtlasManager& m, const std::string& atlas, const std::string& sprite) {
            return m.GetSprite(atlas, sprite).get();
        }>("GetSprite", {"atlasName", "spriteName"})
        .method<[](AtlasManager& m, const std::string& atlas, const std::string& sprite) {
            return m.GetTexture(atlas, sprite).get();
        }>("GetTexture", {"atlasName", "spriteName"});
}

void addObjectPoolManager(LuaBindingSet& set) {
    set.addClass<ObjectPoolManager>("ObjectPoolManager")
        .base<Manager>()
        .method<&ObjectPoolManager::InitObjectPool>("InitObjectPool")
        .method<&ObjectPoolManager::ReleaseObjectPool>("ReleaseObjectPool")
        .method<&ObjectPoolManager::HasRegisted>("HasRegisted", {"name"})
        .method<&ObjectPoolManager::ReadyInstantiate>("ReadyInstantiate", {"name"})
        .method<[](ObjectPoolManager& m, const std::string& name, const std::string& path, int32_t min, int32_t max,
                   float cleanDuration) { m.RegisteObject(name, path, min, max, cleanDuration); }>(
            "RegisteObject", {"name", "resourcePath", "min", "max", "cleanDuration"})
        .method<[](ObjectPoolManager& m, const std::string& name, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // The same contract as loadLua: the script is called only when both table and function
            // are valid, and the references are dropped either way.
            LuaCallback cb = ScriptCallback(self, func);
            m.Instantiate(name, [cb](GameObject* instance) mutable {
                if (cb.super.isValid() && cb.IsValid()) cb.Call(instance);
                cb.Release();
            });
        }>("InstantiateLua", {"name", "self", "callback"})
        .method<[](ObjectPoolManager& m, const std::string& name, std::optional<LuaRef> func) {
            LuaCallback cb = ScriptCallback(std::nullopt, func);
            // The operation is created before the task starts and shared between the task's guard
            // and the script. If the task has already ended when StartTask returns, the script
            // simply receives a completed operation.
            auto op = std::make_shared<TaskEndOperation>();
            // The task is owned by the pool manager and can end without an instance being handed
            // out. For that reason the operation follows the end of the task through runToEnd and
            // is not completed from the callback.
            StartTask(&m, runToEnd(m.OnInstantiate(name, [cb](GameObject* instance) mutable {
                cb.Call(instance);
                cb.Release();
            }), op));
            // Returned as the base type, because TaskEndOperation is private to this file and has
            // no script class registered here.
            return std::static_pointer_cast<AsyncOperation>(op);
        }>("OnInstantiate", {"name", "callback"})
        .memberDoc("The hand-out task behind InstantiateLua: callback(instance); FrameTask.WaitFor the result to wait for its end.")
        .method<&ObjectPoolManager::InstantiateSync>("InstantiateSync", {"name"})
        .method<&ObjectPoolManager::Release>("Release", {"name", "instanceObject"})
        .method<&ObjectPoolManager::StartAutoClean>("StartAutoClean")
        .method<&ObjectPoolManager::StopAutoClean>("StopAutoClean");
}

}  // namespace

// The set is built once, on the first call, and later calls return the same object, so the
// reference stays valid for callers to keep.
const LuaBindingSet& ResourcesLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        CoreLuaBindings();
        // Filled as a local and returned by value, so the static becomes visible only when all
        // four groups have been added.
        LuaBindingSet s;
        addAssets(s);
        addResourceManager(s);
        addAtlasManager(s);
        addObjectPoolManager(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw

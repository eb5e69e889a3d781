// Exports of the update pipeline: what scripts may ask the UpdateManager about the content.
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/LuaClass.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/update/UpdateManager.h"

namespace bv::fw {

const LuaBindingSet& UpdateLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        CoreLuaBindings();
        LuaBindingSet s;
        s.addClass<UpdateManager>("UpdateManager")
            .base<Manager>()
            .method<&UpdateManager::CurBundleVersion>("CurBundleVersion")
            .method<&UpdateManager::IsUpdatedAsset>("IsUpdatedAsset", {"name"})
            .method<&UpdateManager::GetAssetHash>("GetAssetHash", {"name"})
            .method<&UpdateManager::GetAllLuaAbNames>("GetAllLuaAbNames")
            .method<&UpdateManager::GetDownloadUrl>("GetDownloadUrl", {"filename"})
            .method<&UpdateManager::IsUpdating>("IsUpdating")
            .property<&UpdateManager::IsCompleted>("IsCompleted");
        return s;
    }();
    return set;
}

}  // namespace bv::fw

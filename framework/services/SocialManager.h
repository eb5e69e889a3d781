#pragma once
// Shares a text through the system share sheet and keeps the app-open attribution parameters (an
// invite code, say) that arrived with a deep link. The share result may come back on another
// thread; the script hears it on the main thread.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/task/Task.h"
#include "framework/core/Manager.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class SocialManager : public Manager {
public:
    std::string_view typeName() const override { return "SocialManager"; }
    void Awake() override;
    void OnManagerDestroy() override;

    // function may be empty: the sheet opens and no script call follows.
    void ShareText(const std::string& text, const std::string& title, const std::string& subject, LuaCallback callback);
    std::optional<std::string> GetAppOpenAttribution(const std::string& key) const;
    void SetAppOpenAttribution(const std::string& key, const std::string& value);
    void UpdateAppOpenAttribution(const nlohmann::ordered_json& map);
    void RemoveAppOpenAttribution(const std::string& key);
    std::optional<std::string> AppStartInviteCode() const { return GetAppOpenAttribution(AppConst_AppStartInviteCodeKey()); }
    void ClearAppStartInviteCode();

    std::string shareResult() const;
    std::string shareTarget() const;
    const std::map<std::string, std::string>& appOpenattribution() const { return m_Attribution; }

private:
    static const std::string& AppConst_AppStartInviteCodeKey();
    Task CallShareCallback(LuaCallback callback, std::string result, std::string target);

    LuaCallback shareCallback;
    bool m_HasShareCallback = false;
    // Where the share sheet's answer lands: the manager may be gone by then.
    struct ShareState {
        std::mutex mutex;
        std::string shareResult = "Unknown";
        std::string shareTarget;
    };
    std::shared_ptr<ShareState> m_Share = std::make_shared<ShareState>();
    std::map<std::string, std::string> m_Attribution;  // appOpenattribution
};

}  // namespace bv::fw

/*
 * Opens the share sheet, brings its answer back to the script, and holds a text map of attribution
 * parameters. The answer is stored in a shared state under its mutex; a job posted to the main
 * thread then reads it and calls the script. One callback slot serves all shares, and each
 * ShareText replaces it. Awake attaches the dispatcher that this path posts to.
 */
#include "framework/services/SocialManager.h"

#include "framework/core/App.h"
#include "framework/services/ServiceBackends.h"

#include "engine/platform/MainThreadDispatcher.h"
#include "engine/platform/ShareSheet.h"
#include "framework/core/AppConst.h"

namespace bv::fw {

SocialManager* App::socialManager() { return Instance().GetManager<SocialManager>("SocialManager"); }

const std::string& SocialManager::AppConst_AppStartInviteCodeKey() { return AppConst::AppStartInviteCodeKey; }

void SocialManager::Awake() {
    ServiceBackends::Ensure();
    MainThreadDispatcher::Attach();
    Manager::Awake();
}

void SocialManager::OnManagerDestroy() {
    shareCallback.Release();
    // Makes a share result that is delivered later stop before it reaches the released callback.
    m_HasShareCallback = false;
}

void SocialManager::ShareText(const std::string& text, const std::string& title, const std::string& subject,
                              LuaCallback callback) {
    shareCallback.Release();
    m_HasShareCallback = callback.IsValid();
    shareCallback = m_HasShareCallback ? std::move(callback) : LuaCallback();
    // A handle instead of a raw pointer, so the posted job can see whether the manager still
    // exists.
    Handle<Object> self(this);
    ShareSheet::Instance().share(text, title, subject, [state = m_Share, self](ShareResult result, std::string target) {
        {
            std::lock_guard lock(state->mutex);
            state->shareResult = ToString(result);
            state->shareTarget = target;
        }
        MainThreadDispatcher::Post([self, state] {
            auto* manager = static_cast<SocialManager*>(self.get());
            // The callback kept now answers, also for an earlier share's result.
            if (!manager || !manager->m_HasShareCallback) return;
            // Copied out so that the script does not run under the lock. If two shares answer
            // before this job runs, both jobs read the newer result.
            std::string r, t;
            {
                std::lock_guard lock(state->mutex);
                r = state->shareResult;
                t = state->shareTarget;
            }
            StartTask(manager, manager->CallShareCallback(manager->shareCallback, r, t));
        });
    });
}

// Takes its arguments by value, since a coroutine can outlive the locals it was called with.
Task SocialManager::CallShareCallback(LuaCallback callback, std::string result, std::string target) {
    callback.Call(result, target);
    co_await NextFrame{};
}

std::optional<std::string> SocialManager::GetAppOpenAttribution(const std::string& key) const {
    auto it = m_Attribution.find(key);
    if (it == m_Attribution.end()) return std::nullopt;
    return it->second;
}

void SocialManager::SetAppOpenAttribution(const std::string& key, const std::string& value) { m_Attribution[key] = value; }

// Merges into the map: keys that arrive are overwritten, the others stay. Strings are kept as they
// are and other values become JSON text, so the number 5 is stored as 5 in text form. Anything but
// an object is ignored.
void SocialManager::UpdateAppOpenAttribution(const nlohmann::ordered_json& map) {
    if (!map.is_object()) return;
    for (auto it = map.begin(); it != map.end(); ++it)
        m_Attribution[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
}

void SocialManager::RemoveAppOpenAttribution(const std::string& key) { m_Attribution.erase(key); }

// Clears the test code along with the stored attribution entry, so neither source keeps an old
// invite.
void SocialManager::ClearAppStartInviteCode() {
    AppConst::TestInviteCode.clear();
    AppConst::TestInviteCodeSet = false;
    RemoveAppOpenAttribution(AppConst::AppStartInviteCodeKey);
}

std::string SocialManager::shareResult() const {
    std::lock_guard lock(m_Share->mutex);
    return m_Share->shareResult;
}

std::string SocialManager::shareTarget() const {
    std::lock_guard lock(m_Share->mutex);
    return m_Share->shareTarget;
}

}  // namespace bv::fw

/*
 * Installs the local backends if none are present and feeds deep links to the attribution service
 * among them.
 */
#include "framework/services/ServiceBackends.h"

#include "engine/core/EngineTypes.h"
#include "engine/platform/LocalServices.h"
#include "framework/core/BuildSettings.h"
#include "framework/services/AnalyticsManager.h"

namespace bv::fw {

void ServiceBackends::Ensure() {
    if (LocalServices::Current()) return;
    const auto& values = BuildSettings::Current().values();
    auto it = values.find("LocalServices");
    // Without a settings entry, Configure gets a null JSON value.
    LocalServices::Configure(Application::persistentDataPath(), it == values.end() ? nlohmann::json() : *it);
}

void ServiceBackends::DeliverDeepLink(const std::string& url) {
    // A link may arrive before any manager has started, so the backends are set up first.
    Ensure();
    LocalServices::Current()->appsFlyer().deliverAppOpenAttribution(nlohmann::json{{AnalyticsManager::DEEP_LINK_KEY, url}}.dump());
}

}  // namespace bv::fw

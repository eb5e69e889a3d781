#pragma once
// Flurry's push-message callbacks: logged, the SDK keeps its own handling.
#include "engine/platform/AnalyticsSdks.h"

namespace bv::fw {

class FlurryMessagingListener : public FlurryMessagingSdkListener {
public:
    bool OnNotificationReceived(const std::string& title) override;
    bool OnNotificationClicked(const std::string& title) override;
    void OnNotificationCancelled(const std::string& title) override;
    void OnTokenRefresh(const std::string& token) override;
    void OnNonFlurryNotificationReceived(const std::string& title) override;
};

}  // namespace bv::fw

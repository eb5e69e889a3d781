/*
 * Logs push events and leaves the rest to the SDK: received and clicked return false, which tells
 * Flurry that the app did not handle the notification itself. Titles are logged for Flurry's own
 * messages; for a foreign one only its arrival is.
 */
#include "framework/services/FlurryMessagingListener.h"

#include "engine/core/Log.h"

namespace bv::fw {

bool FlurryMessagingListener::OnNotificationReceived(const std::string& title) {
    Log::Info("Flurry Messaging Notification Received: " + title);
    return false;
}

bool FlurryMessagingListener::OnNotificationClicked(const std::string& title) {
    Log::Info("Flurry Messaging Notification Clicked: " + title);
    return false;
}

void FlurryMessagingListener::OnNotificationCancelled(const std::string& title) {
    Log::Info("Flurry Messaging Notification Cancelled: " + title);
}

// The token is a device secret: only the fact is logged.
void FlurryMessagingListener::OnTokenRefresh(const std::string&) { Log::Info("Flurry Messaging Token Refresh."); }

void FlurryMessagingListener::OnNonFlurryNotificationReceived(const std::string&) {
    Log::Info("Flurry Messaging Non-Flurry Notification.");
}

}  // namespace bv::fw

/*
 * Looks the manager up in the App instance by its name.
 */
#include "framework/services/JPushManager.h"

#include "framework/core/App.h"

namespace bv::fw {

JPushManager* App::jPushManager() { return Instance().GetManager<JPushManager>("JPushManager"); }

}  // namespace bv::fw

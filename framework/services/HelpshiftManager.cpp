/*
 * Looks the manager up in the App instance by its name.
 */
#include "framework/services/HelpshiftManager.h"

#include "framework/core/App.h"

namespace bv::fw {

HelpshiftManager* App::helpshiftManager() { return Instance().GetManager<HelpshiftManager>("HelpshiftManager"); }

}  // namespace bv::fw

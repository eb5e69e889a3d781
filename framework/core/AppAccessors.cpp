// App's property for the core's own manager (the other subsystems define theirs).
#include "framework/core/App.h"
#include "framework/core/ThreadManager.h"

namespace bv::fw {

ThreadManager* App::threadManager() { return Instance().GetManager<ThreadManager>("ThreadManager"); }

}  // namespace bv::fw

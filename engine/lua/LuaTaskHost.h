#pragma once
// Hosts the script frame tasks on an engine frame task of a component, so they are stepped with
// the other frame tasks (after Update) and die with their owner: when the owner's object is
// deactivated or destroyed the hosting task ends and every Lua task of the runner stops.
// Use this or LuaFrameDriver's stepping, not both.
#include <memory>

#include "engine/task/Task.h"

namespace bv {

class Component;
class LuaTaskRunner;

TaskHandle HostLuaTasks(Component* owner, std::weak_ptr<LuaTaskRunner> runner);

}  // namespace bv

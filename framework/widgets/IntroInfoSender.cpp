#include "framework/widgets/IntroInfoSender.h"

#include "engine/core/GameObject.h"
#include "framework/core/App.h"
#include "framework/scripting/LuaManager.h"

namespace bv::fw {

// Start rather than Awake: a task needs its owner active, which Start guarantees.
void IntroInfoSender::Start() { StartTask(this, Send()); }

Task IntroInfoSender::Send() {
    co_await NextFrame{};
    LuaManager* lua = App::luaManager();
    if (!lua) co_return;
    Transform* t = introObj.get(this);
    lua->CallFunction(kScriptFunction, int(introPointType), t ? t->gameObject() : nullptr);
}

}  // namespace bv::fw

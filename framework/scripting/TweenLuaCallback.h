#pragma once
// The tween components' callback: the same behaviour as LuaCallback under its own type.
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class TweenLuaCallback : public LuaCallback {
public:
    using LuaCallback::LuaCallback;
    void Release() override { LuaCallback::Release(); }
};

}  // namespace bv::fw

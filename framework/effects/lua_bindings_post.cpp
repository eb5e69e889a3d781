// Exports of the camera post effects and the snapshot image.
#include "engine/lua/LuaClass.h"

namespace bv::fw {

void AddPostEffectBindings(LuaBindingSet&) {}

}  // namespace bv::fw

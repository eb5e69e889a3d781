#pragma once
// The binding sets the game VM installs, one per subsystem (each defined in that subsystem's
// lua_bindings.cpp), and the whole list in installation order (bases before derived classes).
#include <vector>

namespace bv {
class LuaBindingSet;
}

namespace bv::fw {

const LuaBindingSet& EngineTypeLuaBindings();  // framework/scripting/lua_bindings_engine.cpp
const LuaBindingSet& CoreLuaBindings();        // framework/core/lua_bindings.cpp
const LuaBindingSet& ResourcesLuaBindings();   // framework/resources/lua_bindings.cpp
const LuaBindingSet& RenderLuaBindings();      // framework/scripting/lua_bindings_render.cpp
const LuaBindingSet& UiLuaBindings();          // framework/ui/lua_bindings.cpp
const LuaBindingSet& TweenLuaBindings();       // framework/tween/lua_bindings.cpp
const LuaBindingSet& UpdateLuaBindings();      // framework/update/lua_bindings.cpp
const LuaBindingSet& NetLuaBindings();         // framework/net/lua_bindings.cpp
const LuaBindingSet& ScriptingLuaBindings();   // framework/scripting/lua_bindings.cpp
const LuaBindingSet& ServicesLuaBindings();    // framework/services/lua_bindings.cpp
const LuaBindingSet& AudioLuaBindings();       // framework/audio/lua_bindings.cpp
const LuaBindingSet& SceneLuaBindings();       // framework/scene/lua_bindings.cpp
const LuaBindingSet& UiPanelLuaBindings();     // framework/ui/lua_bindings_UIManager.cpp
const LuaBindingSet& ParticleLuaBindings();    // framework/scripting/lua_bindings_particles.cpp
const LuaBindingSet& EventLuaBindings();       // framework/scripting/lua_bindings_events.cpp
const LuaBindingSet& WidgetLuaBindings();      // framework/widgets/lua_bindings.cpp
const LuaBindingSet& EngineControlLuaBindings();  // framework/scripting/lua_bindings_controls.cpp
const LuaBindingSet& UiAdaptationLuaBindings();   // framework/ui/lua_bindings_adaptation.cpp
const LuaBindingSet& EffectsLuaBindings();     // framework/effects/lua_bindings.cpp

// The engine layer's own set first, then the above.
std::vector<const LuaBindingSet*> AllLuaBindings();
// The framework's sets alone (what brisvane-framework.lua describes): AllLuaBindings without the
// engine layer's own set, so a subsystem's new set needs adding in one place only.
std::vector<const LuaBindingSet*> FrameworkLuaBindingSets();

}  // namespace bv::fw

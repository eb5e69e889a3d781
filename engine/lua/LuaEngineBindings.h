#pragma once
// The engine layer's own exports: Object (weak handles), the value types, ByteArray,
// AsyncOperation and the Binding helpers. Frame tasks are installed by LuaTaskRunner.
namespace bv {

class LuaBindingSet;

void AddObjectBindings(LuaBindingSet& set);
void AddMathBindings(LuaBindingSet& set);
void AddAsyncOperationBindings(LuaBindingSet& set);
// Everything above plus ByteArray, built once.
const LuaBindingSet& EngineLuaBindings();

}  // namespace bv

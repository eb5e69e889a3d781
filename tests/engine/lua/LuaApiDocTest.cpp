// The language-server annotation file written from the binding lists.
#include <gtest/gtest.h>

#include "engine/lua/LuaApiDoc.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaEngineBindings.h"
#include "tests/engine/lua/LuaTestBindings.h"

namespace bv::test {

// Both binding sets go into one text, and each fragment below is looked for on its own, so their
// order in the text is not checked. A fragment of several lines does fix the order of those lines.
// A closing line break pins the end of a line: "---@class Vector3\n" would not match if a base
// class followed the name.
TEST(LuaApiDoc, DescribesClassesMembersAndEnums) {
    std::string doc = LuaApiAnnotations(std::vector<const LuaBindingSet*>{&EngineLuaBindings(), &TestLuaBindings()});
    const char* expected[] = {
        "---@meta",
        "---@class Vector3\n",
        "---@field x number\n",
        "---@field magnitude number read-only\n",
        "---@field zero Vector3 static; read-only\n",
        "---@param a Vector3\n---@param b Vector3\n---@param t number\n---@return Vector3\nfunction Vector3.Lerp(a, b, t) end",
        "---@overload fun(s: number, v: Vector3): Vector3\n",
        "---@class Dragon : Creature\n",
        "---@class Creature : Object\n",
        "---@field kind CreatureKind\n",
        "---@param words string\n---@return string\nfunction Creature:Say(words) end",
        "---@overload fun(self: Creature, point: Vector2)\n",
        "---@param amount integer\n---@param lethal boolean?\n---@return integer\nfunction Creature:Hurt(amount, lethal) end",
        "---@enum CreatureKind\nCreatureKind = {\n    Walker = 0,\n    Flyer = 1,\n    Swimmer = 2,\n}",
        "function Binding.IsNull(value) end",
        "---@class ByteArray\n",
    };
    // EXPECT lets the loop go on, so one run reports every missing fragment.
    for (const char* e : expected) EXPECT_NE(doc.find(e), std::string::npos) << "missing:\n" << e;
}

}  // namespace bv::test

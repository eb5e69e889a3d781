#include <gtest/gtest.h>

#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaState.h"

namespace bv {
namespace {

// Types of this test only, so no other set has named them before.
struct OrderBase {
    int Base() const { return 1; }
};
struct OrderDerived : OrderBase {
    int Own() const { return 2; }
};

TEST(LuaBindingOrder, ADerivedSetBuiltBeforeItsBaseSetStillInherits) {
    LuaBindingSet derivedSet;  // built first: the base's name is not known yet
    derivedSet.addClass<OrderDerived>("OrderDerived")
        .base<OrderBase>()
        .function<[] { return OrderDerived(); }>("New")
        .method<&OrderDerived::Own>("Own");
    LuaBindingSet baseSet;
    baseSet.addClass<OrderBase>("OrderBase").method<&OrderBase::Base>("Base");

    LuaState lua;
    ASSERT_TRUE(lua.bind(baseSet));
    ASSERT_TRUE(lua.bind(derivedSet));
    std::string error;
    EXPECT_TRUE(lua.doString("local d = OrderDerived.New(); if d:Own() ~= 2 or d:Base() ~= 1 then wrong_result() end", "order", &error))
        << error;
}

}  // namespace
}  // namespace bv

/*
 * Checks a two-level map in which indexing creates the inner map for a first key, while
 * ContainsKey and TryGetValue leave the contents unchanged. TryGetValue returns a pointer, null
 * when either key is absent.
 */
#include "framework/core/MultiKeyDictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace bv::fw {
namespace {

TEST(MultiKeyDictionary, IndexCreatesInnerMapsAndContainsKeyNeedsBothLevels) {
    MultiKeyDictionary<std::string, int, std::string> d;
    EXPECT_FALSE(d.ContainsKey("a", 1));
    EXPECT_FALSE(d.ContainsKey("a"));
    d["a"][1] = "one";
    EXPECT_TRUE(d.ContainsKey("a", 1));
    EXPECT_FALSE(d.ContainsKey("a", 2));
    EXPECT_FALSE(d.ContainsKey("b", 1));
    EXPECT_TRUE(d["b"].empty());  // reading creates an empty inner map
    EXPECT_TRUE(d.ContainsKey("b"));
    EXPECT_FALSE(d.ContainsKey("b", 1));

    ASSERT_NE(d.TryGetValue("a", 1), nullptr);
    EXPECT_EQ(*d.TryGetValue("a", 1), "one");
    EXPECT_EQ(d.TryGetValue("c", 1), nullptr);
    EXPECT_FALSE(d.ContainsKey("c"));  // TryGetValue creates nothing

    d["a"][2] = "two";
    EXPECT_TRUE(d.Remove("a", 1));
    EXPECT_TRUE(d.ContainsKey("a"));
    // Removing the last inner key also drops the outer one, so "a" is gone here although it
    // survived the removal of key 1.
    EXPECT_TRUE(d.Remove("a", 2));
    EXPECT_FALSE(d.ContainsKey("a"));
    EXPECT_FALSE(d.Remove("a", 2));
}

}  // namespace
}  // namespace bv::fw

#pragma once
// Compares a drawn frame with a committed PNG under tests/engine/render/golden. Channels may
// differ by `tolerance`; any pixel beyond it fails the check, and the frame is written next to
// the test binary as <name>.actual.png for a look. With BV_UPDATE_GOLDENS=1 in the environment
// the frame replaces the golden instead (scripts/refresh-goldens sets it on purpose).
#include <gtest/gtest.h>

#include <string>

namespace bv {
class Texture2D;
}

namespace bv::test {

::testing::AssertionResult MatchesGolden(const Texture2D& frame, const std::string& name, int tolerance = 2);

}  // namespace bv::test

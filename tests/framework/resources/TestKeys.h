#pragma once
// Keys of the tests only; the real ones come from the build settings.
#include <string>

namespace bv::fw::test {

inline const std::string kTestPassPhrase = "tests-only pass phrase 0123456!#";
inline const std::string kTestSaltPrefix = "tests-only salt prefix ABCDEFGH$";

}  // namespace bv::fw::test

#pragma once
// Composite formats for integer values as the game's templates write them: "{0}", "{1:D2}"
// (at least two digits), "{2:00}" (zero-padded like its pattern), "{0,5}" (right-aligned in five
// places, left with a minus), and "{{" / "}}" for braces. A malformed item or an index without a
// value leaves the item as written and says so in *error.
#include <cstdint>
#include <span>
#include <string>

namespace bv::fw {

std::string CompositeFormat(const std::string& format, std::span<const int64_t> values, std::string* error = nullptr);

}  // namespace bv::fw

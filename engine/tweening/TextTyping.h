#pragma once
// The text a typing tween shows after n visible characters: rich-text tags are kept balanced,
// the untyped rest shows the old text (overwrite), nothing (relative) or scrambled characters.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/tweening/TweenState.h"

namespace bv {

class TextTyping {
public:
    // Visible characters (UTF-8 code points) with tags removed when richText, plus one when the
    // text ends with an opening tag (so that tag shows once everything is typed).
    static int VisibleLength(std::string_view text, bool richText);
    static std::string Compose(const TextTweenData& data, int typed, const std::function<uint32_t()>& random);
    // The first n visible characters of text with the tags reached on the way, closed at the cut.
    static std::string TypedPart(std::string_view text, int n, bool richText);
    static std::string_view ScrambleSet(ScrambleMode mode, std::string_view custom);
};

}  // namespace bv

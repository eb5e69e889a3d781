/*
 * Builds the string a typing tween shows after a given number of visible characters. The text is
 * first split into tags and single code points, and lengths, cuts and slices are all counted on
 * those tokens, so a tag or a multi-byte character is not split. Compose() joins the typed part of
 * the new text with a tail chosen by mode: random characters, nothing, or what is left of the old
 * text. Nothing is kept between calls.
 */
#include "engine/tweening/TextTyping.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace bv {

namespace {

// text points into the tokenized string, which must outlive the token. letter is the tag name's
// first letter in lower case, and tags are paired by it alone.
struct Token {
    std::string_view text;
    bool tag = false;
    bool closing = false;
    char letter = 0;
};

// The high bits of a UTF-8 lead byte tell the length: 0xC3 starts with 110, so it leads two bytes.
size_t CodePointLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;  // a stray continuation byte counts on its own
}

std::vector<Token> Tokenize(std::string_view text, bool richText) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            size_t end = text.find('>', i + 1);
            // "<>" and a '<' with no '>' after it are not tags; the '<' then counts as a visible
            // character.
            if (end != std::string_view::npos && end > i + 1) {
                Token t;
                t.text = text.substr(i, end - i + 1);
                t.tag = true;
                size_t name = i + 1;
                if (text[name] == '/') {
                    t.closing = true;
                    ++name;
                }
                char first = name < end ? text[name] : 0;
                // A short colour tag such as <#ff0000> is closed by </color>, so '#' is filed
                // under 'c' to make the two match.
                t.letter = first == '#' ? 'c' : static_cast<char>(std::tolower(static_cast<unsigned char>(first)));
                out.push_back(t);
                i = end + 1;
                continue;
            }
        }
        size_t len = CodePointLength(static_cast<unsigned char>(text[i]));
        // A character cut off at the end of the text becomes a shorter token, so the view stays
        // inside the string.
        if (i + len > text.size()) len = text.size() - i;
        out.push_back(Token{text.substr(i, len)});
        i += len;
    }
    return out;
}

// m visible characters from visible index first, with every tag after that point kept.
std::string VisibleSlice(std::string_view text, int first, int count, bool richText) {
    std::string out;
    int v = 0;
    for (const Token& t : Tokenize(text, richText)) {
        if (t.tag) {
            if (v >= first) out += t.text;
            continue;
        }
        if (v >= first && v < first + count) out += t.text;
        ++v;
    }
    return out;
}

}  // namespace

int TextTyping::VisibleLength(std::string_view text, bool richText) {
    auto tokens = Tokenize(text, richText);
    int n = 0;
    for (const Token& t : tokens) n += t.tag ? 0 : 1;
    if (!tokens.empty() && tokens.back().tag && !tokens.back().closing) ++n;
    return n;
}

std::string TextTyping::TypedPart(std::string_view text, int n, bool richText) {
    auto tokens = Tokenize(text, richText);
    std::string out;
    std::string front;
    std::vector<char> stack;
    int v = 0;
    size_t cut = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // Tested before the token is taken, so tags right after the last typed character are left
        // to the closing loop. For "<b>Hi</b>" and n = 1 this loop yields "<b>H" and stops at 'i'.
        if (v >= n) {
            cut = i;
            break;
        }
        if (!t.tag) {
            out += t.text;
            ++v;
            continue;
        }
        out += t.text;
        if (!t.closing) {
            stack.push_back(t.letter);
        } else if (!stack.empty() && stack.back() == t.letter) {
            stack.pop_back();
        } else {
            // A closing tag without its opener: bring the nearest earlier opener to the front.
            for (size_t j = i; j-- > 0;) {
                if (tokens[j].tag && !tokens[j].closing && tokens[j].letter == t.letter) {
                    front = std::string(tokens[j].text) + front;
                    break;
                }
            }
        }
    }
    // Skips the untyped characters and takes the closers of tags still open, innermost first,
    // which turns "<b>H" into "<b>H</b>".
    for (size_t i = cut; i < tokens.size() && !stack.empty(); ++i) {
        const Token& t = tokens[i];
        if (t.tag && t.closing && t.letter == stack.back()) {
            out += t.text;
            stack.pop_back();
        }
    }
    return front + out;
}

std::string_view TextTyping::ScrambleSet(ScrambleMode mode, std::string_view custom) {
    switch (mode) {
        case ScrambleMode::All: return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        case ScrambleMode::Uppercase: return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        case ScrambleMode::Lowercase: return "abcdefghijklmnopqrstuvwxyz";
        case ScrambleMode::Numerals: return "0123456789";
        case ScrambleMode::Custom: return custom;
        case ScrambleMode::None: break;
    }
    return {};
}

std::string TextTyping::Compose(const TextTweenData& data, int typed, const std::function<uint32_t()>& random) {
    const int length = VisibleLength(data.endText, data.richText);
    std::string part = TypedPart(data.endText, typed, data.richText);
    std::string_view set = ScrambleSet(data.scramble, data.scrambleChars);
    // The untyped rest is drawn anew on each call, so it changes with every write. An empty custom
    // set falls through to the unscrambled text.
    if (data.scramble != ScrambleMode::None && !set.empty()) {
        std::string out = data.relative ? data.startText + part : part;
        for (int i = typed; i < length; ++i) out += set[random() % set.size()];
        return out;
    }
    if (data.relative) return data.startText + part;
    const int startLength = VisibleLength(data.startText, data.richText);
    if (typed < length && typed < startLength) {
        int m = startLength - typed;
        // A longer old text must shrink faster than one character per typed one. With 10 old and 4
        // new characters, 2 typed: m = 10 - floor(10 * 0.5) = 5, so 7 are shown. Once typed
        // reaches length no old text is left.
        if (startLength > length)
            m = startLength - static_cast<int>(std::floor(static_cast<float>(startLength) *
                                                          (static_cast<float>(typed) / static_cast<float>(length))));
        part += VisibleSlice(data.startText, typed, m, data.richText);
    }
    return part;
}

}  // namespace bv

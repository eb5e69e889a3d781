/*
 * Scans the format once from left to right, copying plain text and handing each item's index,
 * alignment and pattern on to FormatItem. A bad item does not stop the scan, so *error ends up
 * with the last message; it is left untouched on success, and callers should pass it in empty.
 */
#include "framework/widgets/CompositeFormat.h"

#include <cctype>

namespace bv::fw {

namespace {

// Empty text does not count as digits, which makes "{}" a malformed item.
bool Digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// One item's text for value, or false when its alignment or pattern is not understood.
bool FormatItem(int64_t value, const std::string& alignment, const std::string& pattern, std::string& out) {
    // Negating the smallest int64_t would overflow, so one is added before and after: -5 becomes
    // 4, then 5.
    uint64_t magnitude = value < 0 ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
    std::string digits = std::to_string(magnitude);
    size_t width = 0;
    if (pattern.empty()) {
    } else if ((pattern[0] == 'D' || pattern[0] == 'd') && (pattern.size() == 1 || Digits(pattern.substr(1)))) {
        width = pattern.size() > 1 ? std::stoul(pattern.substr(1)) : 0;
    } else if (pattern.find_first_not_of('0') == std::string::npos) {
        width = pattern.size();
    } else if (pattern == "#" || pattern == "G" || pattern == "g") {
    } else {
        return false;
    }
    if (width > 64) return false;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    // The sign comes after the zero padding and is not part of its width: -5 with "D2" gives
    // "-05".
    std::string text = (value < 0 ? "-" : "") + digits;
    if (!alignment.empty()) {
        bool left = alignment[0] == '-';
        std::string n = left ? alignment.substr(1) : alignment;
        if (!Digits(n) || n.size() > 3) return false;
        size_t w = std::stoul(n);
        // Alignment does count the sign: "-05" in five places gets two spaces. Longer text is not
        // cut.
        if (text.size() < w) text = left ? text + std::string(w - text.size(), ' ') : std::string(w - text.size(), ' ') + text;
    }
    out += text;
    return true;
}

}  // namespace

std::string CompositeFormat(const std::string& format, std::span<const int64_t> values, std::string* error) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') ++i;
            out += '}';
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        size_t close = format.find('}', i);
        if (close == std::string::npos) {
            if (error) *error = "unclosed '{' in \"" + format + "\"";
            out += format.substr(i);
            break;
        }
        std::string item = format.substr(i + 1, close - i - 1);
        std::string pattern, alignment;
        // The colon is split off before the comma: "{0,5:D2}" yields pattern "D2", then alignment
        // "5" and index "0".
        if (size_t colon = item.find(':'); colon != std::string::npos) {
            pattern = item.substr(colon + 1);
            item.resize(colon);
        }
        if (size_t comma = item.find(','); comma != std::string::npos) {
            alignment = item.substr(comma + 1);
            item.resize(comma);
        }
        // The order matters: the digit and length checks keep std::stoul from throwing, and the
        // range check guards the access to values. FormatItem appends only on success, so a failed
        // item leaves no partial text.
        bool ok = Digits(item) && item.size() < 4 && std::stoul(item) < values.size() &&
                  FormatItem(values[std::stoul(item)], alignment, pattern, out);
        if (!ok) {
            if (error) *error = "cannot format item {" + format.substr(i + 1, close - i - 1) + "} of \"" + format + "\" with " +
                                std::to_string(values.size()) + " values";
            out += format.substr(i, close - i + 1);
        }
        i = close;
    }
    return out;
}

}  // namespace bv::fw

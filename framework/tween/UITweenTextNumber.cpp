/*
 * Turns the tweened value into text. Format walks the composite format, copies plain characters
 * and hands each placeholder's pattern to WithPattern, which picks Fixed or General. With the
 * default "{0:0}", 41.5 has pattern "0", no decimals, and shows as "42".
 */
#include "framework/tween/UITweenTextNumber.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace bv::fw {

namespace {

std::string Fixed(double value, int decimals, bool thousands) {
    // Halves away from zero, as the format rules ask; printf would round halves to even.
    double scale = std::pow(10.0, decimals);
    // The sign is left out until the end, so grouping sees digits only. With no decimals 2.5
    // becomes 3, where printf would give 2.
    double rounded = std::round(std::fabs(value) * scale) / scale;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    std::string digits = buf;
    if (thousands) {
        size_t point = digits.find('.');
        size_t whole = point == std::string::npos ? digits.size() : point;
        std::string grouped;
        for (size_t i = 0; i < digits.size(); ++i) {
            // A comma goes in where a multiple of three whole digits remains: in "1234567.5" whole
            // is 7, so before indexes 1 and 4, giving "1,234,567.5".
            if (i > 0 && i < whole && (whole - i) % 3 == 0) grouped.push_back(',');
            grouped.push_back(digits[i]);
        }
        digits.swap(grouped);
    }
    // Testing the rounded value keeps -0.4 with no decimals from showing as "-0".
    if (value < 0 && rounded != 0) digits.insert(digits.begin(), '-');
    return digits;
}

std::string General(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", value);
    return buf;
}

// "F2", "N0" or a custom "#,##0.00" pattern; anything else prints the value in general form.
std::string WithPattern(const std::string& pattern, double value) {
    if (pattern.empty()) return General(value);
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])));
    if ((kind == 'F' || kind == 'N') && (pattern.size() == 1 || std::isdigit(static_cast<unsigned char>(pattern[1])))) {
        int decimals = pattern.size() > 1 ? std::atoi(pattern.c_str() + 1) : 2;
        return Fixed(value, std::min(decimals, 15), kind == 'N');
    }
    bool custom = pattern.find_first_not_of("0#.,") == std::string::npos;
    if (!custom) return General(value);
    size_t point = pattern.find('.');
    // "#,##0.00" has 8 characters with the point at 5, so 8 - 5 - 1 = 2 decimals.
    int decimals = point == std::string::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
    return Fixed(value, std::min(decimals, 15), pattern.find(',') != std::string::npos);
}

}  // namespace

std::string UITweenTextNumber::Format(const std::string& format, double value) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are tested first; otherwise "{{" would be read as the start of a
        // placeholder.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
        } else if (c == '{') {
            size_t close = format.find('}', i);
            if (close == std::string::npos) return General(value);
            std::string inner = format.substr(i + 1, close - i - 1);
            size_t colon = inner.find(':');
            // Only argument 0 exists. For "{1}" the text built so far is dropped and the plain
            // value returned.
            if (inner.substr(0, colon) != "0") return General(value);
            out += WithPattern(colon == std::string::npos ? "" : inner.substr(colon + 1), value);
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace bv::fw

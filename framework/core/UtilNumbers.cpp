// Number conversions, bit helpers and html colour codes of Util.
#include "framework/core/Util.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace bv::fw {

namespace {

double RoundHalfEven(double v) {
    double floor = std::floor(v);
    double diff = v - floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) floor += 1.0;
    return floor;
}

// Rounds and checks that the result lies in [lo, hi] (both exactly representable bounds).
int64_t RoundedInteger(double v, double lo, double hiExclusive) {
    double r = RoundHalfEven(v);
    // Written as a negated test so that NaN, which fails both comparisons, is refused too. The
    // upper bound is excluded because INT64_MAX has no exact double while 2^63 has one. The check
    // follows the rounding: for Int, 2147483647.4 fits but 2147483647.5 rounds up to 2^31 and
    // throws.
    if (!(r >= lo && r < hiExclusive)) {
        throw std::out_of_range("value out of the integer range: " + std::to_string(v));
    }
    return static_cast<int64_t>(r);
}

std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Text holding an integer is read exactly; other numbers go through double.
template <class Whole, class Fraction>
auto ParseNumber(std::string_view text, Whole whole, Fraction fraction) {
    std::string_view t = Trim(text);
    // std::from_chars accepts a minus sign but no leading plus.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    const char* end = t.data() + t.size();
    int64_t i = 0;
    auto ri = std::from_chars(t.data(), end, i);
    // The integer must use up the whole text; "12.5" stops at the point and is read again as a
    // double. Exact reading matters above 2^53: 9007199254740993 would lose its last digit in a
    // double. Digits too long for int64_t also fall through, and Long then refuses them by range.
    if (!t.empty() && ri.ec == std::errc() && ri.ptr == end) return whole(i);
    double d = 0;
    auto rd = std::from_chars(t.data(), end, d);
    if (t.empty() || rd.ec != std::errc() || rd.ptr != end) {
        throw std::invalid_argument("not a number: \"" + std::string(text) + "\"");
    }
    return fraction(d);
}

// Reads count channels of two digits each, or of one digit each that stands doubled ("f" = "ff").
bool ParseHexDigits(std::string_view hex, uint8_t* out, size_t count) {
    // The length alone picks the form. With count 3, "f80" gives 255, 136, 0, as each digit serves
    // as both halves (8 * 16 + 8 = 136). On failure out may be partly overwritten, so callers must
    // discard it.
    bool shortForm = hex.size() == count;
    if (!shortForm && hex.size() != count * 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (size_t i = 0; i < count; ++i) {
        int hi = nibble(hex[shortForm ? i : 2 * i]);
        int lo = nibble(hex[shortForm ? i : 2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

struct NamedColor {
    const char* name;
    uint32_t rgb;
};
// Names must be lower case here, since the lookup lowers only the text it is given.
constexpr NamedColor kNamedColors[] = {
    {"red", 0xFF0000},     {"cyan", 0x00FFFF},   {"blue", 0x0000FF},  {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00}, {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF}, {"white", 0xFFFFFF},  {"silver", 0xC0C0C0}, {"grey", 0x808080},
    {"black", 0x000000},   {"orange", 0xFFA500}, {"brown", 0xA52A2A}, {"maroon", 0x800000},
    {"green", 0x008000},   {"olive", 0x808000},  {"navy", 0x000080},  {"teal", 0x008080},
    {"aqua", 0x00FFFF},    {"magenta", 0xFF00FF},
};

}  // namespace

void Util::ThrowOutOfRange(const std::string& value) {
    throw std::out_of_range("value out of the integer range: " + value);
}

int32_t Util::Int(double v) { return static_cast<int32_t>(RoundedInteger(v, -2147483648.0, 2147483648.0)); }

int32_t Util::Int(std::string_view text) {
    // Whole numbers go to the integral template, which checks the 32-bit range without passing
    // through double.
    return ParseNumber(text, [](int64_t i) { return Int(i); }, [](double d) { return Int(d); });
}

int64_t Util::Long(double v) { return RoundedInteger(v, -9223372036854775808.0, 9223372036854775808.0); }

int64_t Util::Long(std::string_view text) {
    return ParseNumber(text, [](int64_t i) { return i; }, [](double d) { return Long(d); });
}

float Util::Float(double v) {
    // Beyond this every double is already whole, and scaling could overflow.
    if (!std::isfinite(v) || std::fabs(v) >= 1e16) return static_cast<float>(v);
    // Scales to hundredths, rounds and scales back: 0.125 becomes 12.5, then 12, and gives 0.12,
    // while 0.375 becomes 37.5, then 38, and gives 0.38.
    return static_cast<float>(RoundHalfEven(v * 100.0) / 100.0);
}

float Util::Float(std::string_view text) {
    return ParseNumber(text, [](int64_t i) { return Float(static_cast<double>(i)); },
                       [](double d) { return Float(d); });
}

bool Util::CheckBitIndex(int32_t a, int index) {
    if (index < 1 || index > 32) throw std::out_of_range("bit index must be 1 to 32: " + std::to_string(index));
    // Shifting as unsigned makes index 32, the sign bit, behave like the others. For a = 5 (binary
    // 101) indexes 1 and 3 are set and 2 is not.
    return (static_cast<uint32_t>(a) >> (index - 1)) & 1u;
}

int32_t Util::SetBitIndex(int32_t a, int index) {
    if (index < 1 || index > 32) throw std::out_of_range("bit index must be 1 to 32: " + std::to_string(index));
    // Setting index 2 of 5 gives 7; setting index 32 of 0 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) | (1u << (index - 1)));
}

Color Util::GetColorFromHtmlCode(std::string_view code) {
    // Alpha starts opaque and stays so for names and for the forms without an alpha digit.
    uint8_t c[4] = {0, 0, 0, 255};
    if (!code.empty() && code.front() == '#') {
        std::string_view hex = code.substr(1);
        bool ok = (hex.size() == 3 || hex.size() == 6) ? ParseHexDigits(hex, c, 3)
                  : (hex.size() == 4 || hex.size() == 8) ? ParseHexDigits(hex, c, 4)
                                                         : false;
        if (!ok) return Color::white();
    } else {
        std::string name(code);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        auto it = std::find_if(std::begin(kNamedColors), std::end(kNamedColors),
                               [&](const NamedColor& n) { return name == n.name; });
        if (it == std::end(kNamedColors)) return Color::white();
        // Each cast keeps the low 8 bits of the shifted value: 0xADD8E6 splits into 173, 216 and
        // 230.
        c[0] = static_cast<uint8_t>(it->rgb >> 16);
        c[1] = static_cast<uint8_t>(it->rgb >> 8);
        c[2] = static_cast<uint8_t>(it->rgb);
    }
    return Color32(c[0], c[1], c[2], c[3]).toColor();
}

std::string Util::GetColorHtmlCodeFromColor(Color color) {
    Color32 c = Color32::From(color);
    // Exactly '#', eight hex digits and the terminating null.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return text;
}

}  // namespace bv::fw

/*
 * Runs the number, bit and colour helpers of Util over tables of inputs and expected results. The
 * tests share no state, so they can run in whatever order. Integer conversions are tried with
 * doubles, integers and text: a value outside the target range must raise std::out_of_range, text
 * that is not a number std::invalid_argument. Colour codes follow another rule, where unreadable
 * text gives white and no exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/core/Util.h"

namespace bv::fw {
namespace {

TEST(UtilNumbers, IntegersRoundHalvesToEven) {
    struct Case {
        double v;
        int64_t rounded;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The entries 2.4999 and 2.5001
    // show that only an exact half is treated this way.
    const Case cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
        {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {7.0, 7}, {2147483647.0, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::Int(c.v), c.rounded) << c.v;
        EXPECT_EQ(Util::Long(c.v), c.rounded) << c.v;
    }
    EXPECT_EQ(Util::Long(4294967296.5), 4294967296);
    EXPECT_EQ(Util::Int(7), 7);
    EXPECT_EQ(Util::Int(true), 1);
    EXPECT_EQ(Util::Long(INT64_MAX), INT64_MAX);
    EXPECT_EQ(Util::Long(std::string_view("9007199254740993")), 9007199254740993);  // beyond a double
    EXPECT_EQ(Util::Int(std::string_view(" 3.5 ")), 4);
    EXPECT_EQ(Util::Int(std::string_view("-12")), -12);

    // 2147483647.5 would round to 2147483648, one above the 32-bit maximum, and -2147483649 is one
    // below the minimum.
    for (double bad : {2147483647.5, -2147483649.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(Util::Int(bad), std::out_of_range) << bad;
    }
    EXPECT_THROW(Util::Int(int64_t{1} << 40), std::out_of_range);
    EXPECT_THROW(Util::Long(UINT64_MAX), std::out_of_range);
    EXPECT_THROW(Util::Long(9.3e18), std::out_of_range);
    // A valid prefix is not enough: "1x" fails as a whole and does not give 1.
    for (const char* bad : {"", "abc", "1x", "1.2.3"}) {
        EXPECT_THROW(Util::Int(std::string_view(bad)), std::invalid_argument) << bad;
    }
}

TEST(UtilNumbers, FloatsRoundToTwoDecimalsHalvesToEven) {
    struct Case {
        double v;
        float rounded;
    };
    // 2.125 and 2.375 are exact in binary, so they are true ties: 212.5 hundredths go to 212 and
    // 237.5 to 238.
    const Case cases[] = {
        {2.125, 2.12f}, {2.625, 2.62f}, {2.375, 2.38f}, {-2.125, -2.12f},
        {1.005, 1.0f},  // 1.005 is just below in binary
        {3.14159, 3.14f}, {0.0, 0.0f}, {100.0, 100.0f}, {1e20, 1e20f},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::Float(c.v), c.rounded) << c.v;
    EXPECT_EQ(Util::Float(std::string_view("2.125")), 2.12f);
    // Float lets NaN through, where Int throws on it.
    EXPECT_TRUE(std::isnan(Util::Float(std::nan(""))));
}

TEST(UtilNumbers, BitHelpers) {
    EXPECT_EQ(Util::BitAnd(0b1100, 0b1010), 0b1000);
    EXPECT_EQ(Util::BitOr(0b1100, 0b1010), 0b1110);
    EXPECT_EQ(Util::BitXor(0b1100, 0b1010), 0b0110);
    EXPECT_EQ(Util::BitNot(0), -1);
    EXPECT_TRUE(Util::BitTest(6, 2));
    EXPECT_FALSE(Util::BitTest(6, 1));

    struct Case {
        int32_t value;
        int index;
        bool set;
    };
    // Indexes count from 1, so 1 is the lowest bit and 32 the sign bit, the one bit set in
    // INT32_MIN.
    const Case cases[] = {
        {1, 1, true}, {2, 1, false}, {2, 2, true}, {INT32_MIN, 32, true}, {INT32_MAX, 32, false}, {0, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::CheckBitIndex(c.value, c.index), c.set) << c.value << "@" << c.index;
    EXPECT_EQ(Util::SetBitIndex(0, 1), 1);
    EXPECT_EQ(Util::SetBitIndex(1, 3), 5);
    EXPECT_EQ(Util::SetBitIndex(0, 32), INT32_MIN);
    EXPECT_EQ(Util::SetBitIndex(5, 1), 5);
    for (int bad : {0, 33, -1}) {
        EXPECT_THROW(Util::CheckBitIndex(1, bad), std::out_of_range);
        EXPECT_THROW(Util::SetBitIndex(1, bad), std::out_of_range);
    }
}

TEST(UtilColors, HtmlCodesParseAndFormat) {
    struct Case {
        const char* code;
        Color color;
    };
    // Short codes double each digit, so the alpha 8 in "#0F08" becomes 0x88, which is 136. Names
    // ignore case. Five digits, a non-hex digit or a missing # give white.
    const Case cases[] = {
        {"#FF0000", {1, 0, 0, 1}},
        {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
        {"#fff", {1, 1, 1, 1}},
        {"#0F08", {0, 1, 0, 136 / 255.0f}},
        {"red", {1, 0, 0, 1}},
        {"Navy", {0, 0, 128 / 255.0f, 1}},
        {"#12345", Color::white()},
        {"#GG0000", Color::white()},
        {"FF0000", Color::white()},
        {"", Color::white()},
        {"notacolour", Color::white()},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::GetColorFromHtmlCode(c.code), c.color) << c.code;

    EXPECT_EQ(Util::GetColorHtmlCodeFromColor({1, 0, 0, 1}), "#FF0000FF");
    // Half of 255 is 127.5, written as 128 or 0x80.
    EXPECT_EQ(Util::GetColorHtmlCodeFromColor({0, 0.5f, 1, 0}), "#0080FF00");
    EXPECT_EQ(Util::GetColorHtmlCodeFromColor({2, -1, 0, 1}), "#FF0000FF");  // clamped
    for (const char* code : {"#12AB34CD", "#00000000", "#FFFFFFFF"}) {
        EXPECT_EQ(Util::GetColorHtmlCodeFromColor(Util::GetColorFromHtmlCode(code)), code);
    }
}

}  // namespace
}  // namespace bv::fw

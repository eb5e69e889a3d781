/*
 * Tests Util's text functions: MD5 of strings and files, the suffix of a user id, Base64, URL
 * encoding and query parameters. Encoders and decoders are run in both directions over the same
 * table, so the pair must agree as well as match the fixed text. Strings with zero bytes or UTF-8
 * show that data is handled by length and byte. Malformed Base64 and repeated query names raise
 * std::invalid_argument, while a broken percent escape is kept as text.
 */
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "framework/core/Util.h"
#include "tests/support/TempDir.h"

namespace bv::fw {
namespace {

TEST(UtilHash, Md5OfKnownVectors) {
    struct Case {
        std::string input;
        const char* hex;
    };
    // The last entry needs its explicit length, since the literal alone would give an empty
    // string.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"\xe4\xb8\xad\xe6\x96\x87", "a7bac2239fcdcb3a067903d8077c4a07"},
        {std::string("\0\0", 2), "c4103f122d27677c9db144cae1394a66"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(Util::md5(c.input), c.hex) << c.input;
        // The same file is overwritten for each case, so leftovers of a longer input would change
        // the hash.
        test::WriteFile(dir / "f", c.input);
        EXPECT_EQ(Util::md5file((dir / "f").string()), c.hex) << c.input;
    }
    // Larger than one read buffer.
    std::string big(200000, 'x');
    test::WriteFile(dir / "big", big);
    EXPECT_EQ(Util::md5file((dir / "big").string()), Util::md5(big));
}

TEST(UtilHash, Md5FileFailureIsRaisedWithItsMessage) {
    test::TempDir dir;
    try {
        Util::md5file((dir / "missing").string());
        // Without this the test would pass when no exception is thrown.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "md5file() fail, error:No such file or directory");
    }
    EXPECT_THROW(Util::md5file(dir.str()), std::runtime_error);
}

TEST(UtilText, UidIsTheTextAfterTheLastUnderscore) {
    EXPECT_EQ(Util::Uid("guest_abc_123"), "123");
    EXPECT_EQ(Util::Uid("plain"), "plain");
    EXPECT_EQ(Util::Uid("trailing_"), "");
    EXPECT_EQ(Util::Uid(""), "");
}

TEST(UtilText, Base64RoundTripsAndRejectsBadInput) {
    struct Case {
        std::string text;
        const char* base64;
    };
    // One leftover byte gives two padding signs and two leftover bytes give one.
    const Case cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"},
        {"\xe4\xb8\xad", "5Lit"}, {std::string("\0\xff", 2), "AP8="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::Base64Encode(c.text), c.base64);
        EXPECT_EQ(Util::Base64Decode(c.base64), c.text) << c.base64;
    }
    // The list covers a wrong length, too much padding, padding before the end, and characters
    // outside the alphabet such as a space.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!A==", "=Zm9", "Zm 9"}) {
        EXPECT_THROW(Util::Base64Decode(bad), std::invalid_argument) << bad;
    }
}

TEST(UtilText, UrlEncodingRoundTrips) {
    struct Case {
        std::string text;
        const char* encoded;
    };
    // A space is written as a plus, so a real plus has to become %2B to survive decoding.
    const Case cases[] = {
        {"abc-_.~XYZ09", "abc-_.~XYZ09"},
        {"a b&c=d", "a+b%26c%3Dd"},
        {"\xe4\xb8\xad/?#%", "%E4%B8%AD%2F%3F%23%25"},
        {"+", "%2B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::UrlEncode(c.text), c.encoded);
        EXPECT_EQ(Util::UrlDecode(c.encoded), c.text);
    }
    EXPECT_EQ(Util::UrlDecode("%e4%b8%ad"), "\xe4\xb8\xad");
    // Broken escapes stay as they are.
    EXPECT_EQ(Util::UrlDecode("100%"), "100%");
    EXPECT_EQ(Util::UrlDecode("%zz%4"), "%zz%4");
}

TEST(UtilText, QueryParamsArePercentDecodedAndRepeatsAreErrors) {
    using Params = std::map<std::string, std::string>;
    struct Case {
        const char* uri;
        Params params;
    };
    // Unlike UrlDecode, a plus stays a plus here. A name without an equals sign is dropped, an
    // empty value is kept, and # ends a value.
    const Case cases[] = {
        {"https://game.example/invite?q=AB12&src=share", {{"q", "AB12"}, {"src", "share"}}},
        {"app://open?name=%E4%B8%AD%20x&empty=", {{"name", "\xe4\xb8\xad x"}, {"empty", ""}}},
        {"app://open?a=1#frag", {{"a", "1"}}},
        {"app://open?a+b=c+d", {{"a+b", "c+d"}}},
        {"app://open?novalue&k=v", {{"k", "v"}}},
        {"app://open", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::GetUrlQueryParams(c.uri), c.params) << c.uri;
    EXPECT_THROW(Util::GetUrlQueryParams("app://x?q=1&q=2"), std::invalid_argument);
    // %71 decodes to q, so repeats must be looked for after decoding.
    EXPECT_THROW(Util::GetUrlQueryParams("app://x?q=1&%71=2"), std::invalid_argument);
}

TEST(UtilText, QueryParamsFindExactlyTheMatchesOfThePattern) {
    // The regex serves as the reference. Group 2 is a non-empty name after ? or &, group 3 a value
    // ending before &, = or #. In "?a=b=c&d=e" it finds a=b, skips "=c" and finds d=e. A # ends
    // only the value, so "#&c=3" still gives c.
    const std::regex pattern("[\\?&](([^&=]+)=([^&=#]*))");
    for (std::string uri : {"?a=b=c&d=e", "?=x&y=1", "??a=1", "&&a=&b=2#&c=3", "?a?b=c", "x?a#b=c&d",
                            "?a=1&", "?&=&a==b", "=a&b", "?a%3D=%26", "#?a=b#c"}) {
        std::map<std::string, std::string> expected;
        for (auto it = std::sregex_iterator(uri.begin(), uri.end(), pattern); it != std::sregex_iterator(); ++it) {
            expected.emplace(Util::UrlDecode((*it)[2].str()), Util::UrlDecode((*it)[3].str()));
        }
        EXPECT_EQ(Util::GetUrlQueryParams(uri), expected) << uri;
    }
    // A long link (std::regex overflows the stack on this).
    std::string longValue(300000, 'v');
    auto params = Util::GetUrlQueryParams("app://x?big=" + longValue + "&" + std::string(300000, 'n'));
    // The long run of n has no equals sign, so only big is stored.
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params["big"], longValue);
}

}  // namespace
}  // namespace bv::fw

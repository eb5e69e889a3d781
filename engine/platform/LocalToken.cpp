/*
 * Turns JSON claims into token text and back. MakeLocalToken() serializes, encodes and prefixes;
 * ReadLocalToken() undoes these steps in reverse and returns nothing at the first one that fails.
 */
#include "engine/platform/LocalToken.h"

#include <array>

namespace bv {
namespace {

// A character's position is its 6-bit value. Decode() builds its reverse map from this same array,
// so the two directions cannot drift apart.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr const char* kPrefix = "local.";

std::string Encode(const std::string& in) {
    std::string out;
    size_t i = 0;
    // Three bytes become four characters: "Man" is 0x4D616E, split into 19, 22, 5, 46, which gives
    // "TWFu".
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // No padding is written: one leftover byte gives two characters ("M" becomes "TQ"), two give
    // three.
    if (i + 1 == in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (i + 2 == in.size()) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> Decode(const std::string& in) {
    std::array<int, 256> map;
    map.fill(-1);
    for (int i = 0; i < 64; ++i) map[uint8_t(kAlphabet[i])] = i;
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        int v = map[uint8_t(c)];
        // Anything outside the alphabet, including '=', rejects the whole text.
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        // For "TQ", T brings 6 bits and Q makes 12; the top 8 are 77, 'M', and the 4 spare bits
        // are dropped. Older bits shifted out of acc have already been written.
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace

// dump() throws if a claim holds text that is not valid UTF-8.
std::string MakeLocalToken(const nlohmann::json& claims) { return kPrefix + Encode(claims.dump()); }

std::optional<nlohmann::json> ReadLocalToken(const std::string& token) {
    if (token.rfind(kPrefix, 0) != 0) return std::nullopt;
    // 6 is the length of kPrefix; the two must change together.
    auto text = Decode(token.substr(6));
    if (!text) return std::nullopt;
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    auto claims = nlohmann::json::parse(*text, nullptr, false);
    if (claims.is_discarded() || !claims.is_object()) return std::nullopt;
    return claims;
}

LocalProviderAccount ProviderAccountFromJson(const nlohmann::json& j, const std::string& fallbackId) {
    LocalProviderAccount a;
    auto text = [&](const char* key) { return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string(); };
    a.id = text("id");
    // Only the id has a fallback. Passing an empty one lets the caller detect a missing id.
    if (a.id.empty()) a.id = fallbackId;
    a.email = text("email");
    a.name = text("name");
    a.photo = text("photo");
    return a;
}

}  // namespace bv

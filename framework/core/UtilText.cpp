// Hashing, identifiers and the text and link encodings of Util.
#include "framework/core/Util.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace bv::fw {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lets unique_ptr free the context, also when the Md5 constructor throws after creating it.
struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Feed data with any number of update calls, then call hex once: it finalises the context, which
// takes no more data afterwards.
class Md5 {
public:
    Md5() : m_Ctx(EVP_MD_CTX_new()) {
        if (!m_Ctx || EVP_DigestInit_ex(m_Ctx.get(), EVP_md5(), nullptr) != 1) {
            throw std::runtime_error("md5: the digest is not available");
        }
    }
    void update(const void* data, size_t size) { EVP_DigestUpdate(m_Ctx.get(), data, size); }
    std::string hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(m_Ctx.get(), digest, &size);
        std::string out;
        for (unsigned int i = 0; i < size; ++i) {
            // The high half goes first, so byte 0xA7 becomes "a7"; the 16 digest bytes give 32
            // characters.
            out += kHex[digest[i] >> 4];
            out += kHex[digest[i] & 15];
        }
        return out;
    }

private:
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> m_Ctx;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX sequences; a '%' not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text, so a cut-off "%4" at the end is copied as it
        // stands. "%41" gives 4 * 16 + 1 = 65, the letter A.
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Steps over the two digits and never looks at the output again, so "%2541" becomes
            // "%41" and not "A".
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string Util::md5(std::string_view s) {
    Md5 digest;
    digest.update(s.data(), s.size());
    return digest.hex();
}

std::string Util::md5file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("md5file() fail, error:" + std::string(std::strerror(errno)));
    Md5 digest;
    std::array<char, 64 * 1024> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last, partly filled read already marks the stream as failed, but its bytes still
        // count and must be digested before the loop ends.
        if (in.gcount() > 0) digest.update(buffer.data(), static_cast<size_t>(in.gcount()));
    }
    // Reaching the end of the file is the one regular way out of the loop. Otherwise the read
    // broke off, and a digest of half a file must not be returned; EIO stands in when errno is
    // zero.
    if (in.bad() || !in.eof()) {
        throw std::runtime_error("md5file() fail, error:" + std::string(std::strerror(errno ? errno : EIO)));
    }
    return digest.hex();
}

std::string Util::Uid(std::string_view uid) {
    // Keeps what follows the last underscore: "a_b_42" gives "42", and text without an underscore
    // is returned whole.
    auto underscore = uid.rfind('_');
    return std::string(underscore == std::string_view::npos ? uid : uid.substr(underscore + 1));
}

std::string Util::Base64Encode(std::string_view text) {
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22,
        // 5, 46 and so "TWFu".
        uint32_t n = (uint8_t(text[i]) << 16) | (uint8_t(text[i + 1]) << 8) | uint8_t(text[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kBase64[(n >> shift) & 63];
    }
    // One or two bytes remain; the missing bits are zero and '=' fills the group: "M" gives "TQ=="
    // and "Ma" gives "TWE=".
    if (size_t left = text.size() - i) {
        uint32_t n = uint8_t(text[i]) << 16;
        if (left == 2) n |= uint8_t(text[i + 1]) << 8;
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += left == 2 ? kBase64[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Util::Base64Decode(std::string_view base64) {
    auto bad = [&]() -> std::string {
        throw std::invalid_argument("Base64Decode: \"" + std::string(base64.substr(0, 64)) + "\" is not base64");
    };
    if (base64.size() % 4 != 0) return bad();
    std::string out;
    out.reserve(base64.size() / 4 * 3);
    for (size_t i = 0; i < base64.size(); i += 4) {
        std::string_view quad = base64.substr(i, 4);
        int pad = 0;
        // Padding counts only in the last group. An '=' elsewhere is looked up like other
        // characters, is not in the alphabet and is refused.
        if (i + 4 == base64.size()) pad = quad[3] != '=' ? 0 : quad[2] != '=' ? 1 : 2;
        uint32_t n = 0;
        for (int j = 0; j < 4; ++j) {
            uint32_t v = 0;
            if (j < 4 - pad) {
                // strchr would match a null character against the end of the alphabet string and
                // yield index 64, so it is ruled out first.
                const char* at = quad[j] ? std::strchr(kBase64, quad[j]) : nullptr;
                if (!at) return bad();
                v = static_cast<uint32_t>(at - kBase64);
            }
            // Padded places shift in zeros, which keeps the real bytes in position: "TQ==" gives
            // 19, 16, 0, 0, and the top byte is 77, "M".
            n = (n << 6) | v;
        }
        out += static_cast<char>(n >> 16);
        if (pad < 2) out += static_cast<char>((n >> 8) & 255);
        if (pad < 1) out += static_cast<char>(n & 255);
    }
    return out;
}

std::string Util::UrlEncode(std::string_view text) {
    std::string out;
    // Bytes are taken as unsigned because a negative char would index outside kHex. A space
    // becomes '+', which UrlDecode turns back.
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += static_cast<char>(std::toupper(kHex[c >> 4]));
            out += static_cast<char>(std::toupper(kHex[c & 15]));
        }
    }
    return out;
}

std::string Util::UrlDecode(std::string_view text) { return PercentDecode(text, true); }

// Every match of "[\\?&](([^&=]+)=([^&=#]*))", found by a linear scan: std::regex recurses per
// character and overflows the stack on long links.
std::map<std::string, std::string> Util::GetUrlQueryParams(const std::string& uri) {
    std::map<std::string, std::string> params;
    size_t pos = 0;
    while ((pos = uri.find_first_of("?&", pos)) != std::string::npos) {
        size_t nameEnd = uri.find_first_of("&=", pos + 1);
        if (nameEnd == std::string::npos) break;
        // A name that is empty or has no '=' is skipped by moving one character on: in "?flag&b=2"
        // the next search stops at '&' and still finds b.
        if (nameEnd == pos + 1 || uri[nameEnd] != '=') {
            ++pos;
            continue;
        }
        // When no delimiter follows, find_first_of returns npos, the largest size_t, and the
        // minimum is the end of the text.
        size_t valueEnd = std::min(uri.find_first_of("&=#", nameEnd + 1), uri.size());
        std::string name = PercentDecode(std::string_view(uri).substr(pos + 1, nameEnd - pos - 1), false);
        // Unlike in UrlDecode, a '+' in names and values stays a plus.
        std::string value = PercentDecode(std::string_view(uri).substr(nameEnd + 1, valueEnd - nameEnd - 1), false);
        // Names are compared after decoding, so "a" and "%61" count as a repeat.
        if (!params.emplace(name, std::move(value)).second) {
            throw std::invalid_argument("GetUrlQueryParams: the query name \"" + name + "\" is repeated");
        }
        // Resumes on the delimiter itself, since an '&' there opens the next pair: in "?a=1&b=2"
        // the first value ends at 4, where b's search begins.
        pos = valueEnd;
    }
    return params;
}

}  // namespace bv::fw

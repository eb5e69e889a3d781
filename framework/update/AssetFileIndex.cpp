/*
 * Turns index text into an AssetFileIndex and back, and puts that text on disk. Parse takes the
 * first line as the bundle version and each later line as name|version|hash|size|state; an
 * exception on the way becomes a logged message and a null result. ToText writes the same layout,
 * which Dump sends to a temporary sibling that replaces the target only after it is synced and
 * closed. Entries pairs an ordered deque with a name map pointing into it.
 */
#include "framework/update/AssetFileIndex.h"

#include "framework/core/Debugger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"

namespace bv::fw {

namespace {

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Decimal int with optional blanks around it and an optional sign.
int ParseInt(std::string_view s, const char* what, size_t line) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    bool negative = false;
    if (b < e && (s[b] == '+' || s[b] == '-')) negative = s[b++] == '-';
    if (b == e) throw ParseError(std::string("missing ") + what + " on line " + std::to_string(line));
    int64_t v = 0;
    for (size_t i = b; i < e; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            throw ParseError(std::string("bad ") + what + " '" + std::string(s) + "' on line " + std::to_string(line));
        }
        v = v * 10 + (s[i] - '0');
        // Checked per digit so that v cannot overflow 64 bits however long the input is. The bound
        // is one above the int maximum because the sign is applied later: 2147483648 passes here,
        // then is accepted below with a minus and rejected without one.
        if (v > int64_t{std::numeric_limits<int>::max()} + 1) {
            throw ParseError(std::string(what) + " out of range on line " + std::to_string(line));
        }
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max()) {
        throw ParseError(std::string(what) + " out of range on line " + std::to_string(line));
    }
    return static_cast<int>(v);
}

// Splits like a text reader: "\n", "\r\n" or a lone "\r" end a line; a final terminator does
// not start another (empty) line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(text.substr(start, i - start));
            // A "\r\n" pair is stepped over as one terminator; taken singly it would yield an
            // extra empty line, which ParseEntry rejects.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

AssetInfo ParseEntry(std::string_view line, size_t lineNo) {
    std::string_view fields[5];
    size_t n = 0, start = 0;
    // i runs one past the last character so that the end of the line closes the final field. The
    // loop stops at the fifth field, so "a|1|h|2|0|x" gives state "0" and ignores the rest.
    for (size_t i = 0; i <= line.size() && n < 5; ++i) {
        if (i == line.size() || line[i] == '|') {
            fields[n++] = line.substr(start, i - start);
            start = i + 1;
        }
    }
    if (n < 5) throw ParseError("line " + std::to_string(lineNo) + " has fewer than five fields");
    AssetInfo info;
    info.name = std::string(fields[0]);
    info.version = ParseInt(fields[1], "version", lineNo);
    info.hash = std::string(fields[2]);
    info.size = ParseInt(fields[3], "size", lineNo);
    info.state = ParseInt(fields[4], "state", lineNo);
    return info;
}

// write may take only part of the text, so the loop resumes at the first unwritten byte. On false,
// errno still holds the cause for Dump to log.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

const AssetInfo* AssetFileIndex::Entries::find(std::string_view name) const {
    auto it = m_ByName.find(std::string(name));
    return it == m_ByName.end() ? nullptr : it->second;
}

AssetInfo* AssetFileIndex::Entries::find(std::string_view name) {
    auto it = m_ByName.find(std::string(name));
    return it == m_ByName.end() ? nullptr : it->second;
}

bool AssetFileIndex::Entries::add(AssetInfo info) {
    if (m_ByName.count(info.name)) return false;
    m_Order.push_back(std::move(info));
    // The map points into the deque, whose elements stay put under push_back. The key is read from
    // the stored entry because info has been moved from.
    m_ByName.emplace(m_Order.back().name, &m_Order.back());
    return true;
}

std::unique_ptr<AssetFileIndex> AssetFileIndex::Parse(std::string_view text) {
    try {
        auto lines = SplitLines(text);
        if (lines.empty()) throw ParseError("no version line");
        auto index = std::make_unique<AssetFileIndex>(ParseInt(lines[0], "bundle version", 1));
        for (size_t i = 1; i < lines.size(); ++i) {
            AssetInfo info = ParseEntry(lines[i], i + 1);
            // Copied first because info is moved from even when add refuses it, and the error
            // needs the name.
            std::string name = info.name;
            if (!index->_assetInfos.add(std::move(info))) {
                throw ParseError("name '" + name + "' occurs twice (line " + std::to_string(i + 1) + ")");
            }
        }
        return index;
    } catch (const std::exception& e) {
        Debugger::LogError(std::string("Parse AssetFileIndex Exception ") + e.what());
        return nullptr;
    }
}

std::string AssetFileIndex::ToText() const {
    std::string out = std::to_string(_bundleVersion) + "\n";
    for (const AssetInfo& a : _assetInfos) {
        out += a.name + "|" + std::to_string(a.version) + "|" + a.hash + "|" + std::to_string(a.size) + "|" +
               std::to_string(a.state) + "\n";
    }
    return out;
}

bool AssetFileIndex::Dump(const std::string& output) const {
    const std::string text = ToText();
    std::random_device rd;
    // Same directory as output, so the rename stays within one file system; the process id and
    // random number keep concurrent writers apart.
    const std::string temp = output + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
    auto fail = [&](const char* step) {
        Log::Error("Dump AssetFileIndex failed (" + std::string(step) + ") " + output + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    };
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create");
    // Synced before the rename so that the new name does not reach the disk ahead of its contents.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        // close may overwrite errno, from which fail reports the write or fsync error.
        int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("write");
    }
    if (::close(fd) != 0) return fail("close");
    if (::rename(temp.c_str(), output.c_str()) != 0) return fail("rename");
    // The rename itself must reach the disk too.
    size_t slash = output.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::unique_ptr<AssetFileIndex> AssetFileIndex::Clone() const {
    auto copy = std::make_unique<AssetFileIndex>(_bundleVersion);
    // Entries are added one by one since a copied map would still point into this object's deque.
    for (const AssetInfo& a : _assetInfos) copy->_assetInfos.add(a);
    return copy;
}

}  // namespace bv::fw

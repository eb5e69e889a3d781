/*
 * Keeps a text table of size, modification time and MD5 per file name, so an unchanged file need
 * not be hashed again. Load replaces the table from disk, StampOf reads a file's current stamp,
 * and TrustedMd5 returns the stored hash only if that stamp equals the recorded one. Set adds or
 * replaces an entry, and Save writes the table in m_Order's order.
 */
#include "framework/update/WrittenFileRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "framework/core/Debugger.h"

namespace bv::fw {

namespace {

constexpr const char* kHeader = "bvrecords 1";

bool ParseInt(std::string_view text, int64_t& out) {
    // from_chars stops at the first non-digit without an error, so the end check is what rejects
    // "12x"; empty text fails through ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<FileStamp> WrittenFileRecords::StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Seconds and nanoseconds merge into one count: 2 s and 5 ns give 2000000005.
    return FileStamp{static_cast<int64_t>(st.st_size),
                     static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void WrittenFileRecords::Load(const std::string& path) {
    m_Records.clear();
    m_Order.clear();
    m_Dirty = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return;
    // name|size|mtime|md5 - the name is last-but-three so a '|' in it cannot shift the numbers.
    while (std::getline(in, line)) {
        // Splitting from the right, "a|b|10|5|ff" gives md5 "ff", mtime 5, size 10 and name "a|b".
        // The zero checks keep c3 - 1 and c2 - 1 from wrapping round to npos, which would search
        // the whole line again.
        size_t c3 = line.rfind('|');
        size_t c2 = c3 == std::string::npos || c3 == 0 ? std::string::npos : line.rfind('|', c3 - 1);
        size_t c1 = c2 == std::string::npos || c2 == 0 ? std::string::npos : line.rfind('|', c2 - 1);
        if (c1 == std::string::npos || c1 == 0) continue;
        Record record;
        if (!ParseInt(std::string_view(line).substr(c1 + 1, c2 - c1 - 1), record.stamp.size) ||
            !ParseInt(std::string_view(line).substr(c2 + 1, c3 - c2 - 1), record.stamp.mtimeNs))
            continue;
        record.md5 = line.substr(c3 + 1);
        std::string name = line.substr(0, c1);
        // For a repeated name the first line wins, and m_Order gets the name once.
        if (m_Records.emplace(name, std::move(record)).second) m_Order.push_back(std::move(name));
    }
}

bool WrittenFileRecords::Save(const std::string& path) const {
    std::string text = std::string(kHeader) + "\n";
    for (const auto& name : m_Order) {
        auto it = m_Records.find(name);
        // Erase leaves the name in m_Order, so names without a record are skipped here.
        if (it == m_Records.end()) continue;
        text += name + "|" + std::to_string(it->second.stamp.size) + "|" + std::to_string(it->second.stamp.mtimeNs) +
                "|" + it->second.md5 + "\n";
    }
    std::random_device rd;
    // The temporary sits beside the target, so the rename stays within one directory and replaces
    // the old file in one step.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < text.size();) {
        // write may accept only part of the text; done marks where the next call resumes.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        Debugger::LogError("UpdateManager: cannot write " + path + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
    }
    return ok;
}

std::optional<std::string> WrittenFileRecords::TrustedMd5(const std::string& name, const FileStamp& stamp) const {
    auto it = m_Records.find(name);
    if (it == m_Records.end() || !(it->second.stamp == stamp)) return std::nullopt;
    return it->second.md5;
}

void WrittenFileRecords::Set(const std::string& name, const FileStamp& stamp, std::string md5) {
    auto [it, inserted] = m_Records.try_emplace(name);
    // A known name keeps its place in the order.
    if (inserted) m_Order.push_back(name);
    it->second = Record{stamp, std::move(md5)};
    m_Dirty = true;
}

}  // namespace bv::fw

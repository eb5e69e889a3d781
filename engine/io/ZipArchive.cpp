/*
 * Reads entries out of zip files through libzip, keeping opened archives in one cache keyed by
 * path. Open compares the file's present stamp with the one stored at opening and either returns
 * the shared archive or opens and caches a new one. An entry request passes the name check,
 * becomes a libzip index and then a ZipEntryReader, which readEntry drains in a loop. Each reader
 * co-owns its archive, so a handle closes only when both the cache and the readers have let go.
 */
#include "engine/io/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bv {

namespace {

// Holds owning pointers, so an archive stays open without any reader until it is replaced, erased
// or cleared.
std::map<std::string, std::shared_ptr<ZipArchive>>& Cache() {
    static std::map<std::string, std::shared_ptr<ZipArchive>> cache;
    return cache;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

ZipEntryReader::ZipEntryReader(std::shared_ptr<ZipArchive> archive, zip_file* file, uint64_t size)
    : m_Archive(std::move(archive)), m_File(file), m_Size(size) {}

ZipEntryReader::~ZipEntryReader() {
    // This body runs before the members are destroyed, so the entry is closed while m_Archive
    // still keeps the zip handle open.
    if (m_File) zip_fclose(m_File);
}

int64_t ZipEntryReader::read(char* buffer, uint64_t capacity) {
    if (!m_File) return -1;
    zip_int64_t n = zip_fread(m_File, buffer, capacity);
    if (n < 0) {
        const char* why = zip_error_strerror(zip_file_get_error(m_File));
        m_Error = std::string("Cannot read zip entry: ") + (why ? why : "unknown error");
        return -1;
    }
    // Only bytes really delivered count; a failed read leaves the position where it was.
    m_Position += static_cast<uint64_t>(n);
    return n;
}

ZipArchive::ZipArchive(std::string path, zip* handle, FileStamp stamp)
    : m_Path(std::move(path)), m_Zip(handle), m_Stamp(stamp) {}

ZipArchive::~ZipArchive() {
    // Closes the handle without writing anything back, which fits the read-only open.
    if (m_Zip) zip_discard(m_Zip);
}

// Fails for anything but a regular file, so a directory is refused here. The time is kept in
// nanoseconds: 2 s plus 5 ns becomes 2000000005.
bool ZipArchive::StampOf(const std::string& path, FileStamp& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = static_cast<uint64_t>(st.st_size);
    out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

std::shared_ptr<ZipArchive> ZipArchive::Open(const std::string& path, std::string* error) {
    FileStamp stamp;
    if (!StampOf(path, stamp)) {
        Cache().erase(path);
        SetError(error, "Cannot open zip file " + path + ": " + std::strerror(errno ? errno : ENOENT));
        return nullptr;
    }
    auto& cache = Cache();
    auto it = cache.find(path);
    // NOTE: a rewritten package gets a fresh handle; readers of the old one keep theirs alive.
    if (it != cache.end() && it->second->m_Stamp == stamp) return it->second;

    // The stamp was taken before this open. If the file is replaced in between, the stored stamp
    // is the older one and the next Open sees a difference and reopens.
    int code = 0;
    zip* handle = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!handle) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        // The text belongs to err, so the message must be put together before zip_error_fini.
        SetError(error, "Cannot open zip file " + path + ": " + zip_error_strerror(&err));
        zip_error_fini(&err);
        cache.erase(path);
        return nullptr;
    }
    // The shared_ptr must exist from the start, because openEntry relies on shared_from_this. The
    // constructor is private, which rules out make_shared.
    std::shared_ptr<ZipArchive> archive(new ZipArchive(path, handle, stamp));
    cache[path] = archive;
    return archive;
}

void ZipArchive::ClearCache() { Cache().clear(); }

size_t ZipArchive::CachedCount() { return Cache().size(); }

bool ZipArchive::IsSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    // indexOf passes the name on as a C string, so an embedded NUL would cut it short and find a
    // different entry.
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the size, and yields an empty segment.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// Gives -1 both for a refused name and for one that is absent.
int64_t ZipArchive::indexOf(const std::string& name) const {
    if (!IsSafeEntryName(name)) return -1;
    return zip_name_locate(m_Zip, name.c_str(), ZIP_FL_ENC_GUESS);
}

bool ZipArchive::contains(const std::string& name) const { return indexOf(name) >= 0; }

int64_t ZipArchive::entrySize(const std::string& name) const {
    int64_t index = indexOf(name);
    if (index < 0) return -1;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_Zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    return static_cast<int64_t>(st.size);
}

std::unique_ptr<ZipEntryReader> ZipArchive::openEntry(const std::string& name, std::string* error) {
    if (!IsSafeEntryName(name)) {
        SetError(error, "Bad zip entry name: " + name);
        return nullptr;
    }
    int64_t size = entrySize(name);
    if (size < 0) {
        SetError(error, "No entry " + name + " in " + m_Path);
        return nullptr;
    }
    zip_file* file = zip_fopen_index(m_Zip, static_cast<zip_uint64_t>(indexOf(name)), 0);
    if (!file) {
        const char* why = zip_error_strerror(zip_get_error(m_Zip));
        SetError(error, "Cannot open entry " + name + " in " + m_Path + ": " + (why ? why : "unknown error"));
        return nullptr;
    }
    return std::unique_ptr<ZipEntryReader>(
        new ZipEntryReader(shared_from_this(), file, static_cast<uint64_t>(size)));
}

// If the entry cannot be opened, out is untouched; if a later step fails, it holds the bytes read
// so far.
bool ZipArchive::readEntry(const std::string& name, std::string& out, std::string* error) {
    auto reader = openEntry(name, error);
    if (!reader) return false;
    // NOTE: the recorded size comes from the file, so grow as bytes arrive instead of trusting it.
    out.clear();
    // Reserves at most 67108864 bytes (64 MiB) up front; larger entries grow by appending.
    out.reserve(static_cast<size_t>(std::min<uint64_t>(reader->size(), 1u << 26)));
    char buffer[64 * 1024];
    for (;;) {
        int64_t n = reader->read(buffer, sizeof buffer);
        if (n < 0) {
            SetError(error, reader->error());
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    if (out.size() != reader->size()) {
        SetError(error, "Zip entry " + name + " does not match its recorded size");
        return false;
    }
    return true;
}

}  // namespace bv

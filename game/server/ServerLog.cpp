/*
 * Writes log lines, each with a local time stamp, to the file given to Open or else to stderr. An
 * unset m_File selects stderr, so Line works without Open.
 */
#include "ServerLog.h"

#include <chrono>
#include <ctime>

namespace game {

bool ServerLog::Open(const std::string& path) {
    if (path.empty()) return true;
    m_File = std::fopen(path.c_str(), "a");
    return m_File != nullptr;
}

ServerLog::~ServerLog() {
    if (m_File) std::fclose(m_File);
}

void ServerLog::Line(const std::string& text) {
    auto now = std::chrono::system_clock::now();
    // The remainder is the part of the current second: 5123 ms gives 123, printed as ".123".
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    std::FILE* out = m_File ? m_File : stderr;
    std::fprintf(out, "%s %s\n", stamp, text.c_str());
    std::fflush(out);
}

}  // namespace game

/*
 * Fans each log entry out to stderr and to a list of sinks, all held in one process-wide state
 * behind one mutex. Log::Write copies what it needs under that lock and calls the sinks after
 * releasing it, so two threads' entries may reach different sinks in different orders. LogCapture
 * guards its own entries with a second mutex, because writers and readers can be on different
 * threads.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace bv {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool console = true;
    ConsoleLogSink consoleSink;
};

// Built on the first call, so static initialisers elsewhere can already log.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

std::string_view ToString(LogType type) {
    switch (type) {
        case LogType::Info: return "Info";
        case LogType::Warning: return "Warning";
        case LogType::Error: return "Error";
        case LogType::Exception: return "Exception";
    }
    // Reached only by a value outside the enum. The views all refer to string literals, which is
    // why the sinks can hand data() to fprintf as a terminated string.
    return "Info";
}

void Log::Write(LogType type, std::string_view msg) {
    LogEntry entry{type, std::string(msg)};
    LogState& s = state();
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool console;
    {
        // The lock ends before a sink runs: the mutex is not recursive, so a sink that itself logs
        // would deadlock under it. The copied pointers keep a sink alive if it is removed
        // meanwhile; it may still get this entry.
        std::lock_guard lock(s.mutex);
        sinks = s.sinks;
        console = s.console;
    }
    if (console) s.consoleSink.write(entry);
    for (auto& sink : sinks) sink->write(entry);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(state().mutex);
    state().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(state().mutex);
    auto& sinks = state().sinks;
    // Drops every registration of this sink; one that was not registered changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().console = enabled;
}

void ConsoleLogSink::write(const LogEntry& entry) {
    static std::mutex consoleMutex;
    std::lock_guard lock(consoleMutex);
    std::fprintf(stderr, "[%s] %s\n", ToString(entry.type).data(), entry.message.c_str());
}

// A failed open leaves m_File null, and write then drops its entries.
FileLogSink::FileLogSink(const std::string& path) { m_File = std::fopen(path.c_str(), "a"); }

FileLogSink::~FileLogSink() {
    if (m_File) std::fclose(m_File);
}

void FileLogSink::write(const LogEntry& entry) {
    if (!m_File) return;
    std::fprintf(m_File, "[%s] %s\n", ToString(entry.type).data(), entry.message.c_str());
    std::fflush(m_File);
}

std::shared_ptr<LogCapture> LogCapture::Start() {
    auto capture = std::make_shared<LogCapture>();
    // The sink list now shares ownership, so the capture keeps collecting until stop(), even if
    // the caller lets go of its pointer.
    Log::AddSink(capture);
    return capture;
}

void LogCapture::stop() { Log::RemoveSink(shared_from_this()); }

void LogCapture::write(const LogEntry& entry) {
    std::lock_guard lock(m_Mutex);
    m_Entries.push_back(entry);
}

std::vector<LogEntry> LogCapture::entries() const {
    std::lock_guard lock(m_Mutex);
    return m_Entries;
}

std::vector<std::string> LogCapture::messages(LogType type) const {
    std::lock_guard lock(m_Mutex);
    std::vector<std::string> out;
    for (const auto& e : m_Entries)
        if (e.type == type) out.push_back(e.message);
    return out;
}

// Case-sensitive. An empty text matches as soon as there is one entry.
bool LogCapture::contains(std::string_view text) const {
    std::lock_guard lock(m_Mutex);
    for (const auto& e : m_Entries)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::contains(LogType type, std::string_view text) const {
    std::lock_guard lock(m_Mutex);
    for (const auto& e : m_Entries)
        if (e.type == type && e.message.find(text) != std::string::npos) return true;
    return false;
}

size_t LogCapture::count(LogType type) const {
    std::lock_guard lock(m_Mutex);
    return static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                             [&](const LogEntry& e) { return e.type == type; }));
}

void LogCapture::clear() {
    std::lock_guard lock(m_Mutex);
    m_Entries.clear();
}

}  // namespace bv

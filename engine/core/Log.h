#pragma once
// The engine log: entries of four kinds fanned out to sinks (console, file, in-memory capture).
// Thread-safe: worker and I/O threads may log.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

enum class LogType { Info, Warning, Error, Exception };
std::string_view ToString(LogType type);

struct LogEntry {
    LogType type;
    std::string message;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogEntry& entry) = 0;
};

class Log {
public:
    static void Info(std::string_view msg) { Write(LogType::Info, msg); }
    static void Warning(std::string_view msg) { Write(LogType::Warning, msg); }
    static void Error(std::string_view msg) { Write(LogType::Error, msg); }
    static void Exception(std::string_view msg) { Write(LogType::Exception, msg); }
    static void Write(LogType type, std::string_view msg);

    // Sinks are shared so a test capture can outlive its registration.
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // Console output (stderr); on by default.
    static void SetConsoleEnabled(bool enabled);
};

// Writes "[Type] message" lines to stderr.
class ConsoleLogSink : public LogSink {
public:
    void write(const LogEntry& entry) override;
};

// Appends "[Type] message" lines to a file, flushing each entry.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool isOpen() const { return m_File != nullptr; }
    void write(const LogEntry& entry) override;

private:
    std::FILE* m_File = nullptr;
};

// Keeps entries in memory; tests read them. Registers itself for its lifetime.
class LogCapture : public LogSink, public std::enable_shared_from_this<LogCapture> {
public:
    static std::shared_ptr<LogCapture> Start();
    void stop();
    void write(const LogEntry& entry) override;

    std::vector<LogEntry> entries() const;
    std::vector<std::string> messages(LogType type) const;
    bool contains(std::string_view text) const;
    bool contains(LogType type, std::string_view text) const;
    size_t count(LogType type) const;
    void clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<LogEntry> m_Entries;
};

}  // namespace bv

#pragma once
// One local analytics service's record: each call it got as one JSON line in "<name>.jsonl" under
// the data root, and, when a collector URL is set, the lines POSTed in batches. What has reached the
// collector is kept as a byte offset in "<name>.sent", written after each accepted batch, so a
// collector that is down only delays lines, across restarts too.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace bv {

class WebRequest;

class JsonLinesSink {
public:
    explicit JsonLinesSink(std::string path);
    ~JsonLinesSink();
    JsonLinesSink(const JsonLinesSink&) = delete;
    JsonLinesSink& operator=(const JsonLinesSink&) = delete;

    // Any thread.
    void append(const nlohmann::ordered_json& line);
    void flush();
    uint64_t linesWritten() const;

    // A JSON array of at most batchLines lines per POST; empty url: no uploads.
    void setCollector(std::string url, size_t batchLines = 200);
    // Main thread, once per frame: starts the next batch or finishes the one in flight.
    void pump();
    uint64_t sentBytes() const { return m_Sent; }
    bool uploadInFlight() const { return m_Request != nullptr; }
    const std::string& path() const { return m_Path; }

private:
    void repairAtOpen();
    void startBatch();
    void writeSentOffset();

    std::string m_Path;
    mutable std::mutex m_Mutex;
    std::string m_Buffer;
    std::FILE* m_File = nullptr;
    uint64_t m_Lines = 0;
    std::string m_CollectorUrl;
    size_t m_BatchLines = 200;
    uint64_t m_Sent = 0;
    uint64_t m_BatchEnd = 0;
    std::unique_ptr<WebRequest> m_Request;
    double m_RetryAt = 0;
};

}  // namespace bv

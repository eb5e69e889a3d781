/*
 * Appends JSON values to a file, one per line, and uploads that file in batches once a collector
 * URL is set. append() gathers lines in memory and writes them out at 64 KiB or on flush(), while
 * each pump() call moves the upload on by one step with at most one request in flight. Progress is
 * a byte offset into the file, kept in a companion .sent file so that a restart carries on from
 * there. The mutex covers the buffer and the line count but not the upload state, so
 * setCollector() and pump() have to stay on one thread.
 */
#include "engine/platform/JsonLinesSink.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/WebRequest.h"

namespace bv {
namespace {

constexpr size_t kFlushBytes = 64 * 1024;
// Counted in calls of pump(), not in time.
constexpr int kRetryFrames = 60;

bool WriteWhole(const std::string& path, const std::string& text) {
    AtomicFileWriter w;
    return w.open(path) && w.write(text.data(), text.size()) && w.commit();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

JsonLinesSink::JsonLinesSink(std::string path) : m_Path(std::move(path)) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_Path).parent_path(), ec);
    // Comes before the append handle is opened, since a repair rewrites the whole file by its
    // path.
    repairAtOpen();
    m_File = std::fopen(m_Path.c_str(), "ab");
    if (!m_File) Log::Error("Analytics record " + m_Path + " cannot be opened; its lines are dropped");
}

JsonLinesSink::~JsonLinesSink() {
    flush();
    if (m_File) std::fclose(m_File);
}

// A killed process can leave half a line; anything that is not a JSON line is dropped so the
// collector is never sent a broken batch.
void JsonLinesSink::repairAtOpen() {
    std::string text = ReadAll(m_Path);
    std::string kept;
    size_t dropped = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        bool complete = end != std::string::npos;
        std::string_view line(text.data() + pos, (complete ? end : text.size()) - pos);
        // A last line without its newline is dropped even if it parses, as the next append would
        // otherwise be joined to it.
        if (complete && !line.empty() && nlohmann::json::accept(line)) {
            kept.append(line);
            kept += '\n';
            // Lines from earlier runs count too, so linesWritten() covers the whole file.
            ++m_Lines;
        } else if (!line.empty()) {
            ++dropped;
        }
        pos = complete ? end + 1 : text.size();
    }
    std::string sentText = ReadAll(m_Path + ".sent");
    bool sentOk = !sentText.empty();
    uint64_t sent = 0;
    if (sentOk) {
        try {
            size_t used = 0;
            sent = std::stoull(sentText, &used);
            // The whole text must be used up by the number, and the offset must lie within the
            // kept bytes and just after a newline. With two kept lines of 2 characters each, 0, 3
            // and 6 pass but 4 does not.
            sentOk = used == sentText.size() && sent <= kept.size() && (sent == 0 || kept[sent - 1] == '\n');
        } catch (const std::exception&) {
            sentOk = false;
        }
    }
    if (dropped > 0) {
        Log::Error("Analytics record " + m_Path + " was damaged: " + std::to_string(dropped) +
                   " broken lines dropped, the rest kept");
        if (!WriteWhole(m_Path, kept)) Log::Error("Analytics record " + m_Path + " cannot be rewritten");
        // The offset counted bytes of the old file; send everything kept again rather than lose any.
        sentOk = false;
        sent = 0;
    }
    if (!sentText.empty() && !sentOk)
        Log::Error("Analytics upload offset " + m_Path + ".sent was damaged; unsent lines are counted from the start");
    m_Sent = sentOk ? sent : 0;
}

void JsonLinesSink::append(const nlohmann::ordered_json& line) {
    std::lock_guard lock(m_Mutex);
    m_Buffer += line.dump();
    m_Buffer += '\n';
    // Counted here, so linesWritten() includes lines still in the buffer.
    ++m_Lines;
    if (m_Buffer.size() >= kFlushBytes && m_File) {
        std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_File);
        m_Buffer.clear();
    }
}

void JsonLinesSink::flush() {
    std::lock_guard lock(m_Mutex);
    if (!m_File) return;
    if (!m_Buffer.empty()) std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_File);
    m_Buffer.clear();
    std::fflush(m_File);
}

uint64_t JsonLinesSink::linesWritten() const {
    std::lock_guard lock(m_Mutex);
    return m_Lines;
}

void JsonLinesSink::setCollector(std::string url, size_t batchLines) {
    m_CollectorUrl = std::move(url);
    // A batch of 0 lines would never send anything, as startBatch() gives up when it has read
    // none.
    m_BatchLines = batchLines == 0 ? 1 : batchLines;
}

void JsonLinesSink::pump() {
    if (m_CollectorUrl.empty()) return;
    if (m_Request) {
        if (!m_Request->isDone()) return;
        if (m_Request->succeeded()) {
            // The offset moves only on success, so a refused batch is read again from the same
            // place. If the process dies before the offset is saved, the batch is sent twice
            // rather than lost.
            m_Sent = m_BatchEnd;
            writeSentOffset();
        } else {
            Log::Warning("Analytics collector " + m_CollectorUrl + " refused a batch (" + m_Request->error() +
                         "); it is kept and sent later");
            // The next 60 calls only count this down; the one after them tries again.
            m_RetryAt = kRetryFrames;
        }
        m_Request.reset();
        return;
    }
    if (m_RetryAt > 0) {
        --m_RetryAt;
        return;
    }
    startBatch();
}

void JsonLinesSink::startBatch() {
    // The batch is read back from the file, so buffered lines have to get there first.
    flush();
    std::ifstream in(m_Path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(m_Sent));
    std::string body = "[";
    std::string line;
    uint64_t end = m_Sent;
    size_t count = 0;
    while (count < m_BatchLines && std::getline(in, line)) {
        if (in.eof()) break;  // a line still being written has no newline yet
        if (count++) body += ',';
        body += line;
        // getline strips the newline, and the 1 puts it back into the byte count: lines of 10 and
        // 20 characters move the offset by 32.
        end += line.size() + 1;
    }
    if (count == 0) return;
    body += ']';
    // Held apart from m_Sent until pump() sees the request succeed.
    m_BatchEnd = end;
    m_Request = WebRequest::Post(m_CollectorUrl, std::move(body), "application/json");
    m_Request->send();
}

void JsonLinesSink::writeSentOffset() {
    // A failed write is only logged; this run goes on from m_Sent in memory.
    if (!WriteWhole(m_Path + ".sent", std::to_string(m_Sent))) Log::Error("Analytics upload offset " + m_Path + ".sent cannot be written");
}

}  // namespace bv

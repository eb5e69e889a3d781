#pragma once
// A GET or POST over http(s), file:// or jar:file://PACKAGE!/ENTRY. Network transfers share one
// process-wide libcurl multi handle; local reads go in chunks. Nothing runs on a thread of its own:
// PollAll() advances every request a little, once per frame, on the main thread.
// Destroying a request mid-transfer aborts it; its operation then completes with an error.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/WebUrl.h"

namespace bv {

class WebRequest;

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// Completes when its request is done; frame tasks await it.
class WebRequestOperation : public AsyncOperation {
public:
    void reportProgress(float p) { setProgress(p); }
    void finish() { complete(); }
};

struct WebRequestTimeouts {
    long connectSeconds = 15;
    // Abort when fewer than lowSpeedBytes per second arrive for lowSpeedSeconds (0 = never).
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    long totalSeconds = 0;  // 0 = no overall limit
    // Finer overall limit; wins over totalSeconds when set (0 = unused).
    long totalMilliseconds = 0;
};

class WebRequest {
public:
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    static std::unique_ptr<WebRequest> Get(std::string url);
    static std::unique_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);

    // Set before send().
    void setRequestHeader(const std::string& name, const std::string& value);
    // The body goes to this file instead of memory (see AtomicFileWriter): replaced only on success.
    void setDownloadFile(std::string path) { m_DownloadPath = std::move(path); }
    // See AtomicFileWriter::setDurable; on by default.
    void setDownloadDurable(bool durable) { m_File.setDurable(durable); }
    // MD5 of the body as it arrives, so a caller that checks a download need not read it again.
    void setBodyDigest(bool on) { m_DigestWanted = on; }
    // Lower-case hex MD5 of the whole body once the request succeeded; empty otherwise.
    const std::string& bodyMd5() const { return m_BodyMd5; }
    // The body must be exactly size bytes with this MD5 (hex digits in any case). Checked before a
    // download file replaces its target: a mismatch fails the request ("Body does not match ...",
    // bodyMismatch()) and leaves the target as it was. Turns the body digest on.
    void setExpectedBody(uint64_t size, std::string md5) {
        m_ExpectedBodySize = size;
        m_ExpectedBodyMd5 = std::move(md5);
        m_HasExpectedBody = true;
        m_DigestWanted = true;
    }
    // True when the request failed the check above.
    bool bodyMismatch() const { return m_BodyMismatch; }
    // Size and modification time (ns since the epoch) of the download file as it was committed;
    // -1 and 0 before that. Saves the caller a stat of the file it just got.
    int64_t committedFileSize() const { return m_File.committedSize(); }
    int64_t committedFileMtimeNs() const { return m_File.committedMtimeNs(); }
    // The request may be finished by PollIdle() between frames, not only by the frame's PollAll().
    // Only for owners that poll isDone() and set no completion callback that expects a frame.
    void setFinishWhileIdle(bool on) { m_FinishWhileIdle = on; }
    void setTimeouts(const WebRequestTimeouts& timeouts) { m_Timeouts = timeouts; }
    const WebRequestTimeouts& timeouts() const { return m_Timeouts; }
    // The body may be at most this many bytes. A server announcing or sending more
    // fails the request ("Body larger than N bytes") and a partial download file is removed.
    void setMaxBodyBytes(uint64_t bytes) {
        m_MaxBodyBytes = bytes;
        m_HasMaxBody = true;
    }
    // True when the request failed because of the limit above.
    bool exceededMaxBody() const { return m_ExceededMax; }
    void setCaBundle(std::string path) { m_CaBundle = std::move(path); }

    // Starts the transfer (it advances in PollAll). Sending twice returns the same operation.
    AsyncOperationPtr send();
    // Stops the transfer; the request is done with a "Request aborted" error.
    void abort();

    const std::string& url() const { return m_Url; }
    const std::string& method() const { return m_Method; }
    bool isSent() const { return m_Sent; }
    bool isDone() const { return m_Done; }
    float progress() const;
    uint64_t downloadedBytes() const { return m_Downloaded; }
    long responseCode() const { return m_ResponseCode; }
    // Empty on success; HTTP statuses >= 400 are errors too.
    const std::string& error() const { return m_Error; }
    WebRequestResult result() const { return m_Result; }
    bool succeeded() const { return m_Done && m_Result == WebRequestResult::Success; }
    // The body when no download file is set.
    const std::string& text() const { return m_Body; }
    std::vector<uint8_t> bytes() const { return {m_Body.begin(), m_Body.end()}; }
    // Response header by case-insensitive name; empty when absent.
    std::string responseHeader(const std::string& name) const;
    std::shared_ptr<WebRequestOperation> operation() const { return m_Operation; }

    // Advances every request. send() attaches it to the current Engine's frame start; loops
    // without an Engine call it themselves.
    static void PollAll();
    // Advances every transfer but finishes only the requests marked setFinishWhileIdle; the
    // others' outcomes wait for the next PollAll(). For the time a frame loop would sleep.
    static void PollIdle();
    // Sleeps until a network request has something to do or timeoutMs passed. For headless
    // loops and tests that would otherwise spin; a frame never calls it.
    // idle: only the requests PollIdle() finishes count (others wait for the frame anyway).
    static void WaitForActivity(int timeoutMs, bool idle = false);
    static size_t ActiveCount();

    // Process-wide defaults for requests created afterwards.
    static void SetDefaultCaBundle(std::string path);
    static void SetDefaultTimeouts(const WebRequestTimeouts& timeouts);

private:
    struct LocalSource;
    struct Network;
    friend struct Network;

    WebRequest(std::string url, std::string method);
    bool startNetwork();
    void pollLocal();
    void finishNetwork(int curlCode);
    void finish(WebRequestResult result, std::string error);
    bool openSink();
    bool consume(const char* data, size_t size);
    std::string maxBodyError() const;
    void releaseTransfer();
    // False (with m_SinkError set) when the body is not the one expected.
    bool checkExpectedBody();
    static void Poll(bool idle);

    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);

    std::string m_Url;
    std::string m_Method;
    std::string m_RequestBody;
    std::vector<std::string> m_RequestHeaders;
    std::string m_DownloadPath;
    std::string m_CaBundle;
    WebRequestTimeouts m_Timeouts;
    WebUrl m_Parsed;

    uint64_t m_Id = 0;
    bool m_Sent = false;
    bool m_Done = false;
    void* m_Easy = nullptr;        // CURL*
    void* m_HeaderList = nullptr;  // curl_slist*
    char* m_CurlError = nullptr;
    std::unique_ptr<LocalSource> m_Local;
    AtomicFileWriter m_File;

    std::string m_Body;
    std::map<std::string, std::string> m_ResponseHeaders;
    std::string m_SinkError;
    uint64_t m_Downloaded = 0;
    uint64_t m_ExpectedSize = 0;
    long m_ResponseCode = 0;
    std::string m_Error;
    WebRequestResult m_Result = WebRequestResult::InProgress;
    std::shared_ptr<WebRequestOperation> m_Operation;
    uint64_t m_MaxBodyBytes = 0;
    bool m_HasMaxBody = false;
    bool m_ExceededMax = false;
    bool m_DigestWanted = false;
    bool m_HasExpectedBody = false;
    bool m_BodyMismatch = false;
    bool m_FinishWhileIdle = false;
    uint64_t m_ExpectedBodySize = 0;
    std::string m_ExpectedBodyMd5;
    void* m_Digest = nullptr;  // EVP_MD_CTX*
    std::string m_BodyMd5;
};

}  // namespace bv

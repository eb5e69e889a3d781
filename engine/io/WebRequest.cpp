/*
 * Runs HTTP, file and archive-entry requests on one thread by polling. send() registers a request
 * by id in the process-wide Network and either hands it to curl or keeps a LocalSource for it.
 * Poll() then drives curl, passes finished transfers to finishNetwork() and gives every eligible
 * local request a slice of reading in pollLocal(). Body bytes from both routes pass through
 * consume(), which applies the size limit and feeds the digest and the file or memory sink. Every
 * outcome ends in finish(), which settles the file, removes the id and completes the operation
 * last.
 */
#include "engine/io/WebRequest.h"

#include <openssl/evp.h>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/ZipArchive.h"

namespace bv {

namespace {

// Local reads per request per poll: large enough to unpack quickly, small enough for a frame.
constexpr size_t kLocalChunkBytes = 1 << 20;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char above 127 can be.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Also strips the line ending curl leaves on header lines, so " text/html\r\n" becomes
// "text/html". Text made only of whitespace gives an empty string.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Polls at the start of every frame of the engine it belongs to; the engine owns it, so a new
// engine gets its own and nothing outlives the engine it was attached to.
class WebRequestPoller : public EngineExtension {
public:
    explicit WebRequestPoller(Engine&) {}
    void onPhase(FramePhase phase) override {
        // Other phases are ignored, so a request advances at most once per frame through this
        // route.
        if (phase == FramePhase::FrameStart) WebRequest::PollAll();
    }
};

}  // namespace

// Process-wide state: the multi handle and every request between send() and done.
struct WebRequest::Network {
    CURLM* multi = nullptr;
    // Pointers are borrowed, not owned. finish() erases the entry and the destructor aborts an
    // unfinished request, so no entry outlives its object. The map is ordered by id, so local
    // requests are polled in the order they were sent.
    std::map<uint64_t, WebRequest*> live;
    // Incremented before use, so the first id is 1 and an m_Id of 0 means the request was never
    // sent.
    uint64_t nextId = 0;
    // Set while Poll() runs, so a completion callback that polls again returns at once instead of
    // re-entering curl.
    bool polling = false;
    std::string defaultCaBundle;
    WebRequestTimeouts defaultTimeouts;
    // Transfers whose outcome is known but not handled yet (an idle poll leaves most for the frame).
    std::vector<std::pair<uint64_t, CURLcode>> done;
    // Easy handles of finished transfers, reset for the next: a patch of many small files
    // otherwise builds and tears down one per file.
    std::vector<CURL*> spare;
    static constexpr size_t kMaxSpare = 16;

    // Global initialisation has to come before any other curl call, including the creation of the
    // multi handle.
    Network() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~Network() {
        for (CURL* easy : spare) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
    static Network& Get() {
        static Network network;
        return network;
    }
};

// State of a request that pollLocal() handles. Its mere existence is the marker: Poll() looks at
// m_Local to pick local requests, and a request whose send() failed early keeps one so that its
// error gets reported. At most one of fd and zip is in use, and opened keeps the source from being
// opened again on later polls.
struct WebRequest::LocalSource {
    bool opened = false;
    int fd = -1;
    std::unique_ptr<ZipEntryReader> zip;
    ~LocalSource() {
        if (fd >= 0) ::close(fd);
    }
};

// A bad URL does not fail here. The parse error stays in m_Parsed until the first poll after
// send() reports it. Defaults are copied, so setters on this request do not touch the shared ones.
WebRequest::WebRequest(std::string url, std::string method)
    : m_Url(std::move(url)), m_Method(std::move(method)), m_Operation(std::make_shared<WebRequestOperation>()) {
    Network& net = Network::Get();
    m_CaBundle = net.defaultCaBundle;
    m_Timeouts = net.defaultTimeouts;
    m_Parsed = WebUrl::Parse(m_Url);
}

WebRequest::~WebRequest() {
    // Aborting completes the operation, so a task still waiting on it is released, and takes the
    // raw pointer out of the live map before the object goes away.
    if (m_Sent && !m_Done) abort();
    releaseTransfer();
    // finish() has usually freed the digest and set it to null already, and freeing null does
    // nothing.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_Digest));
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::unique_ptr<WebRequest>(new WebRequest(std::move(url), "GET"));
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    std::unique_ptr<WebRequest> request(new WebRequest(std::move(url), "POST"));
    request->m_RequestBody = std::move(body);
    // Without an explicit type curl sends its own default for a POST form body.
    if (!contentType.empty()) request->setRequestHeader("Content-Type", contentType);
    return request;
}

// A refused header is only logged and dropped; the request still goes out without it. Setting the
// same name twice sends both lines.
void WebRequest::setRequestHeader(const std::string& name, const std::string& value) {
    // A line break would let a value smuggle in further headers.
    auto unsafe = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (name.empty() || unsafe(name) || unsafe(value) || name.find(':') != std::string::npos) {
        Log::Warning("WebRequest: refused request header '" + name + "' (line break or colon in it)");
        return;
    }
    m_RequestHeaders.push_back(name + ": " + value);
}

// OnHeader() stores names in lower case, hence the lowered lookup. An absent header and one with
// an empty value look the same to the caller.
std::string WebRequest::responseHeader(const std::string& name) const {
    auto it = m_ResponseHeaders.find(Lower(name));
    return it == m_ResponseHeaders.end() ? std::string() : it->second;
}

// Gives 1 for any finished request, failed ones included, and 0 while the total is unknown. The
// result is capped because a local file that grows after its size was taken can deliver more than
// expected.
float WebRequest::progress() const {
    if (m_Done) return 1.0f;
    if (m_ExpectedSize == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(m_Downloaded) / static_cast<double>(m_ExpectedSize)));
}

AsyncOperationPtr WebRequest::send() {
    if (m_Sent) return m_Operation;
    m_Sent = true;
    if (Engine* engine = Engine::current()) engine->extension<WebRequestPoller>();
    Network& net = Network::Get();
    m_Id = ++net.nextId;
    net.live[m_Id] = this;
    // Every failure found here is reported from the next poll, like any other outcome.
    m_Local = std::make_unique<LocalSource>();
    if (m_Parsed.kind == WebUrlKind::Invalid) return m_Operation;
    if (!openSink()) return m_Operation;
    // Dropping m_Local hands the request over to curl. If startNetwork() fails, m_Local stays and
    // the next pollLocal() reports the m_SinkError left behind.
    if (m_Parsed.kind == WebUrlKind::Network && startNetwork()) m_Local.reset();
    return m_Operation;
}

// Opened before any transfer starts, so an unwritable target costs no network traffic. With no
// path set the body collects in memory.
bool WebRequest::openSink() {
    if (m_DownloadPath.empty()) return true;
    if (m_File.open(m_DownloadPath)) return true;
    m_SinkError = m_File.error();
    return false;
}

bool WebRequest::startNetwork() {
    Network& net = Network::Get();
    CURL* easy = nullptr;
    // Spare handles were reset by releaseTransfer(), so a reused one needs the same full set of
    // options as a new one.
    if (!net.spare.empty()) {
        easy = net.spare.back();
        net.spare.pop_back();
    } else {
        easy = curl_easy_init();
    }
    if (!easy) {
        m_SinkError = "Cannot create a transfer";
        return false;
    }
    m_Easy = easy;
    m_CurlError = new char[CURL_ERROR_SIZE];
    m_CurlError[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_URL, m_Url.c_str());
    // The id travels with the handle instead of a pointer to the request. Poll() may hold an
    // outcome for a while, and an id that is no longer live is simply not found.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(m_Id)));
    // curl keeps this pointer and writes to it during the transfer, so the buffer must live until
    // the handle is reset or cleaned up.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_CurlError);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Brisvane/0.5");
    // Redirects stay on the network: a server must not be able to point us at file:// or others.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no bundle set, curl keeps its built-in choice of certificates.
    if (!m_CaBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, m_CaBundle.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, m_Timeouts.connectSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, m_Timeouts.lowSpeedBytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, m_Timeouts.lowSpeedSeconds);
    if (m_Timeouts.totalMilliseconds > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, m_Timeouts.totalMilliseconds);
    else
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, m_Timeouts.totalSeconds);
    // An announced length above the limit fails before any byte is written.
    if (m_HasMaxBody && m_MaxBodyBytes > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_MaxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebRequest::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Despite the name, 0 is what makes curl call OnProgress at all.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // Fewer, larger reads: the default 16 KiB costs a lot on multi-megabyte packages.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);

    curl_slist* headers = nullptr;
    for (const auto& line : m_RequestHeaders) headers = curl_slist_append(headers, line.c_str());
    if (m_Method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // curl does not copy the body, so m_RequestBody must stay unchanged until the transfer is
        // over. The explicit size below lets it contain NUL bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_RequestBody.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_RequestBody.size()));
        // NOTE: without this curl waits up to a second for "100 Continue" on larger bodies.
        headers = curl_slist_append(headers, "Expect:");
    }
    // curl only borrows the list, so it is kept here for releaseTransfer() to free once the handle
    // has let go of it.
    m_HeaderList = headers;
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    CURLMcode added = curl_multi_add_handle(Network::Get().multi, easy);
    if (added != CURLM_OK) {
        m_SinkError = std::string("Cannot start the transfer: ") + curl_multi_strerror(added);
        releaseTransfer();
        return false;
    }
    return true;
}

// May be called repeatedly, as each pointer is cleared once released: finishNetwork() calls it,
// then finish(), then the destructor. The handle is detached and reset first because curl still
// points at the header list and the error buffer until then.
void WebRequest::releaseTransfer() {
    if (m_Easy) {
        Network& net = Network::Get();
        auto* easy = static_cast<CURL*>(m_Easy);
        // Also reached when adding the handle failed; removing one that is not attached has no
        // effect.
        curl_multi_remove_handle(net.multi, easy);
        if (net.spare.size() < Network::kMaxSpare) {
            // Keeps the handle's caches; every option is set again by the next transfer.
            curl_easy_reset(easy);
            net.spare.push_back(easy);
        } else {
            curl_easy_cleanup(easy);
        }
        m_Easy = nullptr;
    }
    if (m_HeaderList) {
        curl_slist_free_all(static_cast<curl_slist*>(m_HeaderList));
        m_HeaderList = nullptr;
    }
    delete[] m_CurlError;
    m_CurlError = nullptr;
}

std::string WebRequest::maxBodyError() const {
    return "Body larger than " + std::to_string(m_MaxBodyBytes) + " bytes";
}

// Takes one chunk of body from curl or from a local read. False stops the request. The chunk that
// would cross the limit is refused whole: with a limit of 100 and 90 bytes taken, a chunk of 20 is
// dropped and m_Downloaded stays at 90.
bool WebRequest::consume(const char* data, size_t size) {
    // A server that sends more than it may (an endless body) is cut at the limit, not after it.
    if (m_HasMaxBody && m_Downloaded + size > m_MaxBodyBytes) {
        m_ExceededMax = true;
        m_SinkError = maxBodyError();
        return false;
    }
    if (m_DigestWanted) {
        // Created on the first chunk, so a request that receives no body has no context yet when
        // finish() runs.
        if (!m_Digest) {
            m_Digest = EVP_MD_CTX_new();
            if (m_Digest) EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_Digest), EVP_md5(), nullptr);
        }
        if (m_Digest) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_Digest), data, size);
    }
    if (m_File.isOpen()) {
        if (!m_File.write(data, size)) {
            m_SinkError = m_File.error();
            return false;
        }
    } else if (!m_DownloadPath.empty()) {
        return false;
    } else {
        m_Body.append(data, size);
    }
    // Counted only after the sink has accepted the bytes, so the total never includes a failed
    // write.
    m_Downloaded += size;
    if (m_ExpectedSize > 0) m_Operation->reportProgress(progress());
    return true;
}

size_t WebRequest::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    size_t bytes = size * count;
    // Returning fewer bytes than were offered makes curl end the transfer with CURLE_WRITE_ERROR,
    // which finishNetwork() maps back to m_SinkError.
    return request->consume(data, bytes) ? bytes : 0;
}

size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    size_t bytes = size * count;
    // curl passes header data without a terminating NUL, so the length has to be given.
    std::string line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect or 100 Continue) replaces the headers of the last one.
        request->m_ResponseHeaders.clear();
        // A real header cannot collide with this key, because names are cut at the first colon and
        // so never contain one.
        request->m_ResponseHeaders[":status"] = Trim(line);
        return bytes;
    }
    size_t colon = line.find(':');
    // Only the first colon splits: "X-Ratio: 4:3" is stored as "x-ratio" with the value "4:3".
    // When a header repeats, the last line wins. The blank line that ends the headers has no colon
    // and is skipped.
    if (colon != std::string::npos) request->m_ResponseHeaders[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    return bytes;
}

int WebRequest::OnProgress(void* self, int64_t dlTotal, int64_t dlNow, int64_t, int64_t) {
    auto* request = static_cast<WebRequest*>(self);
    if (dlTotal > 0) {
        // The announced length is the server's word: reserve it only up to a modest size.
        if (request->m_ExpectedSize == 0 && !request->m_File.isOpen()) {
            // The cap is 64 MiB. An announced 10 GiB body thus reserves 64 MiB at first and grows
            // only as data really arrives.
            int64_t cap = int64_t{64} << 20;
            if (request->m_HasMaxBody) cap = std::min<int64_t>(cap, static_cast<int64_t>(request->m_MaxBodyBytes));
            request->m_Body.reserve(static_cast<size_t>(std::min<int64_t>(dlTotal, cap)));
        }
        request->m_ExpectedSize = static_cast<uint64_t>(dlTotal);
        request->m_Operation->reportProgress(request->progress());
    }
    // Any other value would make curl abort the transfer.
    return 0;
}

void WebRequest::finishNetwork(int curlCode) {
    CURL* easy = static_cast<CURL*>(m_Easy);
    // The status and the error text are taken before releaseTransfer(), which resets the handle
    // and frees the buffer. curlText is a copy for that reason.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    m_ResponseCode = status;
    std::string curlText = (m_CurlError && m_CurlError[0]) ? m_CurlError : curl_easy_strerror(static_cast<CURLcode>(curlCode));
    releaseTransfer();

    // A write error with no recorded cause falls through and is reported as a connection error
    // with curl's own text.
    if (curlCode == CURLE_WRITE_ERROR && !m_SinkError.empty()) {
        finish(WebRequestResult::DataProcessingError, m_SinkError);
        return;
    }
    // curl refused the announced length. The flag and message match those consume() sets, so
    // callers see one kind of failure for both cases.
    if (curlCode == CURLE_FILESIZE_EXCEEDED) {
        m_ExceededMax = true;
        finish(WebRequestResult::DataProcessingError, maxBodyError());
        return;
    }
    if (curlCode != CURLE_OK) {
        finish(WebRequestResult::ConnectionError, curlText);
        return;
    }
    if (status >= 400) {
        std::string text = "HTTP error " + std::to_string(status);
        std::string statusLine = responseHeader(":status");
        // Finds the second space, where the reason phrase starts. "HTTP/1.1 404 Not Found" yields
        // "HTTP error 404 Not Found", while "HTTP/2 404" has no second space and yields just "HTTP
        // error 404".
        size_t reason = statusLine.find(' ', statusLine.find(' ') + 1);
        if (statusLine.find(' ') != std::string::npos && reason != std::string::npos) text += statusLine.substr(reason);
        finish(WebRequestResult::ProtocolError, text);
        return;
    }
    // Keeps a body that came with, say, a 304 from replacing the target file. The same status
    // without a download file counts as success.
    if (m_File.isOpen() && (status < 200 || status >= 300)) {
        finish(WebRequestResult::ProtocolError, "Download not saved: HTTP status " + std::to_string(status));
        return;
    }
    finish(WebRequestResult::Success, {});
}

// Reports failures found in send() first, then opens the source once and reads up to one budget
// per call. finish() destroys m_Local and may destroy the request itself, so each call to it must
// be followed by an immediate return.
void WebRequest::pollLocal() {
    if (m_Parsed.kind == WebUrlKind::Invalid) return finish(WebRequestResult::ConnectionError, m_Parsed.error);
    if (!m_SinkError.empty()) return finish(WebRequestResult::DataProcessingError, m_SinkError);
    LocalSource& src = *m_Local;
    if (!src.opened) {
        src.opened = true;
        if (m_Parsed.kind == WebUrlKind::File) {
            struct stat st {};
            // Directories are turned away here because opening one read-only succeeds and only the
            // read would fail.
            if (::stat(m_Parsed.path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
                m_ResponseCode = 404;
                return finish(WebRequestResult::ProtocolError, "File not found: " + m_Parsed.path);
            }
            src.fd = ::open(m_Parsed.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (src.fd < 0) {
                // Local failures borrow HTTP status codes, so callers can test responseCode() the
                // same way for every kind of URL.
                m_ResponseCode = errno == EACCES ? 403 : 404;
                return finish(WebRequestResult::ProtocolError,
                              "Cannot open file " + m_Parsed.path + ": " + std::strerror(errno));
            }
            m_ExpectedSize = static_cast<uint64_t>(st.st_size);
        } else {
            std::string why;
            auto archive = ZipArchive::Open(m_Parsed.path, &why);
            if (archive) src.zip = archive->openEntry(m_Parsed.entry, &why);
            if (!src.zip) {
                m_ResponseCode = 404;
                return finish(WebRequestResult::ProtocolError, why);
            }
            m_ExpectedSize = src.zip->size();
        }
    }
    // Shared by all local requests. That works because they are polled one after another on one
    // thread and consume() is done with the bytes before the next read.
    static std::vector<char> buffer(64 * 1024);
    // The 1 MiB budget allows 16 full reads of 64 KiB. A file of exactly 1 MiB uses it up and
    // finishes in the next poll, where the first read returns 0.
    for (size_t budget = kLocalChunkBytes; budget > 0;) {
        size_t want = std::min(budget, buffer.size());
        int64_t n = src.zip ? src.zip->read(buffer.data(), want) : ::read(src.fd, buffer.data(), want);
        if (n < 0) {
            // A read interrupted by a signal took nothing, so it is retried without charging the
            // budget.
            if (!src.zip && errno == EINTR) continue;
            m_ResponseCode = 500;
            std::string why =
                src.zip ? src.zip->error() : "Cannot read " + m_Parsed.path + ": " + std::strerror(errno);
            return finish(WebRequestResult::DataProcessingError, why);
        }
        if (n == 0) break;
        if (!consume(buffer.data(), static_cast<size_t>(n)))
            return finish(WebRequestResult::DataProcessingError, m_SinkError);
        budget -= static_cast<size_t>(n);
        if (budget == 0) return;  // the rest in the next poll
    }
    m_ResponseCode = 200;
    finish(WebRequestResult::Success, {});
}

// The size is compared first, so a short or long body is reported by its byte count. An empty
// digest, left when no context could be created, counts as a mismatch and not as a match.
bool WebRequest::checkExpectedBody() {
    if (m_Downloaded != m_ExpectedBodySize) {
        m_SinkError = "Body does not match: " + std::to_string(m_Downloaded) + " bytes, expected " +
                      std::to_string(m_ExpectedBodySize);
    } else {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        bool same = m_BodyMd5.size() == m_ExpectedBodyMd5.size() && !m_BodyMd5.empty() &&
                    std::equal(m_BodyMd5.begin(), m_BodyMd5.end(), m_ExpectedBodyMd5.begin(),
                               [&](char a, char b) { return lower(a) == lower(b); });
        if (same) return true;
        m_SinkError = "Body does not match: MD5 " + m_BodyMd5 + ", expected " + m_ExpectedBodyMd5;
    }
    m_BodyMismatch = true;
    return false;
}

// The single exit for every request, and its order matters. The digest is completed first because
// the expected-body check needs it, the check comes before commit() replaces the target, and the
// result fields are set before the callback can read them.
void WebRequest::finish(WebRequestResult result, std::string error) {
    releaseTransfer();
    m_Local.reset();
    if (m_DigestWanted) {
        if (result == WebRequestResult::Success) {
            if (!m_Digest) {  // an empty body
                m_Digest = EVP_MD_CTX_new();
                if (m_Digest) EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_Digest), EVP_md5(), nullptr);
            }
            unsigned char md[EVP_MAX_MD_SIZE];
            unsigned int len = 0;
            if (m_Digest && EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_Digest), md, &len) == 1) {
                static const char* hex = "0123456789abcdef";
                for (unsigned int i = 0; i < len; ++i) {
                    // High four bits first: the byte 0xA7 adds "a" and then "7". The 16 bytes of
                    // an MD5 give 32 digits.
                    m_BodyMd5 += hex[md[i] >> 4];
                    m_BodyMd5 += hex[md[i] & 15];
                }
            }
        }
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_Digest));
        m_Digest = nullptr;
    }
    // Checked before the download file replaces anything.
    if (result == WebRequestResult::Success && m_HasExpectedBody && !checkExpectedBody()) {
        result = WebRequestResult::DataProcessingError;
        error = m_SinkError;
    }
    if (result == WebRequestResult::Success && m_File.isOpen() && !m_File.commit()) {
        result = WebRequestResult::DataProcessingError;
        error = m_File.error();
    }
    // Reached on every path, so a failed or aborted request leaves no download open.
    m_File.abandon();
    // After a mismatch the computed digest is kept, so the caller can still see what arrived.
    if (result != WebRequestResult::Success && !m_BodyMismatch) m_BodyMd5.clear();
    m_Result = result;
    m_Error = std::move(error);
    m_Done = true;
    Network::Get().live.erase(m_Id);
    // Last: a completion callback may destroy this request.
    auto operation = m_Operation;
    operation->finish();
}

void WebRequest::abort() {
    if (m_Done) return;
    // Lets abort() work before send() too: a later send() returns the already completed operation
    // and starts nothing.
    m_Sent = true;
    finish(WebRequestResult::ConnectionError, "Request aborted");
}

void WebRequest::PollAll() { Poll(false); }

void WebRequest::PollIdle() { Poll(true); }

void WebRequest::Poll(bool idle) {
    Network& net = Network::Get();
    if (net.polling) return;
    net.polling = true;
    int running = 0;
    curl_multi_perform(net.multi, &running);

    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(net.multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* id = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &id);
        // The message belongs to curl and is invalid once its handle is removed, so the id and
        // result are copied out.
        net.done.emplace_back(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(id)), msg->data.result);
    }
    // Collect first: finishing a request runs callbacks that may add or remove transfers.
    std::vector<std::pair<uint64_t, CURLcode>> finished;
    if (!idle) {
        finished.swap(net.done);
    } else {
        // Moves out the outcomes to handle now and keeps those of live requests that must wait for
        // a frame. Outcomes whose request is gone are moved as well, and the lookup below then
        // drops them.
        std::erase_if(net.done, [&](const std::pair<uint64_t, CURLcode>& d) {
            auto it = net.live.find(d.first);
            if (it != net.live.end() && !it->second->m_FinishWhileIdle) return false;
            finished.push_back(d);
            return true;
        });
    }
    for (auto [id, code] : finished) {
        auto it = net.live.find(id);
        if (it != net.live.end()) it->second->finishNetwork(code);
    }

    // Ids are gathered first because pollLocal() can erase entries, and its callbacks can send or
    // destroy requests, while the map is being walked. Each id is looked up again for the same
    // reason. A local request sent by one of these callbacks waits for the next poll.
    std::vector<uint64_t> local;
    for (auto& [id, request] : net.live)
        if (request->m_Local && (!idle || request->m_FinishWhileIdle)) local.push_back(id);
    for (uint64_t id : local) {
        auto it = net.live.find(id);
        if (it != net.live.end()) it->second->pollLocal();
    }
    net.polling = false;
}

void WebRequest::WaitForActivity(int timeoutMs, bool idle) {
    Network& net = Network::Get();
    for (auto& [id, request] : net.live)
        if (request->m_Local && (!idle || request->m_FinishWhileIdle)) return;  // local reads always have work
    // An outcome already known is work too.
    if (!idle && !net.done.empty()) return;
    // Reached with outcomes pending only in idle mode, where just those PollIdle() would finish
    // are a reason to return early.
    for (auto& [id, code] : net.done) {
        auto it = net.live.find(id);
        if (it != net.live.end() && it->second->m_FinishWhileIdle) return;
    }
    // Negative timeouts are raised to 0 because curl rejects them. With no transfer open the call
    // still sleeps for the full time, so a waiting loop does not spin.
    curl_multi_poll(net.multi, nullptr, 0, std::max(0, timeoutMs), nullptr);
}

// Includes requests that already failed inside send(), until a poll reports them.
size_t WebRequest::ActiveCount() { return Network::Get().live.size(); }

void WebRequest::SetDefaultCaBundle(std::string path) { Network::Get().defaultCaBundle = std::move(path); }

void WebRequest::SetDefaultTimeouts(const WebRequestTimeouts& timeouts) { Network::Get().defaultTimeouts = timeouts; }

}  // namespace bv

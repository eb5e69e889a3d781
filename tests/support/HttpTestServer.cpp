/*
 * Answers HTTP requests over real sockets with whatever the handler returns, whole, cut short,
 * slowed or endless. The constructor opens a listening socket and a wake-up pipe, then starts
 * acceptLoop, which gives each accepted descriptor to a thread running serve. That thread parses
 * one request, calls the handler, sends the response and closes the descriptor. To end it all,
 * stop wakes waiting threads through the pipe and shuts down the listed client descriptors, which
 * frees threads blocked on the network. m_Mutex guards that list.
 */
#include "tests/support/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace bv::test {

namespace {

std::string Lower(std::string s) {
    // The cast matters because std::tolower is undefined for a negative char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Loops because send may take just part of the data. MSG_NOSIGNAL turns a vanished client into a
// false return, where SIGPIPE would end the test process.
bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads one request (Content-Length bodies only). False when the peer went away or sent garbage.
bool ReadRequest(int fd, HttpTestRequest& out) {
    std::string data;
    char buf[16384];
    size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        // Bounds the head: a peer that never sends the blank line is dropped once more than 1 MiB
        // has piled up.
        if (data.size() > (1 << 20)) return false;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
    }
    std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // In "GET /a?b=1 HTTP/1.1" the spaces sit at 3 and 10, so the target is the 6 characters from
    // index 4, "/a?b=1". A line with fewer than two spaces is rejected.
    size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) return false;
    out.method = requestLine.substr(0, s1);
    out.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            // A repeated header keeps its last value.
            out.headers[Lower(line.substr(0, colon))] = value;
        }
        pos = end + 2;
    }
    // The reads above may have gone past the blank line, so the body starts with what is already
    // in data.
    out.body = data.substr(headerEnd + 4);
    size_t want = 0;
    if (auto it = out.headers.find("content-length"); it != out.headers.end()) want = std::stoull(it->second);
    if (want > (64u << 20)) return false;
    while (out.body.size() < want) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out.body.append(buf, static_cast<size_t>(n));
    }
    // Drops bytes beyond the announced length; without a Content-Length the body ends up empty.
    out.body.resize(want);
    return true;
}

}  // namespace

std::string HttpTestRequest::header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

HttpTestServer::HttpTestServer(Handler handler) : m_Handler(std::move(handler)) {
    m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listen < 0) throw std::runtime_error("HttpTestServer: socket failed");
    int one = 1;
    ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // The destructor does not run when a constructor throws, so the failure paths from here on
    // close the listening socket themselves.
    if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_Listen, 64) != 0 ||
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_Listen);
        throw std::runtime_error(std::string("HttpTestServer: cannot listen: ") + std::strerror(errno));
    }
    m_Port = ntohs(addr.sin_port);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ::close(m_Listen);
        throw std::runtime_error("HttpTestServer: pipe failed");
    }
    m_WakeRead = pipeFds[0];
    m_WakeWrite = pipeFds[1];
    // Started last, because the thread uses the socket and the pipe at once.
    m_Acceptor = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() { stop(); }

std::string HttpTestServer::url(const std::string& path) const {
    std::string rel = (!path.empty() && path[0] == '/') ? path.substr(1) : path;
    return "http://127.0.0.1:" + std::to_string(m_Port) + "/" + rel;
}

// Waits up to ms milliseconds and returns true if the server is stopping. The byte in the pipe is
// left unread, so one write wakes the accept loop and every waiting response, including waits that
// begin later.
bool HttpTestServer::waitStop(int ms) {
    pollfd pfd{m_WakeRead, POLLIN, 0};
    ::poll(&pfd, 1, ms);
    return m_Stopping.load();
}

void HttpTestServer::stop() {
    // Just the first call does the work, so the destructor can follow an explicit stop() without
    // closing the descriptors twice.
    if (m_Stopping.exchange(true)) return;
    char byte = 1;
    (void)!::write(m_WakeWrite, &byte, 1);
    // The acceptor must end first: after this join no new client or worker can be added, so the
    // loops below see them all.
    if (m_Acceptor.joinable()) m_Acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Shutdown makes a blocked recv or send return, without which the joins below could hang.
        // Closing is left to serve.
        for (int fd : m_Clients) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& worker : m_Workers) worker.thread.join();
    m_Workers.clear();
    ::close(m_Listen);
    ::close(m_WakeRead);
    ::close(m_WakeWrite);
}

void HttpTestServer::acceptLoop() {
    while (!m_Stopping.load()) {
        pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_WakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Join finished workers as we go, so a long test does not pile up dead threads.
        for (auto it = m_Workers.begin(); it != m_Workers.end();) {
            if (!it->finished->load()) {
                ++it;
                continue;
            }
            // The flag is set as the thread's last step, so this join hardly waits. No lock is
            // needed for m_Workers: stop touches it only after joining this thread.
            it->thread.join();
            it = m_Workers.erase(it);
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Clients.push_back(fd);
        // Shared between the thread and its Worker entry, since the vector may move the entry
        // while the thread runs.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        m_Workers.push_back({std::thread([this, fd, finished] {
                                 serve(fd);
                                 finished->store(true);
                             }),
                             finished});
    }
}

void HttpTestServer::serve(int fd) {
    HttpTestRequest request;
    if (ReadRequest(fd, request)) {
        m_Requests.fetch_add(1);
        // Runs on the connection's own thread, so a handler with state must cope with parallel
        // calls.
        HttpTestResponse response = m_Handler(request);
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
        // The announced length is independent of the bytes sent: a 100-byte body with sendOnly 40
        // announces 100, sends 40 and closes, so the client sees a truncated body.
        long long length = response.announceLength >= 0 ? response.announceLength
                                                         : static_cast<long long>(response.body.size());
        if (!response.endless) head += "Content-Length: " + std::to_string(length) + "\r\n";
        head += "Connection: close\r\n";
        for (auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
        head += "\r\n";
        size_t bodyBytes = response.sendOnly < 0
                               ? response.body.size()
                               : std::min(response.body.size(), static_cast<size_t>(response.sendOnly));
        bool sent = SendAll(fd, head.data(), head.size());
        // An endless response with an empty body would spin here without sending, so it falls
        // through to the branches below.
        if (sent && response.endless && !response.body.empty()) {
            while (!m_Stopping.load() && SendAll(fd, response.body.data(), response.body.size())) {
            }
        } else if (sent && response.dripMs > 0) {
            // The wait comes before each byte, so 3 bytes at dripMs 10 take about 30 ms. stallMs
            // has no effect in this branch.
            for (size_t i = 0; i < bodyBytes && sent && !waitStop(response.dripMs); ++i)
                sent = SendAll(fd, response.body.data() + i, 1);
        } else if (sent && SendAll(fd, response.body.data(), bodyBytes) && response.stallMs > 0) {
            waitStop(response.stallMs);
        }
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Removed and closed under one lock. Otherwise stop could shut down a number the kernel had
    // already given to another socket.
    m_Clients.erase(std::remove(m_Clients.begin(), m_Clients.end(), fd), m_Clients.end());
    ::close(fd);
}

HttpTestResponse HttpTestServer::Echo(const HttpTestRequest& request) {
    HttpTestResponse response;
    response.body = request.body;
    response.headers.emplace_back("X-Echo-Method", request.method);
    response.headers.emplace_back("X-Echo-Content-Type", request.header("content-type"));
    response.headers.emplace_back("X-Echo-Target", request.target);
    // A match at position 0 makes this a prefix test. Names are repeated in the lower case in
    // which they were stored.
    for (auto& [name, value] : request.headers)
        if (name.rfind("x-", 0) == 0) response.headers.emplace_back(name, value);
    return response;
}

}  // namespace bv::test

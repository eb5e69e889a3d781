#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for cases a real server will not produce on demand: bodies cut
// short of their Content-Length, stalls, echoes of what the client sent. One thread per connection;
// every response closes its connection. The destructor stops and joins everything.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bv::test {

struct HttpTestRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    std::string header(const std::string& lowerName) const;
};

struct HttpTestResponse {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Content-Length announces the whole body; only this many bytes are sent (-1 = all).
    long long sendOnly = -1;
    // After what was sent, hold the connection open this long before closing (stop cuts it short).
    int stallMs = 0;
    // Hostile bodies: the body sent over and over, without Content-Length, until the client goes
    // away or stop(); or one byte at a time, dripMs apart; or a Content-Length of its own (-1 = the body's).
    bool endless = false;
    int dripMs = 0;
    long long announceLength = -1;
};

class HttpTestServer {
public:
    using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;

    explicit HttpTestServer(Handler handler);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return m_Port; }
    // "http://127.0.0.1:PORT/" + path (a leading '/' of path is dropped).
    std::string url(const std::string& path = "") const;
    int requestCount() const { return m_Requests.load(); }
    void stop();

    // Echo handler: body back as sent, method and content type in X-Echo-Method / X-Echo-Content-Type,
    // and every X-* request header repeated.
    static HttpTestResponse Echo(const HttpTestRequest& request);

private:
    void acceptLoop();
    void serve(int fd);
    bool waitStop(int ms);

    Handler m_Handler;
    int m_Listen = -1;
    int m_WakeRead = -1, m_WakeWrite = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::atomic<int> m_Requests{0};
    std::thread m_Acceptor;
    std::mutex m_Mutex;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Worker> m_Workers;
    std::vector<int> m_Clients;
};

}  // namespace bv::test

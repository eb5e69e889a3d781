#pragma once
// Debian's nginx (/usr/sbin/nginx) as a real patch server for tests: a child process on a free
// 127.0.0.1 port with its own config, prefix, pid file, logs and document root in a temp directory.
// Files written under rootDir() are served at url(relative path). The destructor stops it by its pid.
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

namespace bv::test {

struct NginxOptions {
    // TLS with a CA and a server certificate (for 127.0.0.1 and localhost) made at start.
    bool https = false;
    // nginx limit_rate per connection, e.g. "64k"; empty = unlimited.
    std::string limitRate;
    // URI prefixes (e.g. "/Android/41/big.bin" or "/cut/") whose files are answered with the whole
    // length announced but only half the bytes sent before the connection closes.
    std::vector<std::string> cutLocations;
    // Raw directives added inside the server block.
    std::string extraServerConfig;
};

class NginxServer {
public:
    explicit NginxServer(NginxOptions options = {});
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    static bool IsAvailable();

    const std::filesystem::path& rootDir() const { return m_Root; }
    int port() const { return m_Port; }
    pid_t pid() const { return m_Pid; }
    // "http://127.0.0.1:PORT/" or "https://127.0.0.1:PORT/".
    std::string baseUrl() const;
    // baseUrl() + path (a leading '/' is dropped).
    std::string url(const std::string& path) const;
    // The CA certificate (PEM) a client must trust; empty without https.
    const std::string& caPath() const { return m_CaPath; }

    // Writes rootDir()/relPath, creating directories.
    void writeFile(const std::string& relPath, const std::string& bytes) const;

    // "/echo..." is proxied to an echo server: body back, X-Echo-Method / X-Echo-Content-Type headers.
    std::string echoUrl() const { return url("echo"); }
    // Off: cut locations serve their files whole.
    void setCutEnabled(bool enabled) { *m_CutEnabled = enabled; }

    // Waits briefly until nginx has written the lines of requests that already completed.
    std::string accessLog() const;
    std::string errorLog() const;

private:
    void makeCertificates();
    void writeConfig();
    bool startOnce(std::string& why);
    void stopProcess();

    NginxOptions m_Options;
    TempDir m_Dir;
    std::filesystem::path m_Root;
    std::filesystem::path m_Prefix;
    std::string m_CaPath;
    std::string m_CertPath;
    std::string m_KeyPath;
    std::shared_ptr<std::atomic<bool>> m_CutEnabled = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<HttpTestServer> m_Helper;
    int m_Port = 0;
    pid_t m_Pid = -1;
};

// Runs a program (no shell) with stdout and stderr appended to logPath; returns its exit status
// (-1 when it could not run).
int RunProgram(const std::vector<std::string>& argv, const std::string& logPath);

}  // namespace bv::test

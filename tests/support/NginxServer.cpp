/*
 * Runs a real nginx as a child process on a loopback port, with its files in a directory of its
 * own. The constructor prepares folders, optional certificates and a helper HttpTestServer, then
 * writes the configuration and starts nginx, trying another port if the chosen one was taken.
 * nginx serves static files itself and forwards /echo and the cut locations to the helper, which
 * can send half a file. The helper has to exist before the configuration is written, since its
 * port goes into it. m_Pid is positive just while there is a child to stop and reap.
 */
#include "tests/support/NginxServer.h"

#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace bv::test {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Starts argv[0], which must be a path since PATH is not searched, and returns its pid or -1. The
// caller has to reap the child with waitpid.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& logPath) {
    std::vector<char*> args;
    // These pointers borrow the strings in argv, which outlive the spawn call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the open of descriptor 1, so that stderr lands in the same log. O_APPEND keeps
    // the output of earlier runs.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& logPath) {
    pid_t pid = Spawn(argv, logPath);
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal gives -1, as does one that could not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool NginxServer::IsAvailable() { return ::access(kNginx, X_OK) == 0; }

NginxServer::NginxServer(NginxOptions options) : m_Options(std::move(options)), m_Dir("bv-nginx") {
    if (!IsAvailable()) throw std::runtime_error("NginxServer: /usr/sbin/nginx is not installed");
    m_Root = m_Dir / "www";
    m_Prefix = m_Dir / "nginx";
    // These must exist before nginx starts, as it opens its logs and temporary paths at once.
    for (const char* sub : {"logs", "tmp/body", "tmp/proxy", "tmp/fastcgi", "tmp/uwsgi", "tmp/scgi"})
        std::filesystem::create_directories(m_Prefix / sub);
    std::filesystem::create_directories(m_Root);
    if (m_Options.https) makeCertificates();

    auto root = m_Root;
    // The handler captures copies, not this. The flag is reached through a pointer and read per
    // request, so switching it affects a server already running.
    auto cutEnabled = m_CutEnabled;
    m_Helper = std::make_unique<HttpTestServer>([root, cutEnabled](const HttpTestRequest& request) {
        if (request.target.rfind("/echo", 0) == 0) return HttpTestServer::Echo(request);
        HttpTestResponse response;
        std::string path = request.target.substr(0, request.target.find('?'));
        // Drops the leading slash: root / "/a.bin" would discard root and give "/a.bin", because
        // an absolute right side replaces the left.
        std::filesystem::path file = root / path.substr(1);
        if (path.find("..") != std::string::npos || !std::filesystem::is_regular_file(file)) {
            response.status = 404;
            response.reason = "Not Found";
            return response;
        }
        response.body = ReadText(file);
        // Content-Length still announces the full size: a 5-byte file announces 5 and sends 2.
        if (cutEnabled->load()) response.sendOnly = static_cast<long long>(response.body.size() / 2);
        return response;
    });

    std::string why;
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_Port = FreeLoopbackPort();
        // Written anew for each attempt because the port is part of it.
        writeConfig();
        if (startOnce(why)) return;
        // Another process may have taken the port between the probe and nginx's bind.
        if (why.find("Address already in use") == std::string::npos) break;
    }
    // No child is left behind here: startOnce returns false only when nginx never ran or has been
    // reaped.
    throw std::runtime_error("NginxServer: nginx did not start: " + why);
}

NginxServer::~NginxServer() {
    // nginx stops before the helper it forwards to, so it never runs without its upstream.
    stopProcess();
    m_Helper.reset();
}

std::string NginxServer::baseUrl() const {
    return std::string(m_Options.https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + "/";
}

std::string NginxServer::url(const std::string& path) const {
    return baseUrl() + ((!path.empty() && path[0] == '/') ? path.substr(1) : path);
}

void NginxServer::writeFile(const std::string& relPath, const std::string& bytes) const {
    WriteFile(m_Root / relPath, bytes);
}

std::string NginxServer::accessLog() const {
    // NOTE: nginx writes a request's line after the response has gone out, so a client can be
    // faster than the log; read until the file has stopped growing (at most about a second).
    std::string log = ReadText(m_Prefix / "logs/access.log");
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string again = ReadText(m_Prefix / "logs/access.log");
        if (again == log) break;
        log = std::move(again);
    }
    return log;
}

std::string NginxServer::errorLog() const { return ReadText(m_Prefix / "logs/error.log"); }

void NginxServer::makeCertificates() {
    auto dir = m_Dir / "tls";
    std::filesystem::create_directories(dir);
    std::string log = (dir / "openssl.log").string();
    m_CaPath = (dir / "ca.pem").string();
    m_CertPath = (dir / "server.pem").string();
    m_KeyPath = (dir / "server.key").string();
    std::string caKey = (dir / "ca.key").string(), csr = (dir / "server.csr").string();
    std::string ext = (dir / "server.ext").string();
    WriteFile(ext,
              "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
    const std::string ecKey = "ec", curve = "ec_paramgen_curve:prime256v1";
    // Order matters: the first step makes the CA, the second the server's key and signing request,
    // and the third signs that request with the CA. -nodes leaves the keys without a passphrase,
    // so nothing stops to ask for one.
    std::vector<std::vector<std::string>> steps = {
        {"/usr/bin/openssl", "req", "-x509", "-newkey", ecKey, "-pkeyopt", curve, "-nodes", "-keyout", caKey,
         "-out", m_CaPath, "-days", "2", "-subj", "/CN=Brisvane Test CA"},
        {"/usr/bin/openssl", "req", "-newkey", ecKey, "-pkeyopt", curve, "-nodes", "-keyout", m_KeyPath, "-out",
         csr, "-subj", "/CN=127.0.0.1"},
        {"/usr/bin/openssl", "x509", "-req", "-in", csr, "-CA", m_CaPath, "-CAkey", caKey, "-CAcreateserial",
         "-out", m_CertPath, "-days", "2", "-extfile", ext},
    };
    for (const auto& step : steps)
        if (RunProgram(step, log) != 0)
            throw std::runtime_error("NginxServer: openssl failed: " + ReadText(log));
}

void NginxServer::writeConfig() {
    std::ostringstream c;
    auto p = m_Prefix;
    // One process: it serves and it is the pid we stop, with no workers left behind.
    c << "master_process off;\nworker_processes 1;\n"
      << "pid " << Quoted(p / "nginx.pid") << ";\n"
      << "error_log " << Quoted(p / "logs/error.log") << " info;\n"
      << "events { worker_connections 512; }\n"
      << "http {\n"
      << "  default_type application/octet-stream;\n"
      << "  types { text/plain txt; application/json json; text/html html; }\n"
      << "  access_log " << Quoted(p / "logs/access.log") << ";\n"
      << "  client_body_temp_path " << Quoted(p / "tmp/body") << ";\n"
      << "  proxy_temp_path " << Quoted(p / "tmp/proxy") << ";\n"
      << "  fastcgi_temp_path " << Quoted(p / "tmp/fastcgi") << ";\n"
      << "  uwsgi_temp_path " << Quoted(p / "tmp/uwsgi") << ";\n"
      << "  scgi_temp_path " << Quoted(p / "tmp/scgi") << ";\n"
      << "  sendfile on;\n  keepalive_requests 100000;\n  client_max_body_size 64m;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << m_Port << (m_Options.https ? " ssl" : "") << ";\n"
      << "    server_name localhost;\n"
      << "    root " << Quoted(m_Root) << ";\n";
    if (m_Options.https)
        c << "    ssl_certificate " << Quoted(m_CertPath) << ";\n"
          << "    ssl_certificate_key " << Quoted(m_KeyPath) << ";\n";
    if (!m_Options.limitRate.empty()) c << "    limit_rate " << m_Options.limitRate << ";\n";
    std::string upstream = "http://127.0.0.1:" + std::to_string(m_Helper->port());
    // "^~" makes these prefixes win over regular-expression locations, which extraServerConfig may
    // add. proxy_pass has no path of its own, so the helper gets the request target unchanged, and
    // with buffering off the bytes pass on as they arrive.
    c << "    location / { }\n"
      << "    location ^~ /echo { proxy_pass " << upstream << "; proxy_buffering off; }\n";
    // Each prefix must differ from the others and from /echo, as nginx refuses duplicate
    // locations.
    for (const auto& prefix : m_Options.cutLocations)
        c << "    location ^~ " << prefix << " { proxy_pass " << upstream << "; proxy_buffering off; }\n";
    c << m_Options.extraServerConfig << "\n  }\n}\n";
    WriteFile(p / "nginx.conf", c.str());
}

bool NginxServer::startOnce(std::string& why) {
    std::error_code ec;
    // The log's text goes into why, so lines from the previous attempt must not remain. With ec, a
    // log that does not exist yet is no error.
    std::filesystem::remove(m_Prefix / "logs/error.log", ec);
    std::string conf = (m_Prefix / "nginx.conf").string();
    // "daemon off" keeps nginx from forking away, so this pid stays the serving process. -e names
    // the error log before the configuration is read, so early failures reach it too.
    m_Pid = Spawn({kNginx, "-p", m_Prefix.string() + "/", "-c", conf, "-e", (m_Prefix / "logs/error.log").string(),
                   "-g", "daemon off;"},
                  (m_Prefix / "logs/stderr.log").string());
    if (m_Pid < 0) {
        why = "cannot run " + std::string(kNginx);
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
            // The child is reaped and its pid may be reused, so it must not be signalled later.
            m_Pid = -1;
            why = errorLog() + ReadText(m_Prefix / "logs/stderr.log");
            return false;
        }
        // Started means that the port accepts a connection; until then the loop tries again every
        // 10 ms, for up to 15 seconds.
        if (Accepts(m_Port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stopProcess();
    why = "timed out waiting for port " + std::to_string(m_Port);
    return false;
}

void NginxServer::stopProcess() {
    // kill with 0 or -1 would signal a whole group of processes, so this guard is essential. It
    // also makes a repeated stop harmless.
    if (m_Pid <= 0) return;
    ::kill(m_Pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // Returns 0 while nginx still runs. After 5 seconds SIGKILL follows, and the blocking waitpid
    // then reaps the child so that no zombie remains.
    while (::waitpid(m_Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_Pid = -1;
}

}  // namespace bv::test

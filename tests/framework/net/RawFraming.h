/*
 * Builds and takes apart the protocol's frames over loopback TCP. A frame is a two-byte big-endian
 * length, a flag byte, a two-byte big-endian rpc and the payload, and the length counts everything
 * after itself. Frame writes this layout, with Deflate for the payload, and Socket reads it back,
 * inflating when the flag is set. Listener plays the server's side and hands out the same Socket
 * type. A Socket owns its descriptor and can be moved but not copied.
 */
#pragma once
// The framing written again from its description with plain zlib and blocking sockets, so tests
// check the client and the server against an independent implementation, not against themselves.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace bv::fw::test::raw {

inline std::string Deflate(const std::string& data) {
    z_stream z{};
    // Negative window bits make zlib write a raw stream, without its header and checksum; Inflate
    // has to use the same -15.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the worst-case size, so a single call with Z_FINISH can complete the
    // stream. The string is cut to the real size afterwards.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Throws for anything but one complete raw DEFLATE stream.
inline std::string Inflate(const std::string& data) {
    z_stream z{};
    inflateInit2(&z, -15);
    std::string out;
    char buf[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    // Each turn yields up to 16 KB. Input that is cut short or corrupt ends the loop with an error
    // code and not Z_STREAM_END, and so throws below.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("not a complete raw deflate stream");
    return out;
}

inline std::string Frame(uint16_t rpc, const std::string& payload, bool compress = true) {
    std::string body = compress ? Deflate(payload) : payload;
    // The 3 counts the flag and the rpc. For example, rpc 1003 with an uncompressed "x" gives
    // length 4 and the bytes 00 04 00 03 EB 78. A body can have at most 65535 - 3 = 65532 bytes to
    // fit the 16-bit length.
    size_t length = body.size() + 3;
    std::string f;
    f.push_back(static_cast<char>(length >> 8));
    f.push_back(static_cast<char>(length & 0xff));
    f.push_back(compress ? 1 : 0);
    f.push_back(static_cast<char>(rpc >> 8));
    f.push_back(static_cast<char>(rpc & 0xff));
    return f + body;
}

// A blocking loopback TCP socket.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_Fd(fd) {}
    ~Socket() { reset(); }
    // The source is left at -1, so its destructor does not close the descriptor that has moved.
    Socket(Socket&& o) noexcept : m_Fd(o.m_Fd) { o.m_Fd = -1; }
    Socket& operator=(Socket&& o) noexcept {
        // Closes the descriptor held so far, which would otherwise leak.
        reset();
        m_Fd = o.m_Fd;
        o.m_Fd = -1;
        return *this;
    }

    static Socket Connect(int port) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            throw std::runtime_error("connect to 127.0.0.1:" + std::to_string(port) + " failed");
        }
        // Without TCP_NODELAY the kernel may hold back a small frame while earlier data is
        // unacknowledged.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Socket s(fd);
        // A reply that does not come then ends in an exception after 10 s and does not hang the
        // test.
        s.SetTimeout(10);
        return s;
    }

    void SetTimeout(int seconds) {
        timeval tv{seconds, 0};
        ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }

    void Send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write
            // to a closed connection into an error; SIGPIPE would end the whole test program.
            ssize_t n = ::send(m_Fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("send failed");
            done += static_cast<size_t>(n);
        }
    }

    // Exactly n bytes; throws on a close or time-out before them.
    std::string Receive(size_t n) {
        std::string out(n, '\0');
        size_t done = 0;
        while (done < n) {
            ssize_t r = ::recv(m_Fd, out.data() + done, n - done, 0);
            if (r <= 0) throw std::runtime_error("connection closed or timed out after " + std::to_string(done) + " bytes");
            done += static_cast<size_t>(r);
        }
        return out;
    }

    // One frame: rpc, flag and the payload as sent (not inflated).
    struct RawFrame {
        uint16_t rpc = 0;
        bool compressed = false;
        std::string payload;
    };
    RawFrame ReceiveFrame() {
        std::string len = Receive(2);
        // The casts to uint8_t matter because char may be signed: a byte of 0x80 or more would
        // turn negative and spoil the sum. Bytes 01 2C give 300.
        size_t length = (size_t(uint8_t(len[0])) << 8) | uint8_t(len[1]);
        // The flag and the rpc are read from rest[0] to rest[2] below, so at least 3 bytes are
        // needed.
        if (length < 3) throw std::runtime_error("frame length below 3");
        std::string rest = Receive(length);
        RawFrame f;
        f.compressed = rest[0] != 0;
        f.rpc = static_cast<uint16_t>((uint8_t(rest[1]) << 8) | uint8_t(rest[2]));
        f.payload = rest.substr(3);
        return f;
    }
    // The next frame with rpc, inflated; frames of other rpcs (pushes) are skipped.
    std::string ReceiveMessage(uint16_t rpc) {
        // The time-out counts for each recv, not for the whole wait, so frames of other rpcs keep
        // the loop going.
        for (;;) {
            RawFrame f = ReceiveFrame();
            if (f.rpc == rpc) return f.compressed ? Inflate(f.payload) : f.payload;
        }
    }

    // True when the peer closed (recv returns 0) within the time-out.
    bool PeerClosed() {
        char c;
        // Unread data makes recv return 1 and a time-out makes it return -1, both of which give
        // false. Frames still expected must be read before this is called.
        return ::recv(m_Fd, &c, 1, 0) == 0;
    }

    int fd() const { return m_Fd; }
    void reset() {
        if (m_Fd >= 0) ::close(m_Fd);
        // Set to -1 so that the destructor does not close the same number again, which may belong
        // to another file by then.
        m_Fd = -1;
    }

private:
    int m_Fd = -1;
};

// A listening loopback socket on a free port; Accept blocks (with a time-out).
class Listener {
public:
    Listener() {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the zeroed address is 0, which lets the kernel choose a free one;
        // getsockname then tells which.
        if (::bind(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_Fd, 8) != 0)
            throw std::runtime_error("listen on loopback failed");
        socklen_t n = sizeof a;
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_Port = ntohs(a.sin_port);
        // On a listening socket the receive time-out also limits accept4, which makes Accept throw
        // after 10 s without a client.
        timeval tv{10, 0};
        ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Listener() { ::close(m_Fd); }
    int port() const { return m_Port; }
    Socket Accept() {
        int fd = ::accept4(m_Fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) throw std::runtime_error("accept timed out");
        Socket s(fd);
        s.SetTimeout(10);
        return s;
    }

private:
    int m_Fd = -1;
    int m_Port = 0;
};

}  // namespace bv::fw::test::raw

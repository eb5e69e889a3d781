#pragma once
// The server's log: time-stamped lines to a file (--log FILE) or stderr, flushed each line so a
// test or the demo can read it while the server runs.
#include <cstdio>
#include <string>

namespace game {

class ServerLog {
public:
    // Empty path: stderr. False when the file cannot be opened.
    bool Open(const std::string& path);
    ~ServerLog();
    void Line(const std::string& text);

private:
    std::FILE* m_File = nullptr;
};

}  // namespace game

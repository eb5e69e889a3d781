#pragma once
// A virtual X server (Debian's Xvfb) for one test: a child process on a display number it picks
// itself, reachable only through its local socket and only with a cookie made at start. The
// destructor stops it by its pid.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace bv::test {

class XvfbDisplay {
public:
    // Starts it with one screen of the given size; on failure started() is false and why() says why.
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool started() const { return m_Pid > 0 && !m_Name.empty(); }
    const std::string& why() const { return m_Why; }
    // ":N", for DISPLAY.
    const std::string& name() const { return m_Name; }
    // The authority file for XAUTHORITY, and the cookie in it.
    const std::filesystem::path& authority() const { return m_Authority; }
    const std::string& cookie() const { return m_Cookie; }
    pid_t pid() const { return m_Pid; }

private:
    void stop();

    TempDir m_Dir{"bv-xvfb"};
    std::filesystem::path m_Authority;
    std::string m_Cookie;
    std::string m_Name;
    std::string m_Why;
    pid_t m_Pid = -1;
};

}  // namespace bv::test

#pragma once
// Progress of a long build on stderr: a bar redrawn in place on a terminal, one plain line per
// step otherwise (logs, CI).
#include <string>

namespace bv::pack {

class Progress {
public:
    // terminal: draw a bar (usually isatty(stderr)).
    Progress(int total, bool terminal);
    void step(const std::string& what);
    // Ends the bar's line.
    void finish();

private:
    int m_Total;
    int m_Done = 0;
    bool m_Terminal;
    bool m_Open = false;
};

}  // namespace bv::pack

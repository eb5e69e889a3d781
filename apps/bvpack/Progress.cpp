/*
 * Counts steps and prints each one as it starts, as a redrawn bar or a plain line.
 */
#include "apps/bvpack/Progress.h"

#include <cstdio>

namespace bv::pack {

// A total of at least 1 keeps the divisions in step defined.
Progress::Progress(int total, bool terminal) : m_Total(total > 0 ? total : 1), m_Terminal(terminal) {}

void Progress::step(const std::string& what) {
    // Extra steps stay at the total, so the bar never overfills.
    if (m_Done < m_Total) ++m_Done;
    if (!m_Terminal) {
        std::fprintf(stderr, "bvpack: [%d/%d] %s\n", m_Done, m_Total, what.c_str());
        return;
    }
    constexpr int kWidth = 30;
    // Step 2 of 5 fills 12 of 30.
    int filled = m_Done * kWidth / m_Total;
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '-');
    std::string label = what.size() > 40 ? "..." + what.substr(what.size() - 37) : what;
    // \033[K clears what a longer label left behind.
    std::fprintf(stderr, "\r[%s] %3d%% %d/%d %s\033[K", bar.c_str(), m_Done * 100 / m_Total, m_Done, m_Total, label.c_str());
    std::fflush(stderr);
    m_Open = true;
}

void Progress::finish() {
    if (m_Terminal && m_Open) std::fputc('\n', stderr);
    m_Open = false;
}

}  // namespace bv::pack

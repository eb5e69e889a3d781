/*
 * Sorts the words after a command into positional words, option values and flags, then answers
 * questions about them. The constructor checks names, missing values and duplicates, so the other
 * methods only read the stored result. Number format and range are checked when intValue is
 * called.
 */
#include "apps/bvpack/CommandLine.h"

#include <charconv>

#include "apps/bvpack/ToolError.h"

namespace bv::pack {

CommandLine::CommandLine(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flagOptions) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "--" or a single-dash word such as "-x" also counts as positional.
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
            m_Positional.push_back(a);
            continue;
        }
        std::string name = a, v;
        bool inlineValue = false;
        if (auto eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            v = a.substr(eq + 1);
            inlineValue = true;
        }
        if (flagOptions.count(name)) {
            if (inlineValue) throw ToolError(name + " takes no value");
            m_Flags.insert(name);
        } else if (valueOptions.count(name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) throw ToolError(name + " needs a value");
                // The next word is taken as it stands, even when it starts with "--"; the
                // increment keeps the loop from reading it again.
                v = args[++i];
            }
            if (m_Values.count(name)) throw ToolError(name + " given twice");
            m_Values[name] = v;
        } else {
            throw ToolError("unknown option " + name + " (see bvpack --help)");
        }
    }
}

void CommandLine::expectPositional(size_t count, const std::string& usage) const {
    if (m_Positional.size() != count) throw ToolError("usage: " + usage);
}

std::optional<std::string> CommandLine::value(const std::string& option) const {
    auto it = m_Values.find(option);
    if (it == m_Values.end()) return std::nullopt;
    return it->second;
}

std::optional<int> CommandLine::intValue(const std::string& option, int min, int max) const {
    auto v = value(option);
    if (!v) return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    // from_chars stops at the first character it cannot use, so "12x" fails the end check, while
    // empty or overflowing text sets ec.
    if (ec != std::errc() || end != v->data() + v->size() || n < min || n > max)
        throw ToolError(option + ": expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                        ", got '" + *v + "'");
    return n;
}

}  // namespace bv::pack

#pragma once
// The arguments of one bvpack command: positional words and --name value options. Options are
// checked against the command's list, so a misspelt option is an error rather than ignored.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bv::pack {

class CommandLine {
public:
    // args: everything after the command word. valueOptions take a value ("--out DIR" or
    // "--out=DIR"); flagOptions take none. Throws ToolError for an unknown option or a missing value.
    CommandLine(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                const std::set<std::string>& flagOptions = {});

    const std::vector<std::string>& positional() const { return m_Positional; }
    // Throws ToolError naming usage when the count differs.
    void expectPositional(size_t count, const std::string& usage) const;

    std::optional<std::string> value(const std::string& option) const;
    bool flag(const std::string& option) const { return m_Flags.count(option) != 0; }
    // A whole number in [min, max]; throws ToolError otherwise.
    std::optional<int> intValue(const std::string& option, int min, int max) const;

private:
    std::vector<std::string> m_Positional;
    std::map<std::string, std::string> m_Values;
    std::set<std::string> m_Flags;
};

}  // namespace bv::pack

#pragma once
// The game's build settings file: deployment values of AppConst, cipher keys, service ids and
// boot options, read at start before any manager exists. A flat JSON object of name -> value.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace bv::fw {

class BuildSettings {
public:
    // Throws std::runtime_error with the file name and reason on a missing or broken file.
    static BuildSettings LoadFile(const std::string& path);
    static BuildSettings Parse(const std::string& jsonText, const std::string& sourceName = "build settings");

    bool has(const std::string& name) const { return m_Values.contains(name); }
    std::string getString(const std::string& name, const std::string& fallback = "") const;
    bool getBool(const std::string& name, bool fallback) const;
    int getInt(const std::string& name, int fallback) const;
    // NAME=VALUE overrides from the command line: VALUE is JSON when it parses, else a string.
    void set(const std::string& name, const std::string& value);
    const nlohmann::json& values() const { return m_Values; }

    // Copies the deployment values and switches it knows into AppConst. UpdateServer follows
    // the AuthType rule; an explicit "UpdateServer" replaces the selected environment's server.
    void ApplyToAppConst() const;
    // The settings last applied (empty before): services read their own entries from it.
    static const BuildSettings& Current();

private:
    nlohmann::json m_Values = nlohmann::json::object();
};

}  // namespace bv::fw

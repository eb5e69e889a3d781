/*
 * Turns a JSON object of named settings into typed values and writes the ones it knows into the
 * AppConst globals. Text enters through LoadFile or Parse, set may then replace single entries,
 * and ApplyToAppConst publishes the result. Publishing also stores a copy that Current hands out,
 * so overrides have to be made before it: a later set on the source object reaches neither
 * AppConst nor the copy.
 */
#include "framework/core/BuildSettings.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "framework/core/AppConst.h"

namespace bv::fw {

BuildSettings BuildSettings::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read build settings file " + path);
    std::ostringstream ss;
    // An empty file adds nothing to the stream, so Parse receives "" and rejects it as broken JSON
    // under the file's name.
    ss << in.rdbuf();
    return Parse(ss.str(), path);
}

BuildSettings BuildSettings::Parse(const std::string& jsonText, const std::string& sourceName) {
    BuildSettings s;
    try {
        s.m_Values = nlohmann::json::parse(jsonText);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(sourceName + ": " + e.what());
    }
    // The getters look entries up by name, which needs an object; valid JSON such as [1, 2] or 5
    // is refused here.
    if (!s.m_Values.is_object()) throw std::runtime_error(sourceName + ": the settings must be a JSON object");
    return s;
}

std::string BuildSettings::getString(const std::string& name, const std::string& fallback) const {
    auto it = m_Values.find(name);
    if (it == m_Values.end() || it->is_null()) return fallback;
    // Values of other kinds come back as their JSON text: 1 gives "1" and true gives "true".
    // Callers that compare text therefore accept a setting written with or without quotes.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Accepts a JSON boolean, an integer (nonzero is true) or one of the listed spellings. Anything
// else, such as "yes", null or 1.5, gives the fallback.
bool BuildSettings::getBool(const std::string& name, bool fallback) const {
    auto it = m_Values.find(name);
    if (it == m_Values.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<int>() != 0;
    if (it->is_string()) {
        const std::string& v = it->get_ref<const std::string&>();
        if (v == "true" || v == "True" || v == "1") return true;
        if (v == "false" || v == "False" || v == "0") return false;
    }
    return fallback;
}

int BuildSettings::getInt(const std::string& name, int fallback) const {
    auto it = m_Values.find(name);
    if (it == m_Values.end()) return fallback;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) {
        try {
            size_t used = 0;
            int v = std::stoi(it->get<std::string>(), &used);
            // stoi stops at the first character that is not part of the number, so the whole
            // string must have been used: "42" gives 42, while "42px" uses 2 of 4 characters and
            // falls through to the fallback.
            if (used == it->get_ref<const std::string&>().size()) return v;
        } catch (...) {
        }
    }
    return fallback;
}

void BuildSettings::set(const std::string& name, const std::string& value) {
    try {
        m_Values[name] = nlohmann::json::parse(value);
    } catch (const nlohmann::json::parse_error&) {
        // Unquoted words are not JSON, so NAME=abc is stored as the string "abc", while NAME=12
        // has already been stored as a number.
        m_Values[name] = value;
    }
}

namespace {

AppConst::BundleEncryptMode ParseEncrypt(const BuildSettings& s, AppConst::BundleEncryptMode fallback) {
    std::string v = s.getString("EncryptMode");
    if (v == "None" || v == "0" || v == "none") return AppConst::BundleEncryptMode::None;
    if (v == "EncryptLua" || v == "1" || v == "lua") return AppConst::BundleEncryptMode::EncryptLua;
    if (v == "EncryptAll" || v == "2" || v == "all") return AppConst::BundleEncryptMode::EncryptAll;
    return fallback;
}

}  // namespace

namespace {
// The local static is built on first use, so Current works at any point of start-up and shows an
// empty object until something is applied.
BuildSettings& CurrentSlot() {
    static BuildSettings current;
    return current;
}
}  // namespace

const BuildSettings& BuildSettings::Current() { return CurrentSlot(); }

void BuildSettings::ApplyToAppConst() const {
    CurrentSlot() = *this;
    // Each AppConst value is its own fallback, so an entry absent from the settings leaves the
    // present value in place.
    AppConst::HomePageUrl = getString("HomePageUrl", AppConst::HomePageUrl);
    AppConst::DynamicLinkPrefix = getString("DynamicLinkPrefix", AppConst::DynamicLinkPrefix);
    AppConst::AppsFlyerDevKey = getString("AppsFlyerDevKey", AppConst::AppsFlyerDevKey);
    AppConst::AppsFlyerAppID = getString("AppsFlyerAppID", AppConst::AppsFlyerAppID);
    AppConst::AppsFlyerInviteOneLinkID = getString("AppsFlyerInviteOneLinkID", AppConst::AppsFlyerInviteOneLinkID);
    AppConst::GoogleOAuthClientId = getString("GoogleOAuthClientId", AppConst::GoogleOAuthClientId);
    AppConst::DebugAppId = getString("DebugAppId", AppConst::DebugAppId);
    AppConst::GlobalAppId = getString("GlobalAppId", AppConst::GlobalAppId);
    AppConst::DebugUpdateServer = getString("DebugUpdateServer", AppConst::DebugUpdateServer);
    AppConst::GlobalUpdateServer = getString("GlobalUpdateServer", AppConst::GlobalUpdateServer);
    AppConst::IsDebug = getBool("IsDebug", AppConst::IsDebug);
    AppConst::Platform = getString("Platform", AppConst::Platform);
    AppConst::EncryptMode = ParseEncrypt(*this, AppConst::EncryptMode);
    std::string auth = getString("AuthType");
    if (auth == "Global" || auth == "1") AppConst::AuthType = AppConst::AuthTypeEnum::Global;
    if (auth == "Test" || auth == "0") AppConst::AuthType = AppConst::AuthTypeEnum::Test;
    bool global = AppConst::AuthType == AppConst::AuthTypeEnum::Global;
    // An explicit UpdateServer stands for the server of the selected environment, so the boot's
    // own choice by AuthType arrives at the same URL.
    if (has("UpdateServer")) {
        std::string url = getString("UpdateServer");
        (global ? AppConst::GlobalUpdateServer : AppConst::DebugUpdateServer) = url;
    }
    // Must come after the environment servers, the AuthType and the explicit override are settled,
    // since it copies from the results of all three.
    AppConst::UpdateServer = global ? AppConst::GlobalUpdateServer : AppConst::DebugUpdateServer;
    AppConst::AppId = global ? AppConst::GlobalAppId : AppConst::DebugAppId;
}

}  // namespace bv::fw

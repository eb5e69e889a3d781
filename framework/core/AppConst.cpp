/*
 * Works out version numbers from the build constants, restores the changeable settings and turns
 * the enums into text.
 */
#include "framework/core/AppConst.h"

#include "engine/core/EngineTypes.h"

namespace bv::fw {

int AppConst::VersionCode() {
    std::string digits;
    for (char c : Version)
        if (c != '.') digits += c;
    // Nine digits at most give 999999999, which fits a 32-bit int; ten could overflow. Leading
    // zeros count towards the limit.
    if (digits.empty() || digits.size() > 9) return 0;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        // "0.5.0" leaves the digits 050, so value runs 0, 5, 50.
        value = value * 10 + (c - '0');
    }
    return value;
}

int AppConst::CurrentBundleVersion() {
    // Until a source is set, the compiled-in number is the answer.
    return CurrentBundleVersionSource ? CurrentBundleVersionSource() : BundleVersion;
}

std::string AppConst::FrameworkRoot() { return Application::dataPath(); }

// These values repeat the initialisers in the header, so a changed default or a new switch needs
// an edit in both places. CurrentBundleVersionSource is left as it was.
void AppConst::ResetToDefaults() {
    HomePageUrl.clear();
    DynamicLinkPrefix.clear();
    AppsFlyerDevKey.clear();
    AppsFlyerAppID.clear();
    AppsFlyerInviteOneLinkID.clear();
    GoogleOAuthClientId.clear();
    DebugAppId.clear();
    GlobalAppId.clear();
    DebugUpdateServer.clear();
    GlobalUpdateServer.clear();
    BundleMode = false;
    LocalBundleMode = false;
    LuaByteMode = false;
    UseDynamicAtlas = true;
    LoginMode = false;
    Guide = false;
    LandScapeMode = false;
    ShowBeAttackText = true;
    LocalServer = false;
    EnableExitBattle = false;
    LuaDebugEnable = false;
    EncryptMode = BundleEncryptMode::None;
    AuthType = AuthTypeEnum::Test;
    TestInviteCode.clear();
    TestInviteCodeSet = false;
    UpdateServer.clear();
    AppId.clear();
    IsDebug = false;
    Platform = "Android";
    IsEditor = false;
    TipCount = 18;
}

const char* ToString(AppConst::BundleEncryptMode mode) {
    switch (mode) {
        case AppConst::BundleEncryptMode::None: return "None";
        case AppConst::BundleEncryptMode::EncryptLua: return "EncryptLua";
        case AppConst::BundleEncryptMode::EncryptAll: return "EncryptAll";
    }
    return "None";
}

const char* ToString(AppConst::AuthTypeEnum type) {
    // Every value other than Global reads as "Test".
    return type == AppConst::AuthTypeEnum::Global ? "Global" : "Test";
}

}  // namespace bv::fw

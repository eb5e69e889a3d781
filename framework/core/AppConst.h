#pragma once
// Build constants and run-time switches of the application. Deployment values (server URLs,
// vendor ids, keys) are not compiled in: they come from the build settings file at start
// (BuildSettings::Apply) and are empty until then.
#include <string>

namespace bv::fw {

struct AppConst {
    enum class AuthTypeEnum : int { Test = 0, Global = 1 };
    enum class BundleEncryptMode : int { None = 0, EncryptLua = 1, EncryptAll = 2 };

    // Constants, in declaration order.
    static inline const std::string Version = "0.5.0";
    static inline const int BundleVersion = 41;
    static inline std::string HomePageUrl;
    static inline std::string DynamicLinkPrefix;
    static inline std::string AppsFlyerDevKey;
    static inline std::string AppsFlyerAppID;
    static inline std::string AppsFlyerInviteOneLinkID;
    static inline const int AccountType_Test = 0;
    static inline const int AccountType_Firebase = 1;
    static inline std::string GoogleOAuthClientId;
    static inline const std::string AppName = "brisvane";
    static inline const std::string LuaTempDir = "Lua";
    static inline const std::string ExtName = ".unity3d";
    static inline const std::string AssetDir = "StreamingAssets";
    static inline const std::string DynamicDir = "ResourcesDynamic";
    static inline const std::string UIBaseDir = "ResourcesDynamic/UIRes";
    static inline const std::string LanguageDir = "ResourcesDynamic/Language";
    static inline const std::string AppStartInviteCodeKey = "q";
    static inline const std::string UpdatedDir = "assets";
    static inline const std::string IndexFileName = "files.txt";
    static inline const std::string TempIndexFileName = "temp";
    static inline const std::string AtlasRoot = "ResourcesDynamic/ArtRes/Atlas";
    static inline const std::string SoundsRoot = "ResourcesDynamic/ArtRes/Sounds";
    static inline const std::string EffectsRoot = "ResourcesDynamic/ArtRes/Effects";
    static inline const std::string EffectPackRoot = "ResourcesDynamic/ArtRes/EffectsConfig/EffectPacks";
    static inline const std::string TweenPackRoot = "ResourcesDynamic/ArtRes/TweenPacks";
    static inline const std::string EffectConfigFile = "Assets/ResourcesDynamic/ArtRes/EffectsConfig/EffectConfig.asset";
    static inline const std::string ShaderRoot = "ResourcesDynamic/ArtRes/Shaders";
    static inline const std::string UIMaterialRoot = "ResourcesDynamic/ArtRes/Materials/UI";
    static inline const std::string InGameScene = "SLevel0";
    static inline std::string DebugAppId;
    static inline std::string GlobalAppId;
    static inline std::string DebugUpdateServer;
    static inline std::string GlobalUpdateServer;
    static inline const std::string LuaGameUIRoot = "Game";
    static inline const int StartStep_Update = 1;
    static inline const int StartStep_Unpack = 2;
    static inline const int StartStep_Load = 3;
    static inline const int ExitCode_FileIndexError = -1000;

    // Switches (scripts may write those the boot does not own).
    static inline bool BundleMode = false;
    static inline bool LocalBundleMode = false;
    static inline bool LuaByteMode = false;
    static inline bool UseDynamicAtlas = true;
    static inline bool LoginMode = false;
    static inline bool Guide = false;
    static inline bool LandScapeMode = false;
    static inline bool ShowBeAttackText = true;
    static inline bool LocalServer = false;
    static inline bool EnableExitBattle = false;
    static inline bool LuaDebugEnable = false;
    static inline BundleEncryptMode EncryptMode = BundleEncryptMode::None;
    static inline AuthTypeEnum AuthType = AuthTypeEnum::Test;
    static inline std::string TestInviteCode;  // null in the original; empty means none
    static inline bool TestInviteCodeSet = false;
    static inline std::string UpdateServer;  // DebugUpdateServer once the build settings are applied
    static inline std::string AppId;         // the analytics app id the boot picked (Debug or Global)
    static inline bool IsDebug = false;
    static inline std::string Platform = "Android";
    static inline bool IsEditor = false;
    static inline const float UpdateProgress = 0.3f;
    static inline const float UnpackProgress = 1.0f - 0.3f;
    static inline const float UpdateSpeed = 8.0f;
    static inline const float ChangeTipDeltaTime = 3.0f;
    static inline const std::string InitTipKey = "U_UpdatePanel_InitTips{0}";
    static inline int TipCount = 18;

    // "0.5.0" -> 50; 0 when it does not parse.
    static int VersionCode();
    static int CurrentBundleVersion();
    static std::string FrameworkRoot();
    static AuthTypeEnum GetAuthType() { return AuthType; }

    // Puts every switch and deployment value back to its class-level value (tests, new runs).
    static void ResetToDefaults();

    // Set by the update manager so CurrentBundleVersion can read it without a dependency cycle.
    static inline int (*CurrentBundleVersionSource)() = nullptr;
};

const char* ToString(AppConst::BundleEncryptMode mode);
const char* ToString(AppConst::AuthTypeEnum type);

}  // namespace bv::fw

// Exports of the application core: App with one property per manager, AppConst (writable
// switches writable), Manager, Util and Debugger.
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/LuaClass.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Debugger.h"
#include "framework/core/Manager.h"
#include "framework/core/Util.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaStaticMembers.h"

namespace bv {

// The specialisation lies outside bv::fw because it must be declared in a namespace enclosing the
// primary template. addAppConst exports this type with addEnum, and an enumerator added in C++
// also needs its own pair in values before scripts can use it by name.
template <>
struct LuaEnumTraits<fw::AppConst::AuthTypeEnum> {
    // The "AppConst enums" installer in addAppConst looks up a global with exactly this spelling.
    // If the two differ, the lookup yields nil and AppConst gets no entry for the enumeration, so
    // rename both together.
    static constexpr const char* name = "AuthTypeEnum";
    static constexpr std::pair<const char*, fw::AppConst::AuthTypeEnum> values[] = {
        {"Test", fw::AppConst::AuthTypeEnum::Test}, {"Global", fw::AppConst::AuthTypeEnum::Global}};
};

// Follows the same pattern as the enumeration above: a name, then pairs of script name and C++
// value.
template <>
struct LuaEnumTraits<fw::AppConst::BundleEncryptMode> {
    // Also spelled out in the list of names that the installer in addAppConst walks, so the two
    // have to stay equal.
    static constexpr const char* name = "BundleEncryptMode";
    static constexpr std::pair<const char*, fw::AppConst::BundleEncryptMode> values[] = {
        {"None", fw::AppConst::BundleEncryptMode::None},
        {"EncryptLua", fw::AppConst::BundleEncryptMode::EncryptLua},
        {"EncryptAll", fw::AppConst::BundleEncryptMode::EncryptAll}};
};

}  // namespace bv

namespace bv::fw {

namespace {

// The registry entry under a manager's name, pushed as its most derived bound class.
template <const char* Name>
Manager* managerNamed() {
    // The lookup runs on every property read and nothing is cached here, so App.<Name> follows
    // later AddManager and RemoveManager calls. Asking for the base type Manager lets one template
    // serve every key, whatever class is registered.
    return App::Instance().GetManager<Manager>(Name);
}

// Named arrays are needed because a string literal cannot be a template argument, while the
// address of an array with static storage can. Each text is both the registry key and the property
// name used in addApp; a typo in one of them makes the property look up the wrong entry.
constexpr char kLuaManager[] = "LuaManager";
constexpr char kObjectPoolManager[] = "ObjectPoolManager";
constexpr char kResourceManager[] = "ResourceManager";
constexpr char kUIManager[] = "UIManager";
constexpr char kSceneManager[] = "SceneManager";
constexpr char kThreadManager[] = "ThreadManager";
constexpr char kNetworkManager[] = "NetworkManager";
constexpr char kUpdateManager[] = "UpdateManager";
constexpr char kAtlasManager[] = "AtlasManager";
constexpr char kSoundManager[] = "SoundManager";
constexpr char kNEffectManager[] = "NEffectManager";
constexpr char kAnalyticsManager[] = "AnalyticsManager";
constexpr char kHelpshiftManager[] = "HelpshiftManager";
constexpr char kJPushManager[] = "JPushManager";
constexpr char kAuthManager[] = "AuthManager";
constexpr char kSocialManager[] = "SocialManager";

// App is a process singleton that scripts reach through App.Instance; the userdata does not own it
// and the methods go to the current instance, so a reset registry is never used through it.
std::shared_ptr<App> instance() { return std::shared_ptr<App>(std::shared_ptr<App>{}, &App::Instance()); }

// Only the address matters: it is a registry key that no string or number key can collide with.
// The value is never read or written.
char kAppInstanceKey;

// App.Instance: one userdata per VM, so App.Instance == App.Instance as scripts expect.
int appInstance(lua_State* L) {
    // The registry belongs to the VM, so caching there gives every VM its own userdata, where a
    // C++ static would be shared between them.
    lua_pushlightuserdata(L, &kAppInstanceKey);
    // The raw get replaces the key with the cached value. On a hit the stack top is therefore
    // already the result, and the next line can return it at once.
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return 1;
    // Removes the nil of the failed lookup, so that the new userdata takes its place.
    lua_pop(L, 1);
    // The pointer comes from the aliasing constructor over an empty shared_ptr: it is non-null but
    // has no control block, so its release never deletes App.
    LuaPush(L, instance());
    lua_pushlightuserdata(L, &kAppInstanceKey);
    // The raw set pops a key and a value, so a copy is stored and the original stays on top as the
    // return value. The stack goes from userdata, to userdata, key, copy, and back to userdata.
    // The registry's reference also keeps the userdata from being collected while the VM lives.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 1;
}

// Text of any Lua value, as tostring gives it (Debugger takes objects).
std::string text(lua_State* L, int idx) {
    // Calling the global tostring honours a __tostring metamethod, and a script that replaces
    // tostring changes the logged text too. The call is unprotected, so an error raised in it
    // passes on to the script.
    lua_getglobal(L, "tostring");
    // idx has to be a positive index: tostring was pushed just before, so a negative one would now
    // point one slot too high.
    lua_pushvalue(L, idx);
    lua_call(L, 1, 1);
    // Taking the length keeps text with embedded zero bytes whole.
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    // Copied before the pop, because Lua may collect the string once it is off the stack. The
    // pointer is null when tostring returned something other than a string or a number, and "nil"
    // stands in for that.
    std::string out = s ? std::string(s, n) : std::string("nil");
    lua_pop(L, 1);
    return out;
}

// This and LogWarning accept any arguments and drop them without converting them, so no __tostring
// runs and a call costs little more than the crossing into C++. They stay registered so that
// script calls to them still resolve.
int logDebug(lua_State*) { return 0; }
int logWarning(lua_State*) { return 0; }
int logError(lua_State* L) {
    // The temporary string lives until the end of this statement, so Debugger can read it for the
    // whole call.
    Debugger::LogError(text(L, 1));
    return 0;
}

// Util.GetUrlQueryParams(uri) -> { name = value }; a repeated name is an error.
int getUrlQueryParams(lua_State* L) {
    // Checked before any C++ object exists, since a wrong argument raises a Lua error that leaves
    // the function at once. A number is accepted as well, because Lua converts it to a string. The
    // pointer stays valid while the argument is on the stack.
    const char* uri = luaL_checkstring(L, 1);
    // lua_error does not return, and where Lua is built as C it jumps over destructors. The
    // handler therefore only leaves the message on the stack and sets this flag; the error is
    // raised after the try block, when params and the exception are already destroyed.
    bool failed = false;
    {
        try {
            auto params = Util::GetUrlQueryParams(uri);
            // Presizes the hash part for the number of parameters and leaves the array part at
            // zero, as the keys are strings.
            lua_createtable(L, 0, static_cast<int>(params.size()));
            for (const auto& [k, v] : params) {
                // Both strings are pushed with their lengths, so zero bytes inside a name or a
                // value survive. With key and value on top, the table is at -3, and the raw set
                // pops both, leaving the table on top for the next round.
                lua_pushlstring(L, k.data(), k.size());
                lua_pushlstring(L, v.data(), v.size());
                lua_rawset(L, -3);
            }
        } catch (const std::exception& e) {
            // lua_pushfstring makes its own copy of the text, so the message outlives the
            // exception object it came from.
            lua_pushfstring(L, "Util.GetUrlQueryParams: %s", e.what());
            failed = true;
        }
    }
    // Raises whatever is on top, which is the message. A table that was only partly filled before
    // the exception lies below it and is discarded with the stack frame.
    if (failed) return lua_error(L);
    return 1;
}

// The manager properties have a getter and no setter, so scripts change the registry through
// AddManager and RemoveManager; reportPath has both and can be assigned. Since the key is a
// template argument, each getter is a distinct plain function that needs no captured state. To
// export another manager, add a key array and one line here.
void addApp(LuaBindingSet& set) {
    KeepStaticMembers(set.addClass<App>("App"))
        .doc("The registry of the long-lived managers; App.<Name> is the manager registered under Name.")
        .rawStaticProperty("Instance", &appInstance, "App")
        .staticProperty<[] { return App::reportPath; }, [](std::string p) { App::reportPath = std::move(p); }>("reportPath")
        .staticProperty<&managerNamed<kLuaManager>>("LuaManager")
        .staticProperty<&managerNamed<kObjectPoolManager>>("ObjectPoolManager")
        .staticProperty<&managerNamed<kResourceManager>>("ResourceManager")
        .staticProperty<&managerNamed<kUIManager>>("UIManager")
        .staticProperty<&managerNamed<kSceneManager>>("SceneManager")
        .staticProperty<&managerNamed<kThreadManager>>("ThreadManager")
        .staticProperty<&managerNamed<kNetworkManager>>("NetworkManager")
        .staticProperty<&managerNamed<kUpdateManager>>("UpdateManager")
        .staticProperty<&managerNamed<kAtlasManager>>("AtlasManager")
        .staticProperty<&managerNamed<kSoundManager>>("SoundManager")
        .staticProperty<&managerNamed<kNEffectManager>>("NEffectManager")
        .staticProperty<&managerNamed<kAnalyticsManager>>("AnalyticsManager")
        .staticProperty<&managerNamed<kHelpshiftManager>>("HelpshiftManager")
        .staticProperty<&managerNamed<kJPushManager>>("JPushManager")
        .staticProperty<&managerNamed<kAuthManager>>("AuthManager")
        .staticProperty<&managerNamed<kSocialManager>>("SocialManager")
        .method<[](App&, const std::string& name, Object* obj) { App::Instance().AddManager(name, obj); }>(
            "AddManager", {"typeName", "obj"})
        .method<[](App&, const std::string& name) { return App::Instance().GetManager<Manager>(name); }>(
            "GetManager", {"typeName"})
        .method<[](App&, const std::string& name) { App::Instance().RemoveManager(name); }>("RemoveManager", {"typeName"})
        .method<[](App&) { return App::Instance().IsAllManagerReady(); }>("IsAllManagerReady");
}

// The base has to be a class whose binding set is already built, which CoreLuaBindings sees to
// before it calls this.
void addManager(LuaBindingSet& set) {
    set.addClass<Manager>("Manager").base<Behaviour>().property<&Manager::Ready>("Ready");
}

// Constants are read-only properties, not fields of the class table: an assignment from a script
// would otherwise be taken and then disagree with what the framework uses.
#define BV_CONST(name) staticProperty<[] { return AppConst::name; }>(#name)
// The # operator makes the member's own spelling the script name, so BV_GET(HomePageUrl) reads
// AppConst::HomePageUrl and registers "HomePageUrl". The lambda reads the member at each access,
// so scripts see a later change made in C++. The expansion is the same as that of BV_CONST.
#define BV_GET(name) staticProperty<[] { return AppConst::name; }>(#name)
// decltype gives the setter the member's declared type, so one macro serves switches of different
// types. The assignment needs a non-const member: naming a constant here does not compile.
#define BV_SWITCH(name) staticProperty<[] { return AppConst::name; }, [](decltype(AppConst::name) v) { AppConst::name = v; }>(#name)

// Three parts work together here: the two enumerations, the class with its properties, and an
// installer that afterwards links the enumerations into the class table. A new nested enumeration
// needs an addEnum call, a LuaEnumTraits specialisation and a name in the installer's list.
void addAppConst(LuaBindingSet& set) {
    set.addEnum<AppConst::AuthTypeEnum>("Test or production environment (AppConst.AuthTypeEnum).");
    set.addEnum<AppConst::BundleEncryptMode>("What is enciphered (AppConst.BundleEncryptMode).");
    KeepStaticMembers(set.addClass<AppConst>("AppConst"))
        .doc("Build constants and run-time switches.")
        .BV_CONST(Version)
        .BV_CONST(BundleVersion)
        .BV_GET(HomePageUrl)
        .BV_GET(DynamicLinkPrefix)
        .BV_GET(AppsFlyerDevKey)
        .BV_GET(AppsFlyerAppID)
        .BV_GET(AppsFlyerInviteOneLinkID)
        .BV_CONST(AccountType_Test)
        .BV_CONST(AccountType_Firebase)
        .BV_GET(GoogleOAuthClientId)
        .BV_CONST(AppName)
        .BV_CONST(LuaTempDir)
        .BV_CONST(ExtName)
        .BV_CONST(AssetDir)
        .BV_CONST(DynamicDir)
        .BV_CONST(UIBaseDir)
        .BV_CONST(LanguageDir)
        .BV_CONST(AppStartInviteCodeKey)
        .BV_CONST(UpdatedDir)
        .BV_CONST(IndexFileName)
        .BV_CONST(TempIndexFileName)
        .BV_CONST(AtlasRoot)
        .BV_CONST(SoundsRoot)
        .BV_CONST(EffectsRoot)
        .BV_CONST(EffectPackRoot)
        .BV_CONST(TweenPackRoot)
        .BV_CONST(EffectConfigFile)
        .BV_CONST(ShaderRoot)
        .BV_CONST(UIMaterialRoot)
        .BV_CONST(InGameScene)
        .BV_GET(DebugAppId)
        .BV_GET(GlobalAppId)
        .BV_GET(DebugUpdateServer)
        .BV_GET(GlobalUpdateServer)
        .BV_CONST(LuaGameUIRoot)
        .BV_CONST(StartStep_Update)
        .BV_CONST(StartStep_Unpack)
        .BV_CONST(StartStep_Load)
        .BV_CONST(ExitCode_FileIndexError)
        .BV_SWITCH(BundleMode)
        .BV_SWITCH(LocalBundleMode)
        .BV_SWITCH(LuaByteMode)
        .BV_SWITCH(UseDynamicAtlas)
        .BV_SWITCH(LoginMode)
        .BV_SWITCH(Guide)
        .BV_SWITCH(LandScapeMode)
        .BV_SWITCH(ShowBeAttackText)
        .BV_SWITCH(LocalServer)
        .BV_SWITCH(EnableExitBattle)
        .BV_SWITCH(LuaDebugEnable)
        .BV_SWITCH(EncryptMode)
        .BV_SWITCH(AuthType)
        .staticProperty<[]() -> std::optional<std::string> {
                            // The flag, not the text, tells an unset code from a set one, because
                            // std::string has no null state. While it is false scripts read nil,
                            // whatever the text holds.
                            if (!AppConst::TestInviteCodeSet) return std::nullopt;
                            return AppConst::TestInviteCode;
                        },
                        [](std::optional<std::string> code) {
                            // Flag and text change together. Assigning "abc" sets the flag and
                            // stores the text; assigning nil clears the flag and also overwrites
                            // the text, so an earlier code does not linger.
                            AppConst::TestInviteCodeSet = code.has_value();
                            AppConst::TestInviteCode = code.value_or("");
                        }>("TestInviteCode")
        .BV_SWITCH(UpdateServer)
        .BV_SWITCH(IsDebug)
        .BV_SWITCH(Platform)
        .BV_SWITCH(IsEditor)
        .BV_GET(UpdateProgress)
        .BV_GET(UnpackProgress)
        .BV_GET(UpdateSpeed)
        .BV_GET(ChangeTipDeltaTime)
        .BV_GET(InitTipKey)
        .BV_SWITCH(TipCount)
        .staticProperty<&AppConst::VersionCode>("VersionCode")
        .staticProperty<&AppConst::CurrentBundleVersion>("CurrentBundleVersion")
        .staticProperty<&AppConst::FrameworkRoot>("FrameworkRoot")
        .function<&AppConst::GetAuthType>("GetAuthType");
    // The nested enumerations, also reachable as AppConst.AuthTypeEnum / AppConst.BundleEncryptMode.
    set.addInstaller({"AppConst enums",
                      [](lua_State* L) {
                          // AppConst and both enumerations must already exist as globals when this
                          // runs, since a raw set needs a real table to write to.
                          lua_getglobal(L, "AppConst");
                          for (const char* e : {"AuthTypeEnum", "BundleEncryptMode"}) {
                              // The key goes on first and the enumeration's table second, the
                              // order the raw set expects. AppConst is then at -3.
                              lua_pushstring(L, e);
                              lua_getglobal(L, e);
                              // A raw set bypasses a __newindex handler on AppConst, so the entry
                              // lands in the table itself as a plain field.
                              lua_rawset(L, -3);
                          }
                          // Leaves the stack as it was found; each round of the loop has already
                          // consumed what it pushed.
                          lua_pop(L, 1);
                      },
                      "---@type AuthTypeEnum\nAppConst.AuthTypeEnum = AuthTypeEnum\n"
                      "---@type BundleEncryptMode\nAppConst.BundleEncryptMode = BundleEncryptMode\n"});
}

#undef BV_CONST
#undef BV_GET
#undef BV_SWITCH

// A name registered more than once, such as CaptureScreenshot or Int, is an overload set. The
// static_cast picks one C++ overload, because the address of an overloaded function is ambiguous
// without a target type. Int, Long and Float each have a number, a string and an optional boolean
// form; Util.Float(nil) arrives at the last with an empty optional and gives 0, and
// Util.Float(true) gives 1.
void addUtil(LuaBindingSet& set) {
    KeepStaticMembers(set.addClass<Util>("Util"))
        .doc("Shared helpers: paths, hashing, time stamps, numbers and bits, text, scene objects.")
        .staticProperty<&Util::DataPath>("DataPath")
        .staticProperty<&Util::UpdatePath>("UpdatePath")
        .staticProperty<&Util::UpdatePathWWW>("UpdatePathWWW")
        .staticProperty<&Util::ScreenshotPath>("ScreenshotPath")
        .function<&Util::GetRendererMaterial>("GetRendererMaterial", {"obj"})
        .function<&Util::SetRendererMaterial>("SetRendererMaterial", {"obj", "material"})
        .function<&Util::SetRendererMaterials>("SetRendererMaterials", {"obj", "materials"})
        .function<&Util::SetLightMap>("SetLightMap", {"obj", "index", "scaleOffset"})
        .function<static_cast<bool (*)()>(&Util::CaptureScreenshot)>("CaptureScreenshot")
        .function<static_cast<bool (*)(const std::string&)>(&Util::CaptureScreenshot)>("CaptureScreenshot", {"name"})
        .staticProperty<[] { return Util::luaPaths; }>("luaPaths")
        .staticProperty<&Util::NetAvailable>("NetAvailable")
        .staticProperty<&Util::IsWifi>("IsWifi")
        .function<&Util::AppContentPath>("AppContentPath")
        .function<&Util::AppContentPathWWW>("AppContentPathWWW")
        .function<&Util::GetDataPathWWW>("GetDataPathWWW")
        .function<&Util::GetFileBundleName>("GetFileBundleName", {"file"})
        .function<&Util::md5>("md5", {"s"})
        .function<&Util::md5file>("md5file", {"path"})
        .function<&Util::Uid>("Uid", {"uid"})
        .function<&Util::GetTime>("GetTime")
        .function<static_cast<int64_t (*)(std::string_view)>(&Util::GetTimestampOf)>("GetTimestampOf", {"date"})
        .function<static_cast<int64_t (*)(int, int, int, int, int, int, double)>(&Util::GetTimestampOf)>(
            "GetTimestampOf", {"year", "month", "day", "hours", "minutes", "seconds", "timeZone"})
        .function<&Util::GetTheDayLeftSeconds>("GetTheDayLeftSeconds", {"timestamp", "timeZone"})
        .function<&Util::DaysBetween>("DaysBetween", {"start", "end"})
        .function<static_cast<int32_t (*)(double)>(&Util::Int)>("Int", {"o"})
        .function<static_cast<int32_t (*)(std::string_view)>(&Util::Int)>("Int", {"o"})
        .function<static_cast<int64_t (*)(double)>(&Util::Long)>("Long", {"o"})
        .function<static_cast<int64_t (*)(std::string_view)>(&Util::Long)>("Long", {"o"})
        .function<static_cast<float (*)(double)>(&Util::Float)>("Float", {"o"})
        .function<static_cast<float (*)(std::string_view)>(&Util::Float)>("Float", {"o"})
        // Any value converts: nil is 0, booleans are 1 and 0.
        .function<[](std::optional<bool> b) { return Util::Int(b.value_or(false)); }>("Int", {"o"})
        .function<[](std::optional<bool> b) { return Util::Long(b.value_or(false)); }>("Long", {"o"})
        .function<[](std::optional<bool> b) { return b.value_or(false) ? 1.0f : 0.0f; }>("Float", {"o"})
        .function<&Util::BitAnd>("BitAnd", {"a", "b"})
        .function<&Util::BitOr>("BitOr", {"a", "b"})
        .function<&Util::BitXor>("BitXor", {"a", "b"})
        .function<&Util::BitNot>("BitNot", {"a"})
        .function<&Util::BitTest>("BitTest", {"a", "b"})
        .function<&Util::CheckBitIndex>("CheckBitIndex", {"a", "index"})
        .function<&Util::SetBitIndex>("SetBitIndex", {"a", "index"})
        .function<&Util::Base64Encode>("Base64Encode", {"text"})
        .function<&Util::Base64Decode>("Base64Decode", {"base64"})
        .function<&Util::UrlEncode>("UrlEncode", {"text"})
        .function<&Util::UrlDecode>("UrlDecode", {"text"})
        .raw("GetUrlQueryParams", &getUrlQueryParams, false, {"string"}, "table<string, string>")
        .function<&Util::WriteText>("WriteText", {"path", "contents"})
        .function<&Util::GetFileText>("GetFileText", {"path"})
        .function<&Util::GetColorFromHtmlCode>("GetColorFromHtmlCode", {"code"})
        .function<&Util::GetColorHtmlCodeFromColor>("GetColorHtmlCodeFromColor", {"color"})
        .function<&Util::GetPlatform>("GetPlatform")
        .function<&Util::GetChannel>("GetChannel")
        .function<&Util::CheckEnvironment>("CheckEnvironment")
        .function<&Util::CheckRuntimeFile>("CheckRuntimeFile")
        .function<&Util::Child>("Child", {"obj", "path"})
        .function<&Util::Peer>("Peer", {"obj", "path"})
        .function<&Util::ClearChild>("ClearChild", {"transform"})
        .function<&Util::FindChild>("FindChild", {"parent", "name"})
        .function<&Util::FindChildRecursively>("FindChildRecursively", {"obj", "name"})
        .function<&Util::GetSceneObjectByName>("GetSceneObjectByName", {"obj", "name"})
        .raw("IsNull", [](lua_State* L) {
            // Safe on destroyed objects: reads them as null instead of raising.
            bool null = lua_isnoneornil(L, 1);
            // The class test has to come before the cast, since only a bound object's userdata has
            // a ref to read. Resolve yields null once the object is gone, and that makes the
            // answer true. Any other value, such as the number 5, fails the test and is reported
            // as not null.
            if (!null && LuaIsClass(L, 1, TagOf<Object>()))
                null = !Object::Resolve(static_cast<LuaUserdata*>(lua_touserdata(L, 1))->ref);
            lua_pushboolean(L, null);
            return 1;
        }, false, {"Object?"}, "boolean")
        .function<&Util::GetQuaternion>("GetQuaternion", {"dir"})
        .function<&Util::GetRectTransformSize>("GetRectTransformSize", {"rt"})
        .function<&Util::SetRectTransformSize>("SetRectTransformSize", {"rt", "size"})
        .function<&Util::ScreenPointToWorldPointInRectangle>("ScreenPointToWorldPointInRectangle", {"rt", "screenPoint", "cam"})
        .function<&Util::ScreenPointToLocalPointInRectangle>("ScreenPointToLocalPointInRectangle", {"rt", "screenPoint", "cam"})
        .function<&Util::UITransPosToScreenPos>("UITransPosToScreenPos", {"transform", "cam"})
        .function<&Util::ScreenPosToWorldPos>("ScreenPosToWorldPos", {"cam", "screenPos"})
        .function<&Util::OpenAppPage>("OpenAppPage", {"appUri", "browserUrl"})
        .function<&Util::QuitGame>("QuitGame");
}

// The functions are registered raw because they read the Lua stack themselves. A typed binding
// would first have to convert the argument to one C++ type, while a log call may pass anything.
void addDebugger(LuaBindingSet& set) {
    set.addClass<Debugger>("Debugger")
        .doc("Logging: only LogError writes (with the time of day).")
        .raw("LogDebug", &logDebug, false, {"any"})
        .raw("LogWarning", &logWarning, false, {"any"})
        .raw("LogError", &logError, false, {"any"});
}

}  // namespace

// The set is built on the first call, and later calls return the same object. C++ runs the
// initialiser of a local static once, even when several threads arrive together.
const LuaBindingSet& CoreLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        EngineTypeLuaBindings();
        // Filled as an ordinary local and returned by value into the const static, so callers
        // cannot change the set through the reference they get.
        LuaBindingSet s;
        addManager(s);
        addApp(s);
        addAppConst(s);
        addUtil(s);
        addDebugger(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw

// Exports of the platform services: sign-in (AuthManager, UserInfo), analytics (AnalyticsManager),
// sharing and attribution (SocialManager), the two managers without behaviour, and Util's guest
// account operations. Script callbacks live on the main thread: the box that owns one is always
// destroyed there, even when a service thread held the last copy.
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaError.h"
#include "engine/platform/MainThreadDispatcher.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaCallback.h"
#include "framework/scripting/LuaStaticMembers.h"
#include "framework/services/AnalyticsManager.h"
#include "framework/services/AndroidHelper.h"
#include "framework/services/AuthManager.h"
#include "framework/services/HelpshiftManager.h"
#include "framework/services/JPushManager.h"
#include "framework/services/SocialManager.h"

namespace bv::fw {

namespace {

// Wraps a script callback so that the last copy may be dropped on another thread. It has to be
// called on the main thread: the id taken here is what the deleter later compares against as
// "main".
std::shared_ptr<LuaCallback> mainThreadOwned(LuaCallback cb) {
    auto main = std::this_thread::get_id();
    // The deleter decides at release time: on the main thread it deletes at once, elsewhere it
    // posts the deletion. With the default deleter the callback would be destroyed on whichever
    // thread let go last.
    return std::shared_ptr<LuaCallback>(new LuaCallback(std::move(cb)), [main](LuaCallback* p) {
        if (std::this_thread::get_id() == main) delete p;
        else MainThreadDispatcher::Post([p] { delete p; });
    });
}

// Unpacks the variant so that f receives the concrete type held, which lets the matching
// LuaCallback::Call be picked at compile time. A monostate carries no value to hand over, so f is
// not called for it.
template <class F>
void withArg(const AuthManager::Arg& a, F&& f) {
    std::visit(
        [&](const auto& v) {
            // The test must be constexpr: with a plain if, f would still be instantiated for
            // std::monostate and would have to compile for it.
            if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) f(v);
        },
        a);
}

// Turns a script's (table, func) pair into the callback type AuthManager takes. The lambda holds
// the box through a shared pointer, so copies of it share one LuaCallback and only the last one
// triggers the deleter.
AuthManager::Callback authCallback(const std::optional<LuaRef>& self, const std::optional<LuaRef>& func) {
    auto box = mainThreadOwned(ScriptCallback(self, func));
    return [box](const std::vector<AuthManager::Arg>& args) {
        LuaCallback& cb = *box;
        // Forwards no, one or two values. The nested withArg calls resolve the first type, then
        // the second, so Call sees both as concrete types.
        if (args.empty()) cb.Call();
        else if (args.size() == 1) withArg(args[0], [&](const auto& a) { cb.Call(a); });
        else withArg(args[0], [&](const auto& a) { withArg(args[1], [&](const auto& b) { cb.Call(a, b); }); });
    };
}

template <class T>
T* checkSelf(lua_State* L, const char* className) {
    // The tag is checked first because the cast below is valid only for a userdata of this class.
    // Writing analytics.Track("login") with a dot puts the string at index 1 and ends here with
    // "got string".
    if (!LuaIsClass(L, 1, TagOf<T>()))
        luaL_error(L, "%s: expected %s as self, got %s (call methods with ':')", className, className, luaL_typename(L, 1));
    auto* ud = static_cast<LuaUserdata*>(lua_touserdata(L, 1));
    // A script can keep its userdata longer than the object lives, so the reference is resolved on
    // each call. luaL_error does not return, hence callers never see a null pointer.
    auto* t = dynamic_cast<T*>(Object::Resolve(ud->ref));
    if (!t) luaL_error(L, "%s has been destroyed", className);
    return t;
}

// Text of a value without calling scripts (no __tostring).
std::string textAt(lua_State* L, int i) {
    // Types without a text form give their type name: a nested table reads "table", nil reads
    // "nil".
    switch (lua_type(L, i)) {
        case LUA_TSTRING:
        case LUA_TNUMBER: {
            size_t len = 0;
            const char* s = lua_tolstring(L, i, &len);  // a copy is converted, not the key in place
            // Passing the length keeps text with embedded zero bytes whole.
            return std::string(s, len);
        }
        case LUA_TBOOLEAN: return lua_toboolean(L, i) ? "true" : "false";
        default: return luaL_typename(L, i);
    }
}

// A script value as the typed services keep it; tables are read as lists of texts.
AnalyticsManager::Value valueAt(lua_State* L, int i) {
    // The stored type follows the Lua type without coercion, so the string "5" stays text. Nil, an
    // absent argument, functions and userdata all end as null.
    switch (lua_type(L, i)) {
        // lua_toboolean returns an int; without the cast the value would be stored as the number 1
        // or 0.
        case LUA_TBOOLEAN: return bool(lua_toboolean(L, i));
        case LUA_TNUMBER: {
            lua_Number n = lua_tonumber(L, i);
            // A number that survives the round trip through int64_t is stored as an integer: 3.0
            // becomes 3, while 2.5 truncates to 2, differs, and stays floating point.
            if (n == static_cast<lua_Number>(static_cast<int64_t>(n))) return static_cast<int64_t>(n);
            return n;
        }
        case LUA_TSTRING: return std::string(lua_tostring(L, i));
        case LUA_TTABLE: {
            AnalyticsManager::Value list = AnalyticsManager::Value::array();
            // Only elements 1 to n are read and named keys are left out; {"a", 7, true} becomes
            // ["a", "7", "true"]. The raw access runs no metamethods.
            int n = static_cast<int>(lua_objlen(L, i));
            for (int k = 1; k <= n; ++k) {
                lua_rawgeti(L, i, k);
                list.push_back(textAt(L, -1));
                lua_pop(L, 1);
            }
            return list;
        }
        default: return nullptr;
    }
}

// analytics:Track(event [, key, int]*) with one, two or five integers.
int track(lua_State* L) {
    AnalyticsManager* m = checkSelf<AnalyticsManager>(L, "AnalyticsManager");
    // Self is not counted. The accepted counts 1, 3, 5 and 11 are the event followed by zero, one,
    // two or five pairs.
    int n = lua_gettop(L) - 1;
    if (n != 1 && n != 3 && n != 5 && n != 11)
        return luaL_error(L, "AnalyticsManager:Track takes (event), (event, key, int), (event, k1, i1, k2, i2) or five pairs; got %d arguments", n);
    std::string event = luaL_checkstring(L, 2);
    std::vector<std::pair<std::string, int64_t>> ints;
    // Keys sit at the odd stack indexes from 3 on, each followed by its value. With n = 5 the top
    // is 6: the pairs at 3/4 and 5/6 are read, then i = 7 ends the loop.
    for (int i = 3; i + 1 <= n + 1; i += 2) {
        const char* key = luaL_checkstring(L, i);
        // lua_isnumber also accepts numeric text, so "12" passes and is recorded as 12.
        if (!lua_isnumber(L, i + 1)) return luaL_argerror(L, i + 1, "integer expected");
        ints.emplace_back(key, static_cast<int64_t>(lua_tointeger(L, i + 1)));
    }
    if (ints.empty()) m->Track(event);
    else m->TrackInts(event, ints);
    return 0;
}

// Track1..Track10: (event, key1, value1, ...) with values of any type.
template <int Pairs>
int trackN(lua_State* L) {
    // Pairs is a template argument, so each TrackN export gets its own plain C function without
    // needing an upvalue for the count.
    AnalyticsManager* m = checkSelf<AnalyticsManager>(L, "AnalyticsManager");
    std::string event = luaL_checkstring(L, 2);
    AnalyticsManager::Params params;
    for (int p = 0; p < Pairs; ++p) {
        // Pair 0 is read from indexes 3 and 4, pair 1 from 5 and 6, and so on.
        int k = 3 + 2 * p;
        // An absent key raises a Lua error, while an absent value is kept as null. Arguments
        // beyond the last pair are not looked at.
        params.emplace_back(luaL_checkstring(L, k), valueAt(L, k + 1));
    }
    m->TrackParams(event, params);
    return 0;
}

// Shared by the five AddTrackEvent...Param exports. What gets stored depends on the Lua value
// passed, not on the export's name.
int addParam(lua_State* L) {
    AnalyticsManager* m = checkSelf<AnalyticsManager>(L, "AnalyticsManager");
    std::string key = luaL_checkstring(L, 2);
    auto value = valueAt(L, 3);
    // A repeated key raises the error before anything is added, so the value collected first stays
    // in place.
    for (auto& [k, v] : m->collectedParams())
        if (k == key) return luaL_error(L, "AddTrackEventParam: an item with the same key has already been added. Key: %s", key.c_str());
    m->AddTrackEventParam(key, value);
    return 0;
}

int setUserInfo(lua_State* L) {
    AnalyticsManager* m = checkSelf<AnalyticsManager>(L, "AnalyticsManager");
    // The count includes self: (key, value) gives 3 and goes on, three arguments give 4 and return
    // before their types are checked.
    if (lua_gettop(L) >= 4) return 0;  // (userId, userName, userType): accepted and ignored
    m->SetUserInfo(luaL_checkstring(L, 2), valueAt(L, 3));
    return 0;
}

// Lambdas are used where the script signature differs from the C++ one: they take the optional
// table and function and join them through authCallback, so each callback accepted here gets its
// main-thread box.
void addAuth(LuaBindingSet& set) {
    set.addClass<UserInfo>("UserInfo")
        .doc("One linked sign-in provider of the current user.")
        .field<&UserInfo::DisplayName>("DisplayName")
        .field<&UserInfo::Email>("Email")
        .field<&UserInfo::PhotoUrl>("PhotoUrl")
        .field<&UserInfo::ProviderId>("ProviderId")
        .field<&UserInfo::UserId>("UserId")
        .function<[] { return UserInfo{}; }>("New");
    // The two provider ids are called without an object in C++; the lambdas take an unused
    // AuthManager so that scripts can read them as properties of the instance.
    set.addClass<AuthManager>("AuthManager")
        .base<Manager>()
        .doc("Sign-in: guests, Google and Facebook links, duplicate accounts. Answers arrive at the next frame.")
        .value("ErrorDuplicateUser", AuthManager::ErrorDuplicateUser)
        .property<[](const AuthManager&) { return AuthManager::GoogleAuthProviderId(); }>("GoogleAuthProviderId")
        .property<[](const AuthManager&) { return AuthManager::FacebookAuthProviderId(); }>("FacebookAuthProviderId")
        .method<&AuthManager::GetUserId>("GetUserId")
        .method<&AuthManager::IsAnonymously>("IsAnonymously")
        .method<&AuthManager::GetProviderIdList>("GetProviderIdList")
        .method<&AuthManager::GetProviders>("GetProviders")
        .method<&AuthManager::GetProvider>("GetProvider", {"providerId"})
        .method<[](AuthManager& m, std::optional<LuaRef> self, std::optional<LuaRef> func, std::optional<bool> force) {
            // Leaving out forceRefresh counts as false.
            m.GetToken(authCallback(self, func), force.value_or(false));
        }>("GetToken", {"table", "func", "forceRefresh"})
        .method<[](AuthManager& m, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            m.SignInAnonymously(authCallback(self, func));
        }>("SignInAnonymously", {"table", "func"})
        .method<[](AuthManager& m, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            m.SignInWithGoogle(authCallback(self, func));
        }>("SignInWithGoogle", {"table", "func"})
        .method<[](AuthManager& m, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            m.SignInWithFacebook(authCallback(self, func));
        }>("SignInWithFacebook", {"table", "func"})
        .method<[](AuthManager& m, int sn, bool signIn, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            m.SignInWithTheDuplicateCredential(sn, signIn, authCallback(self, func));
        }>("SignInWithTheDuplicateCredential", {"sn", "signIn", "table", "func"})
        .method<[](AuthManager& m, const std::string& providerId, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            m.UnlinkProvider(providerId, authCallback(self, func));
        }>("UnlinkProvider", {"providerId", "table", "func"});
}

// Functions whose argument count or value type varies are raw and read the Lua stack themselves;
// the others have their arguments converted by the binding. SetUserLevel, SetServer and the three
// Charge functions accept their arguments and do nothing with them.
void addAnalytics(LuaBindingSet& set) {
    auto c = set.addClass<AnalyticsManager>("AnalyticsManager");
    c.base<Manager>()
        .doc("Analytics fanned out to four services; under AuthType Test calls only log.")
        .method<&AnalyticsManager::SetLogin>("SetLogin", {"userId"})
        .method<&AnalyticsManager::SetLogout>("SetLogout")
        .raw("SetUserInfo", &setUserInfo, true, {"string", "any"})
        .method<[](AnalyticsManager& m, const std::string& k, bool v) { m.SetUserInfo(k, v); }>("SetUserBoolValue", {"key", "value"})
        .method<[](AnalyticsManager& m, const std::string& k, int64_t v) { m.SetUserInfo(k, v); }>("SetUserIntValue", {"key", "value"})
        .method<[](AnalyticsManager& m, const std::string& k, bool v) { m.SetUserInfo(k, v); }>("SetUserStringValue", {"key", "value"})
        .method<[](AnalyticsManager& m, const std::string& k, std::vector<std::string> v) {
            // The list becomes a JSON array of strings, the same shape valueAt makes of a table.
            m.SetUserInfo(k, AnalyticsManager::Value(v));
        }>("SetUserStringListValue", {"key", "value"})
        .method<&AnalyticsManager::UpdateUserAuthProviders>("UpdateUserAuthProviders")
        .method<&AnalyticsManager::ClearUserAuthProviders>("ClearUserAuthProviders")
        .method<[](AnalyticsManager&, int) {}>("SetUserLevel", {"level"})
        .method<[](AnalyticsManager&, const std::string&) {}>("SetServer", {"server"})
        .method<[](AnalyticsManager&, const std::string&, const std::string&) {}>("ChargeRequest", {"orderId", "productId"})
        .method<[](AnalyticsManager&, const std::string&, const std::string&) {}>("ChargeSuccess", {"orderId", "productId"})
        .method<[](AnalyticsManager&, const std::string&, const std::string&) {}>("ChargeFail", {"orderId", "productId"})
        .method<&AnalyticsManager::Uninitialize>("Uninitialize")
        .raw("Track", &track, true, {"string", "any..."})
        .memberDoc("Track(event), Track(event, key, int), two or five (key, int) pairs.")
        .method<[](AnalyticsManager& m, const std::string& e, const std::string& k, const std::string& v) {
            // Builds a list of one pair and ends in the same TrackParams call as Track1, but with
            // the value fixed to a string.
            m.TrackParams(e, {{k, v}});
        }>("TrackWithStringParam", {"eventName", "key", "value"})
        .raw("Track1", &trackN<1>, true, {"string", "string", "any"})
        .raw("Track2", &trackN<2>, true, {"string", "any..."})
        .raw("Track3", &trackN<3>, true, {"string", "any..."})
        .raw("Track4", &trackN<4>, true, {"string", "any..."})
        .raw("Track5", &trackN<5>, true, {"string", "any..."})
        .raw("Track6", &trackN<6>, true, {"string", "any..."})
        .raw("Track7", &trackN<7>, true, {"string", "any..."})
        .raw("Track8", &trackN<8>, true, {"string", "any..."})
        .raw("Track9", &trackN<9>, true, {"string", "any..."})
        .raw("Track10", &trackN<10>, true, {"string", "any..."})
        .method<&AnalyticsManager::TrackOnce>("TrackOnce", {"eventName"})
        .method<&AnalyticsManager::TrackBegin>("TrackBegin", {"eventName"})
        .raw("AddTrackEventParam", &addParam, true, {"string", "any"})
        .raw("AddTrackEventIntParam", &addParam, true, {"string", "integer"})
        .raw("AddTrackEventStringParam", &addParam, true, {"string", "string"})
        .raw("AddTrackEventBoolParam", &addParam, true, {"string", "boolean"})
        .raw("AddTrackEventStringListParam", &addParam, true, {"string", "string[]"})
        .method<&AnalyticsManager::TrackEnd>("TrackEnd", {"eventName"})
        .method<[](AnalyticsManager& m, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            m.SetOnDeepLinkCallback(ScriptCallback(self, func));
        }>("SetOnDeepLinkCallback", {"table", "func"})
        .method<&AnalyticsManager::onConversionDataSuccess>("onConversionDataSuccess", {"conversionData"})
        .method<&AnalyticsManager::onConversionDataFail>("onConversionDataFail", {"error"})
        .method<&AnalyticsManager::onAppOpenAttribution>("onAppOpenAttribution", {"attributionData"})
        .method<&AnalyticsManager::onAppOpenAttributionFailure>("onAppOpenAttributionFailure", {"error"})
        .method<&AnalyticsManager::onInviteLinkGenerated>("onInviteLinkGenerated", {"link"})
        .method<&AnalyticsManager::onInviteLinkGeneratedFailure>("onInviteLinkGeneratedFailure", {"error"})
        .method<&AnalyticsManager::onOpenStoreLinkGenerated>("onOpenStoreLinkGenerated", {"link"});
}

int updateAppOpenAttribution(lua_State* L) {
    SocialManager* m = checkSelf<SocialManager>(L, "SocialManager");
    luaL_checktype(L, 2, LUA_TTABLE);
    // The ordered map keeps insertion order, which here is the order of lua_next and thus
    // unspecified for scripts.
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // The nil key starts the traversal. Each lua_next pops the previous key and leaves the new key
    // at -2 and its value at -1; at the end it pushes nothing, so the stack is level again.
    lua_pushnil(L);
    while (lua_next(L, 2)) {
        lua_pushvalue(L, -2);  // lua_next must get the key back unconverted
        std::string key = textAt(L, -1);
        lua_pop(L, 1);
        // Keys 1 and "1" both read as "1", so the one visited later wins. Converting the value
        // changes only its stack slot, not the script's table.
        map[key] = textAt(L, -1);
        // Removes just the value; the key has to stay on top for the next lua_next.
        lua_pop(L, 1);
    }
    m->UpdateAppOpenAttribution(map);
    return 0;
}

void addSocial(LuaBindingSet& set) {
    set.addClass<SocialManager>("SocialManager")
        .base<Manager>()
        .doc("Shares texts through the share sheet and keeps app-open attribution values.")
        .method<[](SocialManager& m, const std::string& text, std::optional<std::string> title, std::optional<std::string> subject,
                   std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // An omitted title or subject is passed on as an empty string.
            m.ShareText(text, title.value_or(""), subject.value_or(""), ScriptCallback(self, func));
        }>("ShareText", {"text", "title", "subject", "table", "func"})
        .method<&SocialManager::GetAppOpenAttribution>("GetAppOpenAttribution", {"key"})
        .method<&SocialManager::SetAppOpenAttribution>("SetAppOpenAttribution", {"key", "value"})
        .raw("UpdateAppOpenAttribution", &updateAppOpenAttribution, true, {"table<string, any>"})
        .method<&SocialManager::RemoveAppOpenAttribution>("RemoveAppOpenAttribution", {"key"})
        .property<&SocialManager::AppStartInviteCode>("AppStartInviteCode")
        .method<&SocialManager::ClearAppStartInviteCode>("ClearAppStartInviteCode");
    // This class and the next are registered without members of their own, so scripts get the type
    // and what Manager offers.
    set.addClass<HelpshiftManager>("HelpshiftManager").base<Manager>();
    set.addClass<JPushManager>("JPushManager").base<Manager>();
}

int getLocalAccount(lua_State* L) {
    auto id = GuestAccount::GetLocalAccount();
    // One result is returned either way, so a script can tell "no id" from an id by testing for
    // nil.
    if (id) lua_pushlstring(L, id->data(), id->size());
    else lua_pushnil(L);
    return 1;
}
int setLocalAccount(lua_State* L) {
    // Called with a dot, Util.SetLocalAccount(id), so the id is at index 1 and there is no self.
    GuestAccount::SetLocalAccount(luaL_checkstring(L, 1));
    return 0;
}
int clearLocalAccount(lua_State*) {
    GuestAccount::ClearLocalAccount();
    return 0;
}

// Adds the guest account functions to the existing global Util table. Util must exist before this
// runs: otherwise the function pops what it found and returns without an error, and the functions
// are absent.
void installGuestAccount(lua_State* L) {
    lua_getglobal(L, "Util");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const std::pair<const char*, lua_CFunction> fns[] = {
        {"GetLocalAccount", &getLocalAccount}, {"SetLocalAccount", &setLocalAccount}, {"ClearLocalAccount", &clearLocalAccount}};
    for (auto& [name, fn] : fns) {
        lua_pushstring(L, name);
        lua_pushcfunction(L, fn);
        // The table lies at -3, below the name and the function. lua_rawset pops those two, which
        // puts the table back on top for the next round, and it bypasses any __newindex.
        lua_rawset(L, -3);
    }
    // Drops the Util table so the installer leaves the stack as it found it.
    lua_pop(L, 1);
}

}  // namespace

// The set is built on the first call and the same object is returned afterwards; initialisation of
// a local static is thread-safe.
const LuaBindingSet& ServicesLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        CoreLuaBindings();
        LuaBindingSet s;
        addAuth(s);
        addAnalytics(s);
        addSocial(s);
        // Util is a plain table rather than a bound class, so its functions come in through an
        // installer. The annotation text is separate from the function list in
        // installGuestAccount, and a change to one needs the same change in the other.
        s.addInstaller({"Util.GetLocalAccount", &installGuestAccount,
                        "---The guest account id kept on the device (made and stored when none is); nil when the store cannot be read.\n"
                        "---@return string|nil\n"
                        "function Util.GetLocalAccount() end\n"
                        "---@param id string\n"
                        "function Util.SetLocalAccount(id) end\n"
                        "function Util.ClearLocalAccount() end\n"});
        return s;
    }();
    return set;
}

}  // namespace bv::fw

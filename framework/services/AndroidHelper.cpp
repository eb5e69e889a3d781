/*
 * Calls static Java methods through AndroidBridge and uses them to keep small texts, among them
 * the guest account id, on the device. Each call goes through the local Call function, which turns
 * an exception into a log line and a false result. AndroidHelper drops that flag, while
 * GuestAccount reads it to tell a failed read from an absent value.
 */
#include "framework/services/AndroidHelper.h"

#include <random>

#include "engine/platform/AndroidBridge.h"
#include "framework/core/Debugger.h"

namespace bv::fw {
namespace {

// result may be null when the caller wants no value, and it is written only on success. True with
// an empty optional means the call worked but gave nothing.
bool Call(const std::string& javaClassName, const std::string& funName, const std::vector<std::string>& args,
          std::optional<std::string>* result) {
    try {
        auto r = AndroidBridge::CallStatic(javaClassName, funName, args);
        if (result) *result = std::move(r);
        return true;
    } catch (const std::exception& e) {
        Debugger::LogError(std::string("CallAndroidStaticFunc Error : ") + e.what() + ", javaClassName : " + javaClassName +
                           ", funcName : " + funName);
        return false;
    }
}

std::string NewGuid() {
    std::random_device device;
    std::mt19937_64 rng((uint64_t(device()) << 32) ^ device());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // The mask keeps the low four bits, an index from 0 to 15, so 10 picks 'a'.
    for (int i = 0; i < 32; ++i) id += kHex[rng() & 15];
    return id;
}

}  // namespace

void AndroidHelper::CallAndroidStaticFunc(const std::string& javaClassName, const std::string& funName,
                                          const std::vector<std::string>& args) {
    Call(javaClassName, funName, args, nullptr);
}

std::optional<std::string> AndroidHelper::CallAndroidStaticFuncResult(const std::string& javaClassName,
                                                                      const std::string& funName,
                                                                      const std::vector<std::string>& args) {
    std::optional<std::string> result;
    Call(javaClassName, funName, args, &result);
    return result;
}

std::optional<std::string> NCacheData::GetLocalData(const std::string& key) {
    return AndroidHelper::CallAndroidStaticFuncResult(JAVA_CLASS, "getLocalData", {key});
}

void NCacheData::SetLocalData(const std::string& key, const std::string& data) {
    AndroidHelper::CallAndroidStaticFunc(JAVA_CLASS, "setLocalData", {key, data});
}

void NCacheData::CleanLocalData(const std::string& key) { AndroidHelper::CallAndroidStaticFunc(JAVA_CLASS, "cleanLocalData", {key}); }

std::optional<std::string> GuestAccount::GetLocalAccount() {
    std::optional<std::string> stored;
    // Goes to Call directly because NCacheData::GetLocalData gives the same empty optional for a
    // failed read and for no value.
    if (!Call(NCacheData::JAVA_CLASS, "getLocalData", {KEY}, &stored)) return std::nullopt;
    if (stored && !stored->empty()) return stored;
    std::string id = NewGuid();
    NCacheData::SetLocalData(KEY, id);
    return id;
}

void GuestAccount::SetLocalAccount(const std::string& id) { NCacheData::SetLocalData(KEY, id); }

void GuestAccount::ClearLocalAccount() { NCacheData::CleanLocalData(KEY); }

}  // namespace bv::fw

#pragma once
// Static methods of the device's Java classes. Errors are logged, never raised; the returning form
// then gives nothing.
#include <optional>
#include <string>
#include <vector>

namespace bv::fw {

class AndroidHelper {
public:
    static void CallAndroidStaticFunc(const std::string& javaClassName, const std::string& funName,
                                      const std::vector<std::string>& args = {});
    static std::optional<std::string> CallAndroidStaticFuncResult(const std::string& javaClassName, const std::string& funName,
                                                                  const std::vector<std::string>& args = {});
};

class NCacheData {
public:
    static inline const std::string JAVA_CLASS = "com.tarq.util.CacheData";
    static std::optional<std::string> GetLocalData(const std::string& key);
    static void SetLocalData(const std::string& key, const std::string& data);
    static void CleanLocalData(const std::string& key);
};

// The guest account id kept on the device under "ACGuestAccount".
class GuestAccount {
public:
    static inline const std::string KEY = "ACGuestAccount";
    // The stored id; a new 32-digit hex GUID is stored and returned when none is. Nothing when the
    // store could not be read (an id that may exist is never replaced by a new one).
    static std::optional<std::string> GetLocalAccount();
    static void SetLocalAccount(const std::string& id);
    static void ClearLocalAccount();
};

}  // namespace bv::fw

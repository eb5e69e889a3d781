#pragma once
// The engine's persistent settings as scripts and managers see them: a static facade over the
// current PrefsStore. Open(dir) binds it to "PlayerPrefs.db" in the data root; before any Open the
// facade works on an in-memory store. Reading a key as another type than it was set with returns the
// default (an int key read as a string gives the string default). Open and Close belong to the main
// thread; the store itself may be used from any thread.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace bv {

class PlayerPrefs {
public:
    static constexpr const char* FILE_NAME = "PlayerPrefs.db";

    // Replaces the current store with the database in dir (created when missing). Failures are
    // logged and leave an in-memory store in place; the result tells whether the file is in use.
    static bool Open(const std::string& dir);
    // Drops the current store; the next call works in memory again.
    static void Close();
    static PrefsStore& Current();

    static void SetString(const std::string& key, const std::string& value) { Current().setString(key, value); }
    static void SetInt(const std::string& key, int32_t value) { Current().setInt(key, value); }
    static void SetFloat(const std::string& key, float value) { Current().setFloat(key, value); }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Current().getString(key, defaultValue);
    }
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0) {
        return Current().getInt(key, defaultValue);
    }
    static float GetFloat(const std::string& key, float defaultValue = 0.0f) {
        return Current().getFloat(key, defaultValue);
    }
    static bool HasKey(const std::string& key) { return Current().hasKey(key); }
    static void DeleteKey(const std::string& key) { Current().deleteKey(key); }
    static void DeleteAll() { Current().deleteAll(); }
    static bool Save() { return Current().save(); }
};

}  // namespace bv

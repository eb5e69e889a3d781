#pragma once
// Typed key/value settings kept in memory and written through to one SQLite file (WAL mode, one
// statement per change), so a killed process loses nothing it already set. When the file cannot be
// opened, is not a database or is read-only, the error is logged and the store works in memory only;
// the file itself is never overwritten. Thread-safe.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <variant>

struct sqlite3;

namespace bv {

class PrefsStore {
public:
    // An in-memory store with no file behind it.
    PrefsStore();
    // Opens (or creates) the database file at path; never throws, see isPersistent().
    explicit PrefsStore(const std::string& path);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Values are typed: a key read as another type than it was set with gives the default.
    // Setting a key with a new type replaces the old value and type.
    void setString(const std::string& key, const std::string& value);
    void setInt(const std::string& key, int32_t value);
    void setFloat(const std::string& key, float value);
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    int32_t getInt(const std::string& key, int32_t defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;

    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();
    // Moves the write-ahead log into the main file and syncs it; survives power loss, not only a
    // killed process. Returns false (and logs) when that fails or there is no file.
    bool save();

    // True while changes reach the file.
    bool isPersistent() const;
    const std::string& path() const { return m_Path; }
    size_t size() const;

private:
    using Value = std::variant<std::string, int32_t, float>;

    void openDatabase();
    void openReadOnly();
    bool loadAll(bool quiet);
    void closeDatabase();
    void writeValue(const std::string& key, const Value& value);
    bool execute(const char* sql, const std::string* key, const Value* value);
    void fail(const std::string& what, std::string detail = {});

    std::string m_Path;
    std::map<std::string, Value> m_Values;
    sqlite3* m_Db = nullptr;
    mutable std::mutex m_Mutex;
};

}  // namespace bv

/*
 * Serves all reads from the map m_Values and sends each change to SQLite as its own statement.
 * Opening configures the connection, creates the table and loads all rows into the map; after that
 * the file is only written. A non-null m_Db means that changes go to the file: fail() logs, closes
 * the connection and leaves the map in use, so callers see no difference except through
 * isPersistent() and save(). The public methods take m_Mutex, and the private helpers expect it to
 * be held already, since it is not recursive.
 */
#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace bv {

namespace {

// These numbers are stored in the type column, so changing one would make existing files read back
// wrongly.
enum ValueType : int { TypeString = 0, TypeInt = 1, TypeFloat = 2 };

// The value column has no declared type, so SQLite keeps text, integers and floats as they were
// bound.
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
// The parameter numbers must match the binds in execute(): 1 is the key, 2 the type, 3 the value.
constexpr const char* kUpsertSql =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kSelectSql = "SELECT key, type, value FROM prefs";

// The text is fetched before its byte count, because fetching may convert the value and change its
// length. Using the count keeps embedded zero bytes; NULL gives an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

}  // namespace

PrefsStore::PrefsStore() = default;

PrefsStore::PrefsStore(const std::string& path) : m_Path(path) {
    std::lock_guard lock(m_Mutex);
    openDatabase();
}

PrefsStore::~PrefsStore() {
    std::lock_guard lock(m_Mutex);
    closeDatabase();
}

void PrefsStore::openDatabase() {
    // NOMUTEX turns off SQLite's own locking of the connection, so each use of m_Db has to happen
    // under m_Mutex.
    int rc = sqlite3_open_v2(m_Path.c_str(), &m_Db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        fail("cannot open");
        return;
    }
    sqlite3_extended_result_codes(m_Db, 1);
    // Waits up to 2 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_Db, 2000);

    // SQLite falls back to read-only access when a file is write-protected, so a successful open
    // does not yet prove that writing works.
    if (sqlite3_db_readonly(m_Db, "main") == 1) {
        openReadOnly();
        return;
    }
    // NOTE: journal_mode is the first statement that reads the file, so a file that is not a
    // database fails here, before anything could be written to it.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_Db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr) != SQLITE_OK) {
        fail("cannot open");
        return;
    }
    rc = sqlite3_step(stmt);
    bool wal = rc == SQLITE_ROW && ColumnText(stmt, 0) == "wal";
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) {
        fail("cannot open");
        return;
    }
    // Each autocommitted statement survives a killed process in WAL mode with NORMAL sync; without
    // WAL (a file system that lacks shared memory) every commit is synced instead.
    const char* sync = wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
    if (sqlite3_exec(m_Db, sync, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("cannot configure");
        return;
    }
    if (sqlite3_exec(m_Db, kCreateSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("cannot create the settings table in");
        return;
    }
    loadAll(false);
}

// Keeps what a read-only file holds, then goes on in memory.
void PrefsStore::openReadOnly() {
    // Quiet, because a failure here is not final: the immutable open below gets a second try.
    if (!loadAll(true)) {
        // NOTE: a WAL file in a read-only folder cannot get its shared-memory index; reading it as
        // immutable needs none (changes still in an existing log are then not seen).
        closeDatabase();
        std::string uri = "file:";
        for (unsigned char c : m_Path) {
            static const char kHexDigits[] = "0123456789ABCDEF";
            // In a URI, ? and # would end the path and % starts an escape, so these and all bytes
            // outside printable ASCII are written as hex: "a#b" becomes "a%23b". The unsigned char
            // keeps bytes from 0x80 up positive for the shift and the table index.
            if (c == '?' || c == '#' || c == '%' || c < 0x20 || c >= 0x7f) {
                uri += '%';
                uri += kHexDigits[c >> 4];
                uri += kHexDigits[c & 15];
            } else {
                uri += static_cast<char>(c);
            }
        }
        uri += "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &m_Db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            fail("cannot open");
            return;
        }
        // loadAll has already reported the error and closed the connection.
        if (!loadAll(false)) return;
    }
    // Reached with the values loaded: this logs the reason and closes the connection, so later
    // changes stay in memory.
    fail("cannot write to", "the file is read-only");
}

bool PrefsStore::loadAll(bool quiet) {
    // Drops rows left by a first attempt that broke off midway.
    m_Values.clear();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_Db, kSelectSql, -1, &stmt, nullptr) != SQLITE_OK) {
        if (!quiet) fail("cannot read");
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = ColumnText(stmt, 0);
        switch (sqlite3_column_int(stmt, 1)) {
            case TypeString:
                m_Values[key] = ColumnText(stmt, 2);
                break;
            case TypeInt: {
                sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
                // A row that does not fit is skipped rather than cut down to 32 bits, so getInt
                // gives the caller's default for it. The row itself stays in the file.
                if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                    Log::Warning("PlayerPrefs: ignoring out-of-range integer for key \"" + key + "\"");
                    break;
                }
                m_Values[key] = static_cast<int32_t>(v);
                break;
            }
            case TypeFloat:
                // NOTE: SQLite stores NaN as NULL.
                m_Values[key] = sqlite3_column_type(stmt, 2) == SQLITE_NULL
                                    ? std::numeric_limits<float>::quiet_NaN()
                                    : static_cast<float>(sqlite3_column_double(stmt, 2));
                break;
            default:
                Log::Warning("PlayerPrefs: ignoring key \"" + key + "\" of unknown type");
                break;
        }
    }
    // Finalized before fail() can close the connection, on success and on error alike.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        if (!quiet) fail("cannot read");
        return false;
    }
    return true;
}

void PrefsStore::closeDatabase() {
    if (m_Db) {
        // Closing through here keeps m_Db null afterwards, so a second call, such as the
        // destructor's after a failure, does nothing.
        sqlite3_close_v2(m_Db);
        m_Db = nullptr;
    }
}

void PrefsStore::fail(const std::string& what, std::string detail) {
    // The message belongs to the connection, so it is read before closeDatabase(). A null handle
    // after a failed open means SQLite could not allocate one.
    if (detail.empty()) detail = m_Db ? sqlite3_errmsg(m_Db) : "out of memory";
    Log::Error("PlayerPrefs: " + what + " \"" + m_Path + "\": " + detail +
               "; settings are kept in memory only");
    // Stop writing after the first failure so the file stays a consistent earlier state.
    closeDatabase();
}

// Key and value are null for statements without those parameters: deleting one key binds only the
// key, deleting everything binds nothing. In memory-only mode it returns false without logging.
bool PrefsStore::execute(const char* sql, const std::string* key, const Value* value) {
    if (!m_Db) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_Db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        fail("cannot write to");
        return false;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text. Passing the size keeps embedded
    // zero bytes.
    if (key) sqlite3_bind_text(stmt, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
    if (value) {
        if (const auto* s = std::get_if<std::string>(value)) {
            sqlite3_bind_int(stmt, 2, TypeString);
            sqlite3_bind_text(stmt, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else if (const auto* i = std::get_if<int32_t>(value)) {
            sqlite3_bind_int(stmt, 2, TypeInt);
            sqlite3_bind_int(stmt, 3, *i);
        } else {
            sqlite3_bind_int(stmt, 2, TypeFloat);
            // Widening a float to double is exact, so the cast back in loadAll gives the same
            // float.
            sqlite3_bind_double(stmt, 3, static_cast<double>(std::get<float>(*value)));
        }
    }
    int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        fail("cannot write to");
        return false;
    }
    return true;
}

void PrefsStore::writeValue(const std::string& key, const Value& value) {
    std::lock_guard lock(m_Mutex);
    // The map changes first, so the new value is readable even if the write fails. One lock around
    // both steps keeps the map and the file in the same order when threads set the same key.
    m_Values[key] = value;
    execute(kUpsertSql, &key, &value);
}

void PrefsStore::setString(const std::string& key, const std::string& value) { writeValue(key, value); }
void PrefsStore::setInt(const std::string& key, int32_t value) { writeValue(key, value); }
void PrefsStore::setFloat(const std::string& key, float value) { writeValue(key, value); }

std::string PrefsStore::getString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

int32_t PrefsStore::getInt(const std::string& key, int32_t defaultValue) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PrefsStore::getFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

bool PrefsStore::hasKey(const std::string& key) const {
    std::lock_guard lock(m_Mutex);
    return m_Values.count(key) != 0;
}

void PrefsStore::deleteKey(const std::string& key) {
    std::lock_guard lock(m_Mutex);
    // A key that is not in the map causes no file access.
    if (m_Values.erase(key) == 0) return;
    execute(kDeleteSql, &key, nullptr);
}

void PrefsStore::deleteAll() {
    std::lock_guard lock(m_Mutex);
    m_Values.clear();
    execute(kDeleteAllSql, nullptr, nullptr);
}

bool PrefsStore::save() {
    std::lock_guard lock(m_Mutex);
    if (!m_Db) return false;
    int logFrames = 0;
    int checkpointed = 0;
    // A FULL checkpoint waits for other connections within the busy timeout. Without WAL there is
    // no log to move and SQLite returns SQLITE_OK, so the result is true. A failure here does not
    // go through fail(), so later changes still reach the file.
    int rc = sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_FULL, &logFrames, &checkpointed);
    if (rc == SQLITE_OK) return true;
    // A busy checkpoint (another connection reading) is not a loss: the log itself is durable.
    Log::Warning(std::string("PlayerPrefs: Save could not checkpoint \"") + m_Path + "\": " +
                 sqlite3_errmsg(m_Db));
    return false;
}

bool PrefsStore::isPersistent() const {
    std::lock_guard lock(m_Mutex);
    return m_Db != nullptr;
}

size_t PrefsStore::size() const {
    std::lock_guard lock(m_Mutex);
    return m_Values.size();
}

}  // namespace bv

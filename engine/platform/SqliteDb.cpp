/*
 * Opens an SQLite file and applies the schema, and runs parameterized queries on it. If the first
 * opening fails, the file is set aside and a fresh one is tried once; if that fails too, m_Db
 * stays null and query() throws.
 */
#include "engine/platform/SqliteDb.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

#include "engine/core/Log.h"

namespace bv {

SqliteDb::SqliteDb(std::string path, std::string schema) : m_Path(std::move(path)), m_Schema(std::move(schema)) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_Path).parent_path(), ec);
    if (openAndCheck()) return;
    // SQLite usually gives back a handle even when opening fails, and the file should not be open
    // while it is renamed.
    close();
    std::string aside = m_Path + ".corrupt";
    std::filesystem::rename(m_Path, aside, ec);
    // If it cannot be moved aside it is deleted, as the second attempt needs the path free.
    if (ec) std::filesystem::remove(m_Path, ec);
    // These side files belong to the old database and must not be paired with the new one.
    std::filesystem::remove(m_Path + "-wal", ec);
    std::filesystem::remove(m_Path + "-shm", ec);
    Log::Error("Local store " + m_Path + " was damaged; moved to " + aside + " and rebuilt");
    m_Rebuilt = true;
    if (!openAndCheck()) {
        close();
        Log::Error("Local store " + m_Path + " cannot be created; working without it");
    }
}

SqliteDb::~SqliteDb() { close(); }

bool SqliteDb::openAndCheck() {
    if (sqlite3_open_v2(m_Path.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        return false;
    // Waits up to 2 seconds for another connection's lock before reporting busy.
    sqlite3_busy_timeout(m_Db, 2000);
    char* error = nullptr;
    // NOTE: the first statement that reads the file tells a damaged file from a good one.
    if (sqlite3_exec(m_Db, "PRAGMA journal_mode=WAL; PRAGMA quick_check;", nullptr, nullptr, &error) != SQLITE_OK ||
        sqlite3_exec(m_Db, m_Schema.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        return false;
    }
    return true;
}

void SqliteDb::close() {
    if (m_Db) sqlite3_close_v2(m_Db);
    // Null marks the store as closed, which makes a second close() harmless.
    m_Db = nullptr;
}

std::vector<SqliteDb::Row> SqliteDb::query(const std::string& sql, const std::vector<std::optional<std::string>>& params) {
    if (!m_Db) throw std::runtime_error("local store " + m_Path + " is not open");
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in sql is compiled; text after it is ignored.
    if (sqlite3_prepare_v2(m_Db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_Db));
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] fills the first "?".
        int index = static_cast<int>(i) + 1;
        // SQLITE_TRANSIENT makes SQLite copy the text, so it need not outlive the call.
        if (params[i]) sqlite3_bind_text(stmt, index, params[i]->data(), static_cast<int>(params[i]->size()), SQLITE_TRANSIENT);
        else sqlite3_bind_null(stmt, index);
    }
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
            } else {
                // The text is fetched before its byte count, since fetching may convert the value
                // and change its size. The count keeps embedded zero bytes.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
            }
        }
        rows.push_back(std::move(row));
    }
    // The message is copied before finalize, which can invalidate it, and thrown after, so the
    // statement is not leaked. Rows read before the error are discarded.
    std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(m_Db);
    sqlite3_finalize(stmt);
    if (!error.empty()) throw std::runtime_error(error);
    return rows;
}

// Gives 0 when the store is not open, where query() would throw.
int64_t SqliteDb::changes() const { return m_Db ? sqlite3_changes(m_Db) : 0; }

}  // namespace bv

#pragma once
// A small SQLite connection for the local vendor backends. A file that is not a database (or whose
// schema check fails) is moved aside as "<file>.corrupt" and a new one is made, so a damaged store
// costs its contents but never the boot.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bv {

class SqliteDb {
public:
    using Row = std::vector<std::optional<std::string>>;

    // schema: statements run at open; a failure counts as a damaged file.
    SqliteDb(std::string path, std::string schema);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    bool isOpen() const { return m_Db != nullptr; }
    const std::string& path() const { return m_Path; }
    // True when the file was damaged and rebuilt at open.
    bool wasRebuilt() const { return m_Rebuilt; }

    // Runs one statement with text parameters (nullopt binds NULL); rows go to the result.
    // Throws std::runtime_error with SQLite's message.
    std::vector<Row> query(const std::string& sql, const std::vector<std::optional<std::string>>& params = {});
    void exec(const std::string& sql, const std::vector<std::optional<std::string>>& params = {}) { query(sql, params); }
    int64_t changes() const;

private:
    bool openAndCheck();
    void close();

    std::string m_Path;
    std::string m_Schema;
    sqlite3* m_Db = nullptr;
    bool m_Rebuilt = false;
};

}  // namespace bv

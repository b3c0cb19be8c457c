// Inside the settings store: SQLite's handles and the helpers over them, and the store over one open
// connection. Shared by the store's own file and the file that opens it; seen by those files only, so
// nothing outside the engine includes SQLite.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/folder_lock.h"
#include "platform/settings_store.h"

namespace splitrace::platform::settings_detail {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Resets a statement and drops its bindings when a call is done with it, however it leaves.
class StmtUse {
public:
    explicit StmtUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StmtUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;

private:
    sqlite3_stmt* stmt_;
};

inline int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would bind as NULL rather than "".
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

// Steps a statement that returns no rows and resets it; the answer is SQLite's result code.
inline int run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

inline int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// SQLite's message for the last failure on `db`, with what the system said when a file operation
// failed: "disk I/O error" alone does not say that the disk is full.
std::string fault_text(sqlite3* db, int system);
std::string fault_text(sqlite3* db);

class SqliteSettingsStore final : public SettingsStore {
public:
    SqliteSettingsStore(Db db, std::string label) : db_(std::move(db)), label_(std::move(label)) {}

    // Prepares every statement once; fails with SQLITE_ERROR when the table is not of our shape.
    int prepare();

    int get_int(std::string_view key, int fallback) const override;
    bool set_int(std::string_view key, int value) override;
    std::string get_string(std::string_view key, std::string_view fallback) const override;
    bool set_string(std::string_view key, std::string_view value) override;

    // A write in a transaction that is rolled back, and the value read back inside it: a file that
    // opens but cannot keep a value (a header that forbids writing, a column or trigger of another
    // program) is found now, not when a won race fails to pay. The answer is SQLite's result code,
    // SQLITE_MISMATCH when the value read back is not the one written.
    int probe_write();

    bool has_key(std::string_view key) const override;
    std::optional<int> add_int(std::string_view key, int delta, int floor) override;
    std::optional<int> add_int_and_write(std::string_view key, int delta, int floor,
                                         std::span<const KeyWrite> writes) override;

    // The data folder's lock, held for as long as the store is open.
    void hold(FolderLock lock) { lock_ = std::move(lock); }

private:
    // What a key holds, as last read or written. Components read some keys every frame, and a read
    // through SQLite takes and drops a file lock each time; the folder's lock makes this process the
    // store's only writer, so nothing changes the file under the cache.
    struct Absent {};
    struct Other {};  // a value of neither kind, from a file edited by hand
    using Cached = std::variant<Absent, std::int64_t, std::string, Other>;

    const Cached& lookup(std::string_view key) const;
    void remember(std::string_view key, Cached value) { cache_.insert_or_assign(std::string(key), std::move(value)); }
    void forget(std::string_view key) {
        if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
    }

    // False on a failure of SQLite; otherwise `out` holds what the key holds.
    bool read_value(std::string_view key, Cached& out) const;
    std::optional<int> add_in_transaction(std::string_view key, int delta, int floor, std::span<const KeyWrite> writes);
    // False only on a failure of SQLite; an absent key or one of the other kind leaves `value` alone.
    bool read_int(std::string_view key, int& value) const;
    bool put_int(std::string_view key, int value);
    bool put_string(std::string_view key, std::string_view value);
    // Ends add_int's transaction with nothing changed.
    std::optional<int> abandon(const char* failed_operation, std::string_view key);
    void report_failure(const char* operation, std::string_view key) const;

    FolderLock lock_;
    // Declared before the statements so that it closes after every one is finalized.
    Db db_;
    std::string label_;
    Stmt get_, put_, begin_, commit_, rollback_;
    mutable std::map<std::string, Cached, std::less<>> cache_;
};

}  // namespace splitrace::platform::settings_detail

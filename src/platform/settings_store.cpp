// The settings store over SQLite: one table of keys, each holding a 32-bit integer or a string, in a
// WAL-journalled file synced on every commit. The store owns its connection and its prepared
// statements; both live as long as the store.
#include "platform/settings_store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/folder_lock.h"
#include "platform/log.h"

namespace splitrace::platform {

namespace fs = std::filesystem;

namespace {

// Stamped into the file header, so a database of another program is told apart from ours.
constexpr int settings_application_id = 0x53505243;  // "SPRC"
constexpr int settings_schema_version = 1;
// Another instance of the game writing the same file holds the lock for well under this, in ms.
constexpr int busy_timeout_ms = 1000;

// The value column has no declared type on purpose: it then has no affinity, so an integer stays an
// integer and a string of digits stays a string, and each reader sees only its own kind.
constexpr const char* create_schema_sql =
    "CREATE TABLE IF NOT EXISTS settings ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
    ") WITHOUT ROWID";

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

int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would bind as NULL rather than "".
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

// Steps a statement that returns no rows and resets it; the answer is SQLite's result code.
int run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// SQLite's message for the last failure on `db`, with what the system said when a file operation
// failed: "disk I/O error" alone does not say that the disk is full.
std::string fault_text(sqlite3* db, int system) {
    std::string text = sqlite3_errmsg(db);
    const int code = sqlite3_extended_errcode(db) & 0xff;
    if (system == ENOSPC) return "the disk is full (" + text + ")";
    if (system != 0 && (code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN))
        text += std::string(" (") + std::strerror(system) + ")";
    return text;
}
std::string fault_text(sqlite3* db) { return fault_text(db, sqlite3_system_errno(db)); }

class SqliteSettingsStore final : public SettingsStore {
public:
    SqliteSettingsStore(Db db, std::string label) : db_(std::move(db)), label_(std::move(label)) {}

    // Prepares every statement once; fails with SQLITE_ERROR when the table is not of our shape.
    int prepare() {
        const std::pair<Stmt*, const char*> statements[] = {
            {&get_, "SELECT value FROM settings WHERE key = ?1"},
            // A write of the value already stored changes nothing, so it costs no sync: the graphics
            // setting is written every frame. IS NOT sees 5 and '5' as different, so a change of kind
            // is still written.
            {&put_, "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                    "ON CONFLICT (key) DO UPDATE SET value = excluded.value "
                    "WHERE settings.value IS NOT excluded.value"},
            {&begin_, "BEGIN IMMEDIATE"},
            {&commit_, "COMMIT"},
            {&rollback_, "ROLLBACK"},
        };
        for (const auto& [stmt, sql] : statements) {
            sqlite3_stmt* raw = nullptr;
            const int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
            stmt->reset(raw);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    int get_int(std::string_view key, int fallback) const override {
        const Cached& cached = lookup(key);
        if (const auto* stored = std::get_if<std::int64_t>(&cached)) {
            // Only a file edited by hand holds a wider integer; it counts as not set.
            if (*stored >= INT_MIN && *stored <= INT_MAX) return static_cast<int>(*stored);
        }
        return fallback;
    }

    bool set_int(std::string_view key, int value) override {
        if (!put_int(key, value)) {
            forget(key);
            report_failure("write", key);
            return false;
        }
        remember(key, std::int64_t{value});
        return true;
    }

    std::string get_string(std::string_view key, std::string_view fallback) const override {
        const Cached& cached = lookup(key);
        if (const auto* stored = std::get_if<std::string>(&cached)) return *stored;
        return std::string(fallback);
    }

    bool set_string(std::string_view key, std::string_view value) override {
        if (!put_string(key, value)) {
            forget(key);
            report_failure("write", key);
            return false;
        }
        remember(key, std::string(value));
        return true;
    }

    // A write in a transaction that is rolled back, and the value read back inside it: a file that
    // opens but cannot keep a value (a header that forbids writing, a column or trigger of another
    // program) is found now, not when a won race fails to pay. The answer is SQLite's result code,
    // SQLITE_MISMATCH when the value read back is not the one written.
    int probe_write() {
        constexpr std::string_view key = "settings store write test";
        if (run(begin_.get()) != SQLITE_DONE) return sqlite3_extended_errcode(db_.get());
        int rc = SQLITE_OK;
        Cached read;
        if (!put_string(key, "written")) {
            rc = sqlite3_extended_errcode(db_.get());
        } else if (!read_value(key, read)) {
            rc = sqlite3_extended_errcode(db_.get());
        } else if (const auto* text = std::get_if<std::string>(&read); text == nullptr || *text != "written") {
            rc = SQLITE_MISMATCH;
        }
        if (sqlite3_get_autocommit(db_.get()) == 0) run(rollback_.get());
        return rc;
    }

    bool has_key(std::string_view key) const override { return !std::holds_alternative<Absent>(lookup(key)); }

private:
    // What a key holds, as last read or written. Components read some keys every frame, and a read
    // through SQLite takes and drops a file lock each time; the folder's lock makes this process the
    // store's only writer, so nothing changes the file under the cache.
    struct Absent {};
    struct Other {};  // a value of neither kind, from a file edited by hand
    using Cached = std::variant<Absent, std::int64_t, std::string, Other>;

    const Cached& lookup(std::string_view key) const {
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        Cached read;
        // A failed read is not remembered: the next one asks SQLite again.
        if (!read_value(key, read)) {
            static const Cached absent{Absent{}};
            return absent;
        }
        return cache_.insert_or_assign(std::string(key), std::move(read)).first->second;
    }
    void remember(std::string_view key, Cached value) { cache_.insert_or_assign(std::string(key), std::move(value)); }
    void forget(std::string_view key) {
        if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
    }

    // False on a failure of SQLite; otherwise `out` holds what the key holds.
    bool read_value(std::string_view key, Cached& out) const {
        StmtUse use(get_.get());
        if (bind_text(get_.get(), 1, key) != SQLITE_OK) return false;
        const int rc = sqlite3_step(get_.get());
        if (rc == SQLITE_DONE) {
            out = Absent{};
            return true;
        }
        if (rc != SQLITE_ROW) {
            report_failure("read", key);
            return false;
        }
        switch (sqlite3_column_type(get_.get(), 0)) {
            case SQLITE_INTEGER: out = static_cast<std::int64_t>(sqlite3_column_int64(get_.get(), 0)); break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_.get(), 0));
                const int size = sqlite3_column_bytes(get_.get(), 0);
                out = text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
                break;
            }
            default: out = Other{}; break;
        }
        return true;
    }

public:
    std::optional<int> add_int(std::string_view key, int delta, int floor) override {
        return add_in_transaction(key, delta, floor, {});
    }

    std::optional<int> add_int_and_write(std::string_view key, int delta, int floor,
                                         std::span<const KeyWrite> writes) override {
        for (const KeyWrite& w : writes)
            if (w.key.empty()) return std::nullopt;
        return add_in_transaction(key, delta, floor, writes);
    }

private:
    std::optional<int> add_in_transaction(std::string_view key, int delta, int floor, std::span<const KeyWrite> writes) {
        if (run(begin_.get()) != SQLITE_DONE) {
            report_failure("update", key);
            return std::nullopt;
        }
        // A key holding a string counts as 0, as it reads for every integer reader.
        int current = 0;
        if (!read_int(key, current)) return abandon("update", key);
        const std::int64_t result = static_cast<std::int64_t>(current) + delta;
        // Past the top of the range nothing is written rather than a wrapped, negative balance.
        if (result < floor || result > INT_MAX) return abandon(nullptr, key);
        if (!put_int(key, static_cast<int>(result))) return abandon("update", key);
        const auto forget_writes = [&] {
            for (const KeyWrite& w : writes) forget(w.key);
        };
        for (const KeyWrite& w : writes) {
            const int* number = std::get_if<int>(&w.value);
            if (number ? put_int(w.key, *number) : put_string(w.key, std::get<std::string_view>(w.value))) continue;
            forget_writes();
            return abandon("update", w.key);
        }
        if (run(commit_.get()) != SQLITE_DONE) {
            forget_writes();
            return abandon("update", key);
        }
        remember(key, std::int64_t{result});
        for (const KeyWrite& w : writes) {
            if (const int* number = std::get_if<int>(&w.value)) remember(w.key, std::int64_t{*number});
            else remember(w.key, std::string(std::get<std::string_view>(w.value)));
        }
        return static_cast<int>(result);
    }

private:
    // False only on a failure of SQLite; an absent key or one of the other kind leaves `value` alone.
    bool read_int(std::string_view key, int& value) const {
        StmtUse use(get_.get());
        if (bind_text(get_.get(), 1, key) != SQLITE_OK) return false;
        const int rc = sqlite3_step(get_.get());
        if (rc == SQLITE_ROW) {
            if (sqlite3_column_type(get_.get(), 0) == SQLITE_INTEGER) {
                const std::int64_t stored = sqlite3_column_int64(get_.get(), 0);
                // Only a file edited by hand holds a wider integer; it counts as not set.
                if (stored >= INT_MIN && stored <= INT_MAX) value = static_cast<int>(stored);
            }
            return true;
        }
        if (rc == SQLITE_DONE) return true;
        report_failure("read", key);
        return false;
    }

    bool put_int(std::string_view key, int value) {
        StmtUse use(put_.get());
        return bind_text(put_.get(), 1, key) == SQLITE_OK && sqlite3_bind_int(put_.get(), 2, value) == SQLITE_OK &&
               sqlite3_step(put_.get()) == SQLITE_DONE;
    }

    bool put_string(std::string_view key, std::string_view value) {
        StmtUse use(put_.get());
        return bind_text(put_.get(), 1, key) == SQLITE_OK && bind_text(put_.get(), 2, value) == SQLITE_OK &&
               sqlite3_step(put_.get()) == SQLITE_DONE;
    }

    // Ends add_int's transaction with nothing changed.
    std::optional<int> abandon(const char* failed_operation, std::string_view key) {
        if (failed_operation != nullptr) report_failure(failed_operation, key);
        forget(key);
        // A failed COMMIT may leave the transaction open, or SQLite may already have rolled it back.
        if (sqlite3_get_autocommit(db_.get()) == 0) run(rollback_.get());
        return std::nullopt;
    }

    void report_failure(const char* operation, std::string_view key) const {
        report(one_line("settings store " + label_ + ": " + operation + " of key \"" + std::string(key) +
                        "\" failed: " + fault_text(db_.get())));
    }

public:
    // The data folder's lock, held for as long as the store is open.
    void hold(FolderLock lock) { lock_ = std::move(lock); }

private:
    FolderLock lock_;
    // Declared before the statements so that it closes after every one is finalized.
    Db db_;
    std::string label_;
    Stmt get_, put_, begin_, commit_, rollback_;
    mutable std::map<std::string, Cached, std::less<>> cache_;
};

enum class Fault { none, not_ours, cannot_use };

struct Attempt {
    std::unique_ptr<SqliteSettingsStore> store;
    Fault fault = Fault::none;
    std::string reason;
};

// Garbage and damage mean the file is not a store of ours; anything else (no permission, a read-only
// disk, an I/O error, a lock held elsewhere) is about the place, and the file must be left where it is.
// The statements of the open are fixed and sound, so an error of SQL in one of them comes from what
// the file holds: a damaged table definition ("unknown function") is damage like any other.
Fault fault_of(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:
        return Fault::not_ours;
    default:
        return Fault::cannot_use;
    }
}

Attempt failed(Fault fault, std::string reason) { return Attempt{nullptr, fault, one_line(std::move(reason))}; }

Attempt failed(sqlite3* db, int rc) {
    return failed(fault_of(rc), db != nullptr ? fault_text(db) : sqlite3_errstr(rc));
}

// The store is one small table read a key at a time: SQLite's up-front page-cache block (20 pages,
// about 87 KB, written through at once, one for each cache) buys it nothing. Pages come one by one
// instead. Set before SQLite starts; where something started it already, its defaults stay.
void configure_sqlite() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        return true;
    }();
    (void)configured;
}

// Which of the store's files, or its folder, this process may not write, and why; empty when it may
// write them all. A file that refuses writes for another reason (a header that forbids them) is not
// named here.
std::string not_writable(const std::string& name) {
    const fs::path file(name);
    std::vector<fs::path> parts{file};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ec;
        fs::path companion = file;
        companion += suffix;
        if (fs::exists(fs::symlink_status(companion, ec))) parts.push_back(std::move(companion));
    }
    parts.push_back(file.has_parent_path() ? file.parent_path() : fs::path("."));
    for (const fs::path& part : parts) {
        if (::access(part.c_str(), W_OK) == 0) continue;
        return part.string() + " cannot be written (" + std::strerror(errno) + "); every file is left as it is";
    }
    return {};
}

// Runs a query of one row and hands the row to `read`: SQLITE_OK once read, else what failed (a
// query that gives no row fails with SQLITE_DONE). Column text lives only while `read` runs.
template <class Read>
int read_one_row(sqlite3* db, const char* sql, Read&& read) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return rc;
    read(stmt.get());
    return SQLITE_OK;
}

// The first column's text; null when the value is.
std::optional<std::string> column_text(sqlite3_stmt* row) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// Whether the open file is an empty database (`empty`) or a whole store of ours; the attempt's
// failure when it is neither.
std::optional<Attempt> refuse_unless_ours(sqlite3* db, bool& empty) {
    int application_id = 0;
    int objects = 0;
    int settings_tables = 0;
    int rc = read_one_row(db,
                      "SELECT (SELECT application_id FROM pragma_application_id),"
                      " count(*), count(*) FILTER (WHERE type = 'table' AND name = 'settings')"
                      " FROM sqlite_master",
                      [&](sqlite3_stmt* row) {
                          application_id = sqlite3_column_int(row, 0);
                          objects = sqlite3_column_int(row, 1);
                          settings_tables = sqlite3_column_int(row, 2);
                      });
    if (rc != SQLITE_OK) return failed(db, rc);
    empty = objects == 0 && application_id == 0;
    if (!empty && (application_id != settings_application_id || settings_tables == 0)) {
        return failed(Fault::not_ours, "a database of another program");
    }
    // Our stamp over anything but our one table (another column, a trigger, an index) is not a store
    // this game made: a trigger could drop every write while the game believes it.
    if (!empty && objects != 1) return failed(Fault::not_ours, "a settings table with other objects beside it");
    if (!empty) {
        std::optional<std::string> columns;
        rc = read_one_row(db, "SELECT group_concat(name || ':' || pk, ',') FROM pragma_table_xinfo('settings')",
                          [&](sqlite3_stmt* row) { columns = column_text(row); });
        if (rc != SQLITE_OK) return failed(db, rc);
        if (columns != "key:1,value:0")
            return failed(Fault::not_ours, "a settings table of another shape (" + columns.value_or("no columns") + ")");
    }

    if (!empty) {
        // A header of ours over damaged pages would fail later, mid-race; find out now. The full check,
        // not the quick one: two rows under one key pass the quick check, and a store of a few keys
        // takes some 25 µs for it, once a run.
        std::optional<std::string> verdict;
        rc = read_one_row(db, "PRAGMA integrity_check(1)", [&](sqlite3_stmt* row) { verdict = column_text(row); });
        if (rc != SQLITE_OK) return failed(db, rc);
        if (verdict != "ok") return failed(Fault::not_ours, "damaged: " + verdict.value_or("?"));
    }
    return std::nullopt;
}

// The journal and syncing every open sets, and an empty database made a store: the attempt's
// failure when the file will not take them.
std::optional<Attempt> set_up(sqlite3* db, bool empty) {
    // FULL syncs the WAL on every commit: a write the game has made survives a power cut, not only a
    // killed process (NORMAL would keep the file whole but could lose the last writes).
    int rc = exec(db, "PRAGMA synchronous = FULL");
    if (rc == SQLITE_OK) rc = exec(db, "PRAGMA journal_mode = WAL");
    if (rc != SQLITE_OK) return failed(db, rc);
    if (empty) {
        rc = exec(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = exec(db, create_schema_sql);
        if (rc == SQLITE_OK) {
            const std::string stamp = "PRAGMA application_id = " + std::to_string(settings_application_id) +
                                      "; PRAGMA user_version = " + std::to_string(settings_schema_version);
            rc = exec(db, stamp.c_str());
        }
        if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
        if (rc != SQLITE_OK) {
            Attempt attempt = failed(db, rc);
            if (sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK");
            return attempt;
        }
    }
    return std::nullopt;
}

// Opens `name` and checks, before writing anything, that it is a store of ours or an empty database.
Attempt open_database(const std::string& name, const std::string& label) {
    configure_sqlite();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return failed(db.get(), rc);
    // A file we turn away is closed untouched: no checkpoint folds its WAL into it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db.get(), busy_timeout_ms);
    if (sqlite3_db_readonly(db.get(), "main") == 1) return failed(Fault::cannot_use, "the file is read-only");

    bool empty = false;
    if (std::optional<Attempt> refused = refuse_unless_ours(db.get(), empty)) return std::move(*refused);
    if (std::optional<Attempt> refused = set_up(db.get(), empty)) return std::move(*refused);

    sqlite3* const conn = db.get();  // owned by the store from here on
    auto store = std::make_unique<SqliteSettingsStore>(std::move(db), label);
    rc = store->prepare();
    if (rc != SQLITE_OK) {
        // Our stamp over a table of another shape.
        return failed((rc & 0xff) == SQLITE_ERROR ? Fault::not_ours : fault_of(rc), fault_text(conn));
    }
    rc = store->probe_write();
    if ((rc & 0xff) == SQLITE_READONLY) {
        // A permission, not damage: the store and its companions stay where they are.
        if (std::string which = not_writable(name); !which.empty()) return failed(Fault::cannot_use, which);
    }
    if (rc != SQLITE_OK) {
        // What the file itself refuses makes it unusable; a busy lock, a full disk or an I/O error is
        // about the place, and the file stays where it is.
        const bool file_refuses = rc == SQLITE_READONLY || rc == SQLITE_MISMATCH || (rc & 0xff) == SQLITE_CONSTRAINT ||
                                  (rc & 0xff) == SQLITE_ERROR || fault_of(rc) == Fault::not_ours;
        return failed(file_refuses ? Fault::not_ours : Fault::cannot_use,
                      std::string("a test write failed: ") +
                          (rc == SQLITE_MISMATCH ? "the value read back was not the one written" : fault_text(conn)));
    }
    sqlite3_db_config(conn, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Attempt{std::move(store), Fault::none, {}};
}

bool taken(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// SQLite keeps part of a database beside it; they move together, or the WAL of the old file would be
// replayed into the new one.
constexpr const char* companions[] = {"-wal", "-shm", "-journal"};

// settings.db.corrupt-20261223-081500, then -2, -3, ... when that name (or a companion of it) is taken.
fs::path aside_name(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const fs::path base = with_suffix(file, (std::string(".corrupt-") + stamp).c_str());
    for (int n = 1;; ++n) {
        const fs::path candidate = n == 1 ? base : with_suffix(base, ("-" + std::to_string(n)).c_str());
        bool free = !taken(candidate);
        for (const char* suffix : companions) free = free && !taken(with_suffix(candidate, suffix));
        if (free) return candidate;
    }
}

// Moves `file` and its companions aside; the answer is the new name, or empty with `error` set.
fs::path set_aside(const fs::path& file, std::string& error) {
    const fs::path aside = aside_name(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = "could not move it aside to " + aside.string() + ": " + ec.message();
        return {};
    }
    for (const char* suffix : companions) {
        const fs::path from = with_suffix(file, suffix);
        if (!taken(from)) continue;
        const fs::path to = with_suffix(aside, suffix);
        fs::rename(from, to, ec);
        if (ec) {
            error = "moved it to " + aside.string() + " but could not move " + from.string() + ": " + ec.message();
            return {};
        }
    }
    return aside;
}

}  // namespace

std::optional<int> SettingsStore::add_int_and_write(std::string_view key, int delta, int floor,
                                                    std::span<const KeyWrite> writes) {
    for (const KeyWrite& w : writes)
        if (w.key.empty()) return std::nullopt;
    const std::optional<int> paid = add_int(key, delta, floor);
    if (!paid) return paid;
    for (const KeyWrite& w : writes) {
        const int* number = std::get_if<int>(&w.value);
        if (number ? set_int(w.key, *number) : set_string(w.key, std::get<std::string_view>(w.value))) continue;
        add_int(key, -delta, INT_MIN);
        return std::nullopt;
    }
    return paid;
}

std::optional<int> SettingsStore::add_int_and_mark(std::string_view key, int delta, int floor, std::string_view mark,
                                                   std::string_view value) {
    const KeyWrite write{mark, value};
    return add_int_and_write(key, delta, floor, std::span<const KeyWrite>(&write, 1));
}

void SettingsStore::report(std::string_view line) const {
    if (reporter_) {
        reporter_(line);
    } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

fs::path settings_file(const fs::path& data_dir) { return data_dir / "settings.db"; }

OpenedStore open_settings_store(const fs::path& data_dir, bool fresh) {
    const fs::path file = settings_file(data_dir);
    const auto cannot_write = [&](const std::string& reason) {
        return OpenedStore{nullptr, one_line("cannot write the settings store in " + data_dir.string() + ": " + reason)};
    };

    std::error_code ec;
    // Creating a folder through a link to nowhere fails with "File exists", which says nothing.
    if (fs::is_symlink(fs::symlink_status(data_dir, ec)) && !fs::exists(data_dir, ec)) {
        const fs::path target = fs::read_symlink(data_dir, ec);
        return cannot_write("it is a link to " + target.string() + ", which does not exist");
    }
    fs::create_directories(data_dir, ec);
    if (ec) return cannot_write(ec.message());
    if (!fs::is_directory(data_dir, ec)) return cannot_write("not a directory");

    // Before anything in the folder is touched, --fresh's removal included: a second copy of the
    // game must not change the first one's files.
    FolderLock::Taken taken = FolderLock::take(data_dir);
    if (taken.busy) return OpenedStore{nullptr, one_line(taken.message)};
    if (!taken.lock.held()) return cannot_write(taken.message);
    if (fresh) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const fs::path part = with_suffix(file, suffix);
            fs::remove(part, ec);
            if (ec) return cannot_write("cannot empty the store " + part.string() + ": " + ec.message());
        }
    }

    // A companion that is not a file (a directory named settings.db-wal) stops SQLite from opening
    // the store at all, as if the folder could not be written. It can hold no saved progress, so it
    // alone is set aside and the store opens as it is.
    std::string notes;
    for (const char* suffix : companions) {
        const fs::path companion = with_suffix(file, suffix);
        const fs::file_status kind = fs::status(companion, ec);
        if (!fs::exists(kind) || fs::is_regular_file(kind)) continue;
        std::string error;
        const fs::path aside = set_aside(companion, error);
        const std::string what = fs::is_directory(kind) ? "a directory" : "not a regular file";
        if (aside.empty()) return cannot_write(companion.string() + " is " + what + " and " + error);
        notes += (notes.empty() ? "" : "; ") + companion.string() + " was " + what + "; kept it as " + aside.string();
    }
    const auto with_notes = [&](std::string message) {
        if (notes.empty()) return message;
        return message.empty() ? notes : notes + "; " + message;
    };

    Attempt attempt;
    // SQLite would only fail to open a directory or a device: check the kind of file first.
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        attempt = failed(Fault::not_ours, fs::is_directory(status) ? "a directory" : "not a regular file");
    } else {
        attempt = open_database(file.string(), file.string());
    }
    if (attempt.fault == Fault::none) {
        attempt.store->hold(std::move(taken.lock));
        return OpenedStore{std::move(attempt.store), with_notes({})};
    }
    if (attempt.fault == Fault::cannot_use) return cannot_write(with_notes(file.string() + ": " + attempt.reason));

    std::string error;
    const fs::path aside = set_aside(file, error);
    if (aside.empty()) {
        return OpenedStore{nullptr, with_notes("settings file " + file.string() + " is not a settings store (" +
                                               attempt.reason + ") and " + error)};
    }
    std::string message = "settings file " + file.string() + " was not a settings store (" + attempt.reason +
                          "); kept it as " + aside.string() + " and started a fresh store";
    Attempt anew = open_database(file.string(), file.string());
    if (anew.fault != Fault::none) {
        return OpenedStore{nullptr, with_notes(message + ", which failed: " + anew.reason)};
    }
    anew.store->hold(std::move(taken.lock));
    return OpenedStore{std::move(anew.store), with_notes(std::move(message))};
}

std::unique_ptr<SettingsStore> open_memory_settings_store() {
    Attempt attempt = open_database(":memory:", "in memory");
    if (attempt.fault != Fault::none) throw std::runtime_error("cannot open an in-memory settings store: " + attempt.reason);
    return std::move(attempt.store);
}

}  // namespace splitrace::platform

// Opening the settings store: the file checked before anything is written (a store of ours or an
// empty database, whole, and able to take a write), a damaged file and its companions set aside under
// a new name, and the data folder's lock taken before anything in the folder is touched.
#include "platform/settings_store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/folder_lock.h"
#include "platform/internal/settings_sqlite.h"
#include "platform/log.h"

namespace splitrace::platform {

namespace fs = std::filesystem;

namespace {

using namespace settings_detail;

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

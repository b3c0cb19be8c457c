// The settings store over SQLite: one table of keys, each holding a 32-bit integer or a string, in a
// WAL-journalled file synced on every commit. The store owns its connection and its prepared
// statements; both live as long as the store. Its opening (checks, a damaged file set aside, the
// folder's lock) is in settings_store_open.cpp.
#include "platform/settings_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>

#include "platform/internal/settings_sqlite.h"
#include "platform/log.h"

namespace splitrace::platform {

namespace settings_detail {

// SQLite keeps only the latest error of a connection, so call this before another statement runs
// on it. The mask cuts an extended code to its primary one: SQLITE_IOERR_FSYNC, 1034, becomes 10,
// SQLITE_IOERR.
std::string fault_text(sqlite3* db, int system) {
    std::string text = sqlite3_errmsg(db);
    const int code = sqlite3_extended_errcode(db) & 0xff;
    if (system == ENOSPC) return "the disk is full (" + text + ")";
    if (system != 0 && (code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN))
        text += std::string(" (") + std::strerror(system) + ")";
    return text;
}
std::string fault_text(sqlite3* db) { return fault_text(db, sqlite3_system_errno(db)); }

// SQLite resolves table names while preparing, so the settings table must exist by now. Stops at
// the first failure and returns its code.
int SqliteSettingsStore::prepare() {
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

int SqliteSettingsStore::get_int(std::string_view key, int fallback) const {
    const Cached& cached = lookup(key);
    if (const auto* stored = std::get_if<std::int64_t>(&cached)) {
        // Only a file edited by hand holds a wider integer; it counts as not set.
        if (*stored >= INT_MIN && *stored <= INT_MAX) return static_cast<int>(*stored);
    }
    return fallback;
}

// Writes to the file first and to the cache after, so the cache does not hold a value the file
// refused. On failure the key is forgotten, and the next read asks SQLite.
bool SqliteSettingsStore::set_int(std::string_view key, int value) {
    if (!put_int(key, value)) {
        forget(key);
        report_failure("write", key);
        return false;
    }
    remember(key, std::int64_t{value});
    return true;
}

std::string SqliteSettingsStore::get_string(std::string_view key, std::string_view fallback) const {
    const Cached& cached = lookup(key);
    if (const auto* stored = std::get_if<std::string>(&cached)) return *stored;
    return std::string(fallback);
}

bool SqliteSettingsStore::set_string(std::string_view key, std::string_view value) {
    if (!put_string(key, value)) {
        forget(key);
        report_failure("write", key);
        return false;
    }
    remember(key, std::string(value));
    return true;
}

// Tests that the file takes writes by storing a row and reading it back inside a transaction that
// is then undone. It uses put_string and read_value directly, so the test key stays out of the
// cache.
int SqliteSettingsStore::probe_write() {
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
    // Runs after a success too, so the test row is not committed. The result is saved in rc
    // beforehand because a rollback replaces the connection's error code.
    if (sqlite3_get_autocommit(db_.get()) == 0) run(rollback_.get());
    return rc;
}

// True for a stored value of any kind, so a key can exist while get_int or get_string still gives
// its fallback.
bool SqliteSettingsStore::has_key(std::string_view key) const { return !std::holds_alternative<Absent>(lookup(key)); }

// Missing keys are cached as Absent too, so asking again for an unset key costs no query. The
// reference may point into the cache: finish with it before the key is written or forgotten.
const SqliteSettingsStore::Cached& SqliteSettingsStore::lookup(std::string_view key) const {
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    Cached read;
    // A failed read is not remembered: the next one asks SQLite again.
    if (!read_value(key, read)) {
        static const Cached absent{Absent{}};
        return absent;
    }
    return cache_.insert_or_assign(std::string(key), std::move(read)).first->second;
}

// True means SQLite answered, with Absent standing for no row; false means the read failed and
// `out` is untouched.
bool SqliteSettingsStore::read_value(std::string_view key, Cached& out) const {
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
            // The text belongs to the statement and lasts only until it is stepped or reset, hence
            // the copy. The byte count is asked for after the text, so it measures the UTF-8 form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_.get(), 0));
            const int size = sqlite3_column_bytes(get_.get(), 0);
            out = text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
            break;
        }
        // Reals, blobs and NULL count as present, but no getter returns them.
        default: out = Other{}; break;
    }
    return true;
}

std::optional<int> SqliteSettingsStore::add_int(std::string_view key, int delta, int floor) {
    return add_in_transaction(key, delta, floor, {});
}

std::optional<int> SqliteSettingsStore::add_int_and_write(std::string_view key, int delta, int floor,
                                                          std::span<const KeyWrite> writes) {
    for (const KeyWrite& w : writes)
        if (w.key.empty()) return std::nullopt;
    return add_in_transaction(key, delta, floor, writes);
}

// Commits the sum and the extra writes together or not at all. With 50 stored and a floor of 0, a
// delta of -20 gives 30, while -80 would give -30 and is refused with nullopt.
std::optional<int> SqliteSettingsStore::add_in_transaction(std::string_view key, int delta, int floor, std::span<const KeyWrite> writes) {
    // BEGIN IMMEDIATE takes the write lock before the read, so no other connection can change the
    // number between reading and writing it.
    if (run(begin_.get()) != SQLITE_DONE) {
        report_failure("update", key);
        return std::nullopt;
    }
    // A key holding a string counts as 0, as it reads for every integer reader.
    int current = 0;
    if (!read_int(key, current)) return abandon("update", key);
    // Added in 64 bits, so two ints cannot overflow: INT_MAX plus 1 is 2147483648 here and is
    // refused below. The floor is itself an int, so passing it also keeps the result above
    // INT_MIN.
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
        // Only the failing key is reported and forgotten here. The cache entry for the sum's key
        // has not been changed yet, so it still holds the value from before the transaction.
        return abandon("update", w.key);
    }
    if (run(commit_.get()) != SQLITE_DONE) {
        forget_writes();
        return abandon("update", key);
    }
    // The cache is updated only after the commit, in the order of the writes, so a key written
    // twice ends with its last value, as in the table.
    remember(key, std::int64_t{result});
    for (const KeyWrite& w : writes) {
        if (const int* number = std::get_if<int>(&w.value)) remember(w.key, std::int64_t{*number});
        else remember(w.key, std::string(std::get<std::string_view>(w.value)));
    }
    return static_cast<int>(result);
}

// Asks SQLite rather than the cache. `value` is left alone for a missing key, a string or an
// integer too wide, and the call still returns true, so the caller must set a default first.
bool SqliteSettingsStore::read_int(std::string_view key, int& value) const {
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

// Also true when the stored value was already the same, since the step ends in SQLITE_DONE either
// way. The cache is left to the caller.
bool SqliteSettingsStore::put_int(std::string_view key, int value) {
    StmtUse use(put_.get());
    return bind_text(put_.get(), 1, key) == SQLITE_OK && sqlite3_bind_int(put_.get(), 2, value) == SQLITE_OK &&
           sqlite3_step(put_.get()) == SQLITE_DONE;
}

bool SqliteSettingsStore::put_string(std::string_view key, std::string_view value) {
    StmtUse use(put_.get());
    return bind_text(put_.get(), 1, key) == SQLITE_OK && bind_text(put_.get(), 2, value) == SQLITE_OK &&
           sqlite3_step(put_.get()) == SQLITE_DONE;
}

// Ends a failed or refused update; a null operation means refused by the limits, which is not
// logged. The report comes before the rollback, which would replace the error it quotes.
std::optional<int> SqliteSettingsStore::abandon(const char* failed_operation, std::string_view key) {
    if (failed_operation != nullptr) report_failure(failed_operation, key);
    forget(key);
    // A failed COMMIT may leave the transaction open, or SQLite may already have rolled it back.
    if (sqlite3_get_autocommit(db_.get()) == 0) run(rollback_.get());
    return std::nullopt;
}

void SqliteSettingsStore::report_failure(const char* operation, std::string_view key) const {
    report(one_line("settings store " + label_ + ": " + operation + " of key \"" + std::string(key) +
                    "\" failed: " + fault_text(db_.get())));
}

}  // namespace settings_detail

// Does the same with separate calls, for a store without a transaction of its own. The sum goes
// first, so a refused one leaves the other keys unwritten.
std::optional<int> SettingsStore::add_int_and_write(std::string_view key, int delta, int floor,
                                                    std::span<const KeyWrite> writes) {
    for (const KeyWrite& w : writes)
        if (w.key.empty()) return std::nullopt;
    const std::optional<int> paid = add_int(key, delta, floor);
    if (!paid) return paid;
    for (const KeyWrite& w : writes) {
        const int* number = std::get_if<int>(&w.value);
        if (number ? set_int(w.key, *number) : set_string(w.key, std::get<std::string_view>(w.value))) continue;
        // Gives the amount back: 100 with a delta of -30 became 70, and adding 30 restores 100.
        // The INT_MIN floor keeps the caller's floor from refusing this.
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
        // A string_view need not end in a zero byte, so the length is passed as the precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

}  // namespace splitrace::platform

// The settings store on real files: values and kinds across a reopen, paying from a balance, files
// that are not a store, a data directory that cannot be written, and a writer killed mid-write.
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine.h"

namespace splitrace::platform {
namespace {

namespace fs = std::filesystem;

// A directory of its own under the system's temp directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("splitrace-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::unique_ptr<SettingsStore> open_clean(const fs::path& dir) {
    OpenedStore opened = open_settings_store(dir);
    EXPECT_EQ(opened.message, "");
    EXPECT_NE(opened.store, nullptr);
    return std::move(opened.store);
}

// Runs SQL on a file through a connection of its own, as another program (or another copy of the game)
// would.
class OtherConnection {
public:
    explicit OtherConnection(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    }
    ~OtherConnection() { sqlite3_close(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Closing then leaves the write-ahead log beside the file, as a program killed mid-run does.
    void keep_log_on_close() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

    void exec(const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    }

private:
    sqlite3* db_ = nullptr;
};

// settings.db.corrupt-YYYYMMDD-HHMMSS, with -N after it when that name was taken.
bool is_aside_name(const std::string& name) {
    const std::string prefix = "settings.db.corrupt-";
    const std::string_view stamp = "dddddddd-dddddd";
    if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + stamp.size()) return false;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const char c = name[prefix.size() + i];
        if (stamp[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != stamp[i]) return false;
    }
    const std::string rest = name.substr(prefix.size() + stamp.size());
    return rest.empty() ||
           (rest.size() > 1 && rest[0] == '-' &&
            std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }));
}

// The files and directories that were set aside in `dir`, not counting their companions.
std::vector<fs::path> aside_files(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (is_aside_name(entry.path().filename().string())) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

using Value = std::variant<int, std::string>;

void write_value(SettingsStore& store, const std::string& key, const Value& value) {
    if (const int* number = std::get_if<int>(&value)) {
        store.set_int(key, *number);
    } else {
        store.set_string(key, std::get<std::string>(value));
    }
}

// Each row writes its key in order and reads it back with fallbacks that no write uses.
struct KindCase {
    const char* key;
    std::vector<Value> writes;
    int as_int;
    std::string as_string;
    bool present;
};
constexpr int int_fallback = -7;
const char* const string_fallback = "fallback";

const std::vector<KindCase>& kind_cases() {
    static const std::vector<KindCase> cases = {
        {"never written", {}, int_fallback, string_fallback, false},
        {"an int", {42}, 42, string_fallback, true},
        {"zero", {0}, 0, string_fallback, true},
        {"the lowest int", {INT_MIN}, INT_MIN, string_fallback, true},
        {"the highest int", {INT_MAX}, INT_MAX, string_fallback, true},
        {"a string of digits", {std::string("42")}, int_fallback, "42", true},
        {"an empty string", {std::string()}, int_fallback, "", true},
        {"a string beyond ASCII", {std::string("Größe \xF0\x9F\x8F\x81")}, int_fallback, "Größe \xF0\x9F\x8F\x81", true},
        {"an int replaced", {1, 2}, 2, string_fallback, true},
        {"an int replaced by a string", {5, std::string("5")}, int_fallback, "5", true},
        // The same-looking value in the other kind must still be written, not skipped as unchanged.
        {"a string replaced by the same-looking int", {std::string("5"), 5}, 5, string_fallback, true},
        {"the same int written twice", {9, 9}, 9, string_fallback, true},
    };
    return cases;
}

void write_kind_cases(SettingsStore& store) {
    for (const KindCase& c : kind_cases()) {
        for (const Value& value : c.writes) write_value(store, c.key, value);
    }
}

void expect_kind_cases(const SettingsStore& store) {
    for (const KindCase& c : kind_cases()) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.get_int(c.key, int_fallback), c.as_int);
        EXPECT_EQ(store.get_string(c.key, string_fallback), c.as_string);
        EXPECT_EQ(store.has_key(c.key), c.present);
    }
}

TEST(SettingsStore, AbsentKeysReadAsZeroAndEmpty) {
    TempDir dir;
    auto store = open_clean(dir.path());
    EXPECT_EQ(store->get_int("Coins"), 0);
    EXPECT_EQ(store->get_string("PlayerCount"), "");
    EXPECT_EQ(store->get_string("Music", "Playing"), "Playing");
    EXPECT_FALSE(store->has_key("Music"));
}

TEST(SettingsStore, KeepsEachKindAcrossAReopen) {
    TempDir dir;
    {
        auto store = open_clean(dir.path());
        write_kind_cases(*store);
        expect_kind_cases(*store);
    }
    SCOPED_TRACE("after a reopen");
    auto reopened = open_clean(dir.path());
    expect_kind_cases(*reopened);
}

TEST(SettingsStore, MemoryStoreKeepsKindsTheSameWay) {
    auto store = open_memory_settings_store();
    ASSERT_NE(store, nullptr);
    write_kind_cases(*store);
    expect_kind_cases(*store);
}

TEST(SettingsStore, KeysAndValuesThatLookLikeSqlAreStoredAsText) {
    const std::vector<std::string> texts = {
        "it's",
        "\"quoted\"",
        "'); DROP TABLE settings; --",
        "x' OR '1'='1",
        "?1",
        "%_*",
    };
    TempDir dir;
    {
        auto store = open_clean(dir.path());
        store->set_int("Coins", 70);
        for (const std::string& text : texts) store->set_string(text, text);
        // Keys that match nothing literally must not match by pattern either.
        EXPECT_FALSE(store->has_key("%"));
        EXPECT_FALSE(store->has_key("' OR 1=1 --"));
    }
    auto store = open_clean(dir.path());
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(store->get_string(text, string_fallback), text);
    }
    EXPECT_EQ(store->get_int("Coins"), 70);
}

TEST(SettingsStore, AddIntPaysWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::optional<Value> before;
        int delta, floor;
        std::optional<int> answer;
        Value after;
    };
    const Case cases[] = {
        {"reward on an absent balance", std::nullopt, 10, 0, 10, 10},
        {"price equal to the balance", 30, -30, 0, 0, 0},
        {"price one coin above the balance", 29, -30, 0, std::nullopt, 29},
        {"a negative balance still earns", -5, 20, 0, 15, 15},
        {"a balance already below the floor cannot pay", -5, -1, 0, std::nullopt, -5},
        {"past the top of the range", INT_MAX - 5, 10, INT_MIN, std::nullopt, INT_MAX - 5},
        {"up to the top of the range", INT_MAX - 5, 5, INT_MIN, INT_MAX, INT_MAX},
        {"down to the bottom of the range", INT_MIN + 5, -5, INT_MIN, INT_MIN, INT_MIN},
        {"a string counts as zero", std::string("12"), 20, 0, 20, 20},
        {"a string cannot pay", std::string("12"), -1, 0, std::nullopt, std::string("12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        {
            auto store = open_clean(dir.path());
            if (c.before) write_value(*store, "Coins", *c.before);
            EXPECT_EQ(store->add_int("Coins", c.delta, c.floor), c.answer);
            // A refused payment must not leave its transaction open and swallow the next write.
            store->set_string("car1", "true");
        }
        auto store = open_clean(dir.path());
        if (const int* number = std::get_if<int>(&c.after)) {
            EXPECT_EQ(store->get_int("Coins", int_fallback), *number);
        } else {
            EXPECT_EQ(store->get_string("Coins"), std::get<std::string>(c.after));
        }
        EXPECT_EQ(store->get_string("car1"), "true");
    }
}

// A purchase: the price and the mark of what was bought land in one transaction.
TEST(SettingsStore, AddIntAndMarkPaysAndRecordsTogetherOrNotAtAll) {
    TempDir dir;
    auto store = open_clean(dir.path());
    store->set_int("Coins", 120);
    EXPECT_EQ(store->add_int_and_mark("Coins", -50, 0, "car1", "true"), 70);
    EXPECT_EQ(store->add_int_and_mark("Coins", -100, 0, "car2", "true"), std::nullopt) << "too few coins";
    EXPECT_FALSE(store->has_key("car2"));
    // A mark the table refuses takes the payment back with it.
    OtherConnection(settings_file(dir.path()))
        .exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'car3' BEGIN SELECT RAISE(ABORT, 'no'); END");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store->add_int_and_mark("Coins", -50, 0, "car3", "true"), std::nullopt);
    ::testing::internal::GetCapturedStderr();
    store.reset();
    OtherConnection(settings_file(dir.path())).exec("DROP TRIGGER refuse");
    auto reopened = open_clean(dir.path());
    EXPECT_EQ(reopened->get_int("Coins"), 70);
    EXPECT_EQ(reopened->get_string("car1"), "true");
    EXPECT_FALSE(reopened->has_key("car3"));
}

TEST(SettingsStore, WriteBlockedByAnotherWriterIsReportedAndChangesNothing) {
    TempDir dir;
    auto store = open_clean(dir.path());
    store->set_int("Coins", 50);
    {
        OtherConnection other(settings_file(dir.path()));
        other.exec("BEGIN IMMEDIATE");
        ::testing::internal::CaptureStderr();
        store->set_int("Coins", 60);
        const std::optional<int> paid = store->add_int("Coins", -20, 0);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(paid, std::nullopt);
        EXPECT_NE(errors.find("\"Coins\""), std::string::npos) << errors;
        EXPECT_EQ(store->get_int("Coins"), 50);
        other.exec("ROLLBACK");
    }
    // Once the other writer is gone the store goes on as before.
    EXPECT_EQ(store->add_int("Coins", -20, 0), 30);
    store.reset();
    EXPECT_EQ(open_clean(dir.path())->get_int("Coins"), 30);
}

// A real store file with enough rows to span several pages, closed so that they sit in the main file.
std::string store_file_bytes(const fs::path& dir) {
    {
        auto store = open_clean(dir);
        for (int i = 0; i < 200; ++i) store->set_string("key" + std::to_string(i), std::string(100, 'v'));
    }
    return read_file(settings_file(dir));
}

// Writes `bytes` as the store file with one byte in the first `text` changed, as damage on the disk
// would change it.
void change_byte(const fs::path& dir, std::string bytes, std::string_view text, std::size_t offset, char value) {
    const std::size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    bytes[at + offset] = value;
    write_file(settings_file(dir), bytes);
}

TEST(SettingsStore, FileThatIsNotAStoreIsMovedAsideAndAFreshStoreOpens) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> make_bad_file;
    };
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& dir) {
             std::mt19937 random(7);
             std::string bytes(8192, '\0');
             for (char& byte : bytes) byte = static_cast<char>(random());
             write_file(settings_file(dir), bytes);
         }},
        {"a few bytes of text", [](const fs::path& dir) { write_file(settings_file(dir), "coins=100\n"); }},
        {"a database of another program",
         [](const fs::path& dir) {
             OtherConnection other(settings_file(dir));
             other.exec("CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
         }},
        // Its log must move with it, or it would be replayed into the fresh store.
        {"a database of another program with its log beside it",
         [](const fs::path& dir) {
             OtherConnection other(settings_file(dir));
             other.exec("PRAGMA journal_mode = WAL");
             other.keep_log_on_close();
             other.exec("CREATE TABLE settings (key TEXT PRIMARY KEY, value); INSERT INTO settings VALUES ('Coins', 9)");
         }},
        {"another program's table named like ours",
         [](const fs::path& dir) {
             OtherConnection other(settings_file(dir));
             other.exec("CREATE TABLE settings (key TEXT, value TEXT); INSERT INTO settings VALUES ('Coins', 'x')");
         }},
        {"a store of ours with a damaged page",
         [](const fs::path& dir) {
             std::string bytes = store_file_bytes(dir);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\xAB');
             write_file(settings_file(dir), bytes);
         }},
        {"a directory",
         [](const fs::path& dir) {
             fs::create_directory(settings_file(dir));
             write_file(settings_file(dir) / "inside", "kept");
         }},
        // These three open and read; only a write shows that nothing would last.
        {"a store of ours whose header forbids writing",
         [](const fs::path& dir) {
             std::string bytes = store_file_bytes(dir);
             bytes[18] = 3;  // the file format's write version: above 2, SQLite refuses every write
             write_file(settings_file(dir), bytes);
         }},
        {"our stamp over a table with another NOT NULL column",
         [](const fs::path& dir) {
             OtherConnection other(settings_file(dir));
             other.exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL, owner TEXT NOT NULL) "
                        "WITHOUT ROWID; PRAGMA application_id = 1397773891");
         }},
        // Once "unknown function: typeog()", and the game would not start again.
        {"a flipped byte in the table's definition",
         [](const fs::path& dir) { change_byte(dir, store_file_bytes(dir), "typeof", 5, 'g'); }},
        // SQLite's quick check passes this; only the full check finds it.
        {"two rows under one key",
         [](const fs::path& dir) {
             {
                 auto store = open_clean(dir);
                 store->set_int("Coins", 70);
                 store->set_int("Coinz", 5);
             }
             change_byte(dir, read_file(settings_file(dir)), "Coinz", 4, 's');
         }},
        {"our table with a trigger that drops every write",
         [](const fs::path& dir) {
             store_file_bytes(dir);
             OtherConnection other(settings_file(dir));
             other.exec("CREATE TRIGGER forget AFTER INSERT ON settings BEGIN DELETE FROM settings; END");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = settings_file(dir.path());
        c.make_bad_file(dir.path());
        const bool was_directory = fs::is_directory(file);
        const std::string original = was_directory ? std::string() : read_file(file);
        const fs::path log = fs::path(file.string() + "-wal");
        const std::string original_log = fs::exists(log) ? read_file(log) : std::string();

        ::testing::internal::CaptureStderr();
        OpenedStore opened = open_settings_store(dir.path());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the message is the one line to log";

        ASSERT_NE(opened.store, nullptr) << opened.message;
        const std::vector<fs::path> aside = aside_files(dir.path());
        ASSERT_EQ(aside.size(), 1u) << opened.message;
        if (was_directory) {
            EXPECT_EQ(read_file(aside[0] / "inside"), "kept");
        } else {
            EXPECT_EQ(read_file(aside[0]), original) << "set aside untouched";
        }
        if (!original_log.empty()) {
            EXPECT_EQ(read_file(aside[0].string() + "-wal"), original_log) << "its log set aside with it";
        }
        EXPECT_EQ(opened.message.find('\n'), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find(file.string()), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find(aside[0].string()), std::string::npos) << opened.message;

        EXPECT_FALSE(opened.store->has_key("Coins"));
        opened.store->set_int("Coins", 40);
        opened.store.reset();
        auto reopened = open_clean(dir.path());
        EXPECT_EQ(reopened->get_int("Coins"), 40);
        EXPECT_EQ(aside_files(dir.path()).size(), 1u);
    }
}

// SQLite cannot open a store whose log or shared-memory name is taken by a directory; that used to
// stop start-up as if the folder could not be written.
TEST(SettingsStore, ACompanionThatIsNotAFileIsSetAsideAndTheStoreKept) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        TempDir dir;
        open_clean(dir.path())->set_int("Coins", 70);
        const fs::path companion = settings_file(dir.path()).string() + suffix;
        std::error_code ec;
        fs::remove(companion, ec);
        fs::create_directory(companion);
        write_file(companion / "inside", "kept");

        OpenedStore opened = open_settings_store(dir.path());
        ASSERT_NE(opened.store, nullptr) << opened.message;
        EXPECT_EQ(opened.store->get_int("Coins"), 70) << "saved progress kept";
        EXPECT_TRUE(opened.store->set_int("Coins", 80));
        EXPECT_NE(opened.message.find(companion.string() + " was a directory; kept it as "), std::string::npos)
            << opened.message;
        EXPECT_EQ(opened.message.find('\n'), std::string::npos);
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            kept = kept || (entry.is_directory() && read_file(entry.path() / "inside") == "kept");
        EXPECT_TRUE(kept) << "set aside, not deleted";
        opened.store.reset();
        EXPECT_EQ(open_clean(dir.path())->get_int("Coins"), 80);
    }
}

// Makes `file` refuse writes as a file without write permission does, even to root (whom
// permissions do not stop): by its mode, or for root by the immutable flag. False where neither can
// be set here.
bool make_unwritable(const fs::path& file, bool unwritable) {
    if (::geteuid() != 0) {
        fs::permissions(file, unwritable ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write);
        return true;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = unwritable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// A log or shared memory the game may not write is a permission problem, not a damaged store: the
// player's coins once vanished into a set-aside file.
TEST(SettingsStore, ACompanionThatCannotBeWrittenLeavesEveryFileWhereItIs) {
    for (const char* suffix : {"-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        TempDir dir;
        const fs::path file = settings_file(dir.path());
        open_clean(dir.path())->set_int("Coins", 70);
        {
            OtherConnection other(file);
            other.keep_log_on_close();
            other.exec("UPDATE settings SET value = 71 WHERE key = 'Coins'");
        }
        const fs::path companion = file.string() + suffix;
        ASSERT_TRUE(fs::exists(companion));
        if (!make_unwritable(companion, true)) GTEST_SKIP() << "cannot make a file unwritable here";
        OpenedStore opened = open_settings_store(dir.path());
        make_unwritable(companion, false);
        EXPECT_EQ(opened.store, nullptr);
        EXPECT_EQ(opened.message, "cannot write the settings store in " + dir.path().string() + ": " + file.string() + ": " +
                                      companion.string() + " cannot be written (" + std::strerror(::geteuid() == 0 ? EPERM : EACCES) +
                                      "); every file is left as it is");
        EXPECT_TRUE(aside_files(dir.path()).empty()) << "nothing set aside";
        EXPECT_EQ(open_clean(dir.path())->get_int("Coins"), 71) << "the saved progress and its log kept";
    }
}

// A write that fails after a good open (here another program adds a trigger that refuses it) says
// so to its caller and in the game's log, and the key keeps reading what the file holds.
TEST(SettingsStore, AWriteThatFailsLaterIsReportedToTheCallerAndTheLog) {
    TempDir dir;
    Engine engine(open_clean(dir.path()));
    SettingsStore& store = engine.store();
    EXPECT_TRUE(store.set_int("Coins", 50));
    EXPECT_TRUE(store.set_string("car1", "true"));
    OtherConnection(settings_file(dir.path()))
        .exec("CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.set_int("Coins", 60));
    EXPECT_FALSE(store.set_string("car1", "false"));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.get_int("Coins"), 50);
    EXPECT_EQ(store.get_string("car1"), "true");
    const std::string label = settings_file(dir.path()).string();
    EXPECT_TRUE(engine.log().contains("settings store " + label + ": write of key \"Coins\" failed: refused"))
        << errors;
    EXPECT_TRUE(engine.log().contains("settings store " + label + ": write of key \"car1\" failed: refused"));
}

TEST(SettingsStore, SecondBadFileIsKeptBesideTheFirst) {
    TempDir dir;
    const fs::path file = settings_file(dir.path());
    write_file(file, std::string(4096, 'A'));
    ASSERT_NE(open_settings_store(dir.path()).store, nullptr);
    // Very likely within the same second, so the timestamp alone cannot tell them apart.
    write_file(file, std::string(4096, 'B'));
    ASSERT_NE(open_settings_store(dir.path()).store, nullptr);

    const std::vector<fs::path> aside = aside_files(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {read_file(aside[0]), read_file(aside[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents[0], std::string(4096, 'A'));
    EXPECT_EQ(contents[1], std::string(4096, 'B'));
}

TEST(SettingsStore, EmptyFileIsTakenAsANewStore) {
    // What a crash right after creating the file leaves behind.
    TempDir dir;
    write_file(settings_file(dir.path()), "");
    auto store = open_clean(dir.path());
    store->set_int("Coins", 3);
    EXPECT_EQ(store->get_int("Coins"), 3);
    EXPECT_TRUE(aside_files(dir.path()).empty());
}

TEST(SettingsStore, DataDirectoryThatCannotBeWrittenGivesNoStoreAndOneLine) {
    // A path through a regular file cannot be created even by root, whom permissions do not stop.
    TempDir dir;
    const fs::path blocker = dir.path() / "file";
    write_file(blocker, "not a directory");
    for (const fs::path& data_dir : {blocker, blocker / "sub"}) {
        SCOPED_TRACE(data_dir.string());
        OpenedStore opened = open_settings_store(data_dir);
        EXPECT_EQ(opened.store, nullptr);
        EXPECT_NE(opened.message.find(data_dir.string()), std::string::npos) << opened.message;
        EXPECT_EQ(opened.message.find('\n'), std::string::npos) << opened.message;
        EXPECT_EQ(read_file(blocker), "not a directory");
    }
    // A data folder that is a link to nowhere once said only "File exists".
    const fs::path dangling = dir.path() / "data";
    fs::create_directory_symlink(dir.path() / "gone", dangling);
    OpenedStore opened = open_settings_store(dangling);
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_EQ(opened.message, "cannot write the settings store in " + dangling.string() + ": it is a link to " +
                                  (dir.path() / "gone").string() + ", which does not exist");
}

// A disk that could not take the test write of the open said only "disk I/O error". A bound on
// file size stands in for a full disk here (a process may set one on itself), and the system's
// words follow SQLite's.
TEST(SettingsStore, AnOpenTheDiskCannotTakeSaysWhatTheSystemSaid) {
    TempDir dir;
    open_clean(dir.path())->set_int("Coins", 70);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string said = open_settings_store(dir.path()).message;
        const ssize_t written = ::write(fds[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_NE(said.find(std::string("(") + std::strerror(EFBIG) + ")"), std::string::npos) << said;
    EXPECT_EQ(open_clean(dir.path())->get_int("Coins"), 70) << "nothing set aside";
}

// The lock is the folder's, not the process's: a second open in the same process is refused too,
// and once the first store closes the folder opens again.
TEST(SettingsStore, ASecondOpenOfAFolderInUseIsRefusedInOneLineUntilTheFirstCloses) {
    TempDir dir;
    auto first = open_clean(dir.path());
    first->set_int("Coins", 70);
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "fresh" : "as it is");
        OpenedStore second = open_settings_store(dir.path(), fresh);
        EXPECT_EQ(second.store, nullptr);
        EXPECT_EQ(second.message, "another copy of the game is using the data folder " + dir.path().string() + "; close it first");
    }
    EXPECT_EQ(first->get_int("Coins"), 70);
    first.reset();
    auto again = open_clean(dir.path());
    EXPECT_EQ(again->get_int("Coins"), 70) << "the refused opens touched nothing";
}

// Each step writes "Counter" and then "Payload", a value long enough to span several pages that
// carries the same number throughout, so a torn write would show.
std::string payload(int n) {
    std::string text;
    const std::string part = std::to_string(n) + ";";
    while (text.size() < 3 * 4096) text += part;
    return text;
}

// Writes steps 1, 2, ... for ever, telling `ack` the number of each step once both writes are done.
[[noreturn]] void write_steps(const fs::path& dir, int ack) {
    OpenedStore opened = open_settings_store(dir);
    if (!opened.store) ::_exit(3);
    for (int n = 1;; ++n) {
        opened.store->set_int("Counter", n);
        opened.store->set_string("Payload", payload(n));
        // set_int reports a failure only on stderr; check that the write took before acknowledging it.
        if (opened.store->get_int("Counter") != n) ::_exit(4);
        if (::write(ack, &n, sizeof n) != sizeof n) ::_exit(5);
    }
}

TEST(SettingsStore, WriterKilledMidLoopKeepsEveryAcknowledgedWriteWhole) {
    for (const int kill_after : {1, 25, 300}) {
        SCOPED_TRACE("killed after " + std::to_string(kill_after) + " acknowledged steps");
        TempDir dir;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            write_steps(dir.path(), fds[1]);
        }
        ::close(fds[1]);
        int acknowledged = 0;
        while (acknowledged < kill_after) {
            int n = 0;
            if (::read(fds[0], &n, sizeof n) != sizeof n) break;
            acknowledged = n;
        }
        ::kill(child, SIGKILL);
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;
        ASSERT_EQ(acknowledged, kill_after);

        auto store = open_clean(dir.path());
        const int counter = store->get_int("Counter");
        EXPECT_GE(counter, acknowledged);
        // The kill may fall between the two writes of a step.
        const std::string text = store->get_string("Payload");
        EXPECT_TRUE(text == payload(counter) || text == payload(counter - 1))
            << "counter " << counter << ", payload begins " << text.substr(0, 40);
    }
}

}  // namespace
}  // namespace splitrace::platform

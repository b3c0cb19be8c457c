// The settings store: typed progress keys that survive a crash or a power cut. One store lives for the
// whole run, across scene changes; components reach it through the engine. Main thread only. Every
// write is its own committed transaction: a process killed between two writes keeps the first.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace splitrace::platform {

class SettingsStore {
public:
    using Reporter = std::function<void(std::string_view line)>;

    virtual ~SettingsStore() = default;
    // A key never written, or written with another type, reads as `fallback`.
    virtual int get_int(std::string_view key, int fallback = 0) const = 0;
    // True once the value is stored. A write that fails is also reported (one line) and leaves the
    // key reading what the file holds; callers that cannot act on a failure may ignore the answer.
    virtual bool set_int(std::string_view key, int value) = 0;
    virtual std::string get_string(std::string_view key, std::string_view fallback = "") const = 0;
    virtual bool set_string(std::string_view key, std::string_view value) = 0;
    // Whether any value is stored under `key`, of either type.
    virtual bool has_key(std::string_view key) const = 0;
    // Adds `delta` unless the result would fall below `floor`; then nothing changes and the answer is
    // empty. One transaction, so a price is paid whole or not at all.
    virtual std::optional<int> add_int(std::string_view key, int delta, int floor) = 0;
    // One more write of a purchase's record: an int or a string under a key.
    struct KeyWrite {
        std::string_view key;
        std::variant<int, std::string_view> value;
    };
    // add_int, and every one of `writes` in the same transaction: a purchase is paid and recorded
    // together or not at all, however the process ends. This default, for stores without
    // transactions, writes them after paying and gives the coins back when one fails.
    virtual std::optional<int> add_int_and_write(std::string_view key, int delta, int floor,
                                                 std::span<const KeyWrite> writes);
    // add_int_and_write with the one string `value` under `mark`, which must not be empty.
    std::optional<int> add_int_and_mark(std::string_view key, int delta, int floor, std::string_view mark,
                                        std::string_view value);

    // Where failed reads and writes are reported, one line each: the engine points it at its log.
    // Until then they go to standard error.
    void set_reporter(Reporter reporter) { reporter_ = std::move(reporter); }

protected:
    void report(std::string_view line) const;

private:
    Reporter reporter_;
};

struct OpenedStore {
    std::unique_ptr<SettingsStore> store;  // null only if `data_dir` cannot be written or is in use
    std::string message;                   // one line for the log; empty when all went well
};

// The store's file inside a data directory.
std::filesystem::path settings_file(const std::filesystem::path& data_dir);

// Opens or creates the store in `data_dir`, with `fresh` emptied first. A file that is not ours, or
// that cannot take a write (a test write, rolled back, is part of the open), is renamed aside, never
// deleted; so is a companion of it (its write-ahead log, shared memory or journal) that is not a
// regular file. The store holds the folder's lock while it is open: while one copy of the game has
// it, another gets no store and one line saying so, and nothing in the folder is touched.
[[nodiscard]] OpenedStore open_settings_store(const std::filesystem::path& data_dir, bool fresh = false);

// A store that lives in memory only, for tests and throwaway runs; the same code as the file store.
[[nodiscard]] std::unique_ptr<SettingsStore> open_memory_settings_store();

}  // namespace splitrace::platform

// The settings store: typed progress keys that survive a crash or a power cut. One store lives for the
// whole run, across scene changes; components reach it through the engine. Main thread only. Every
// write is its own committed transaction: a process killed between two writes keeps the first.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace splitrace::platform {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // A key never written, or written with another type, reads as `fallback`.
    virtual int get_int(std::string_view key, int fallback = 0) const = 0;
    virtual void set_int(std::string_view key, int value) = 0;
    virtual std::string get_string(std::string_view key, std::string_view fallback = "") const = 0;
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    // Whether any value is stored under `key`, of either type.
    virtual bool has_key(std::string_view key) const = 0;
    // Adds `delta` unless the result would fall below `floor`; then nothing changes and the answer is
    // empty. One transaction, so a price is paid whole or not at all.
    virtual std::optional<int> add_int(std::string_view key, int delta, int floor) = 0;
};

struct OpenedStore {
    std::unique_ptr<SettingsStore> store;  // null only if `data_dir` cannot be written
    std::string message;                   // one line for the log; empty when all went well
};

// The store's file inside a data directory.
std::filesystem::path settings_file(const std::filesystem::path& data_dir);

// Opens or creates the store in `data_dir`; a file that is not ours is renamed aside, never deleted.
[[nodiscard]] OpenedStore open_settings_store(const std::filesystem::path& data_dir);

// A store that lives in memory only, for tests and throwaway runs; the same code as the file store.
[[nodiscard]] std::unique_ptr<SettingsStore> open_memory_settings_store();

}  // namespace splitrace::platform

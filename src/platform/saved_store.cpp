/*
 * Wraps a settings store so that a save callback runs after each write that went through. Reads
 * pass straight to the inner store; writes pass their answer through saved(), which calls the
 * callback before the caller gets the answer back.
 */
#include "platform/saved_store.h"

#include <string>
#include <utility>

namespace splitrace::platform {

namespace {

class SavedStore final : public SettingsStore {
public:
    // The reporter captures this, so the object must keep its address; it lives on the heap and
    // owns the inner store, which therefore cannot outlive it.
    SavedStore(std::unique_ptr<SettingsStore> store, std::function<void()> save)
        : store_(std::move(store)), save_(std::move(save)) {
        // Its faults are this store's, reported wherever this one is pointed.
        store_->set_reporter([this](std::string_view line) { report(line); });
    }

    int get_int(std::string_view key, int fallback) const override { return store_->get_int(key, fallback); }
    std::string get_string(std::string_view key, std::string_view fallback) const override {
        return store_->get_string(key, fallback);
    }
    bool has_key(std::string_view key) const override { return store_->has_key(key); }

    bool set_int(std::string_view key, int value) override { return saved(store_->set_int(key, value)); }
    bool set_string(std::string_view key, std::string_view value) override {
        return saved(store_->set_string(key, value));
    }
    std::optional<int> add_int(std::string_view key, int delta, int floor) override {
        return saved(store_->add_int(key, delta, floor));
    }
    std::optional<int> add_int_and_write(std::string_view key, int delta, int floor,
                                         std::span<const KeyWrite> writes) override {
        return saved(store_->add_int_and_write(key, delta, floor, writes));
    }

private:
    template <class Answer>
    Answer saved(Answer committed) {
        // Works for bool and for optional<int>, where presence counts and not the number: an
        // add_int that brings 5 down to 0 answers optional(0) and is still saved.
        if (committed) save_();
        return committed;
    }

    std::unique_ptr<SettingsStore> store_;
    std::function<void()> save_;
};

}  // namespace

// The callback must not be empty, as calling an empty std::function throws, and here that would
// come after the write was committed.
std::unique_ptr<SettingsStore> save_after_writes(std::unique_ptr<SettingsStore> store, std::function<void()> save) {
    return std::make_unique<SavedStore>(std::move(store), std::move(save));
}

}  // namespace splitrace::platform

// The settings-store opener over any file: it opens as a store (ours, or fresh once a bad one is
// set aside) that takes a write and reads it back, or says in one line why the folder cannot hold
// one. An input may carry a write-ahead log after its database, split at the first "WAL!" marker.
#include <string>

#include "fuzz_input.h"
#include "platform/settings_store.h"

using namespace splitrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::scratch() / "store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const std::string_view input = fuzz::text(data, size);
    const std::size_t cut = input.find("WAL!");
    const std::string_view database = input.substr(0, cut);
    fuzz::as_file(reinterpret_cast<const std::uint8_t*>(database.data()), database.size(), "store/settings.db");
    if (cut != std::string_view::npos) {
        const std::string_view log = input.substr(cut + 4);
        fuzz::as_file(reinterpret_cast<const std::uint8_t*>(log.data()), log.size(), "store/settings.db-wal");
    }

    platform::OpenedStore opened = platform::open_settings_store(dir);
    if (!opened.message.empty()) fuzz::expect_one_line(opened.message, platform::settings_file(dir).string());
    if (!opened.store) return 0;
    opened.store->set_reporter([](std::string_view) {});
    opened.store->get_int("Coins");
    opened.store->get_string("car1");
    // A store that opened takes a write: that is what the open promises.
    if (!opened.store->set_int("Coins", 17) || opened.store->get_int("Coins") != 17) std::abort();
    opened.store->add_int("Coins", -5, 0);
    return 0;
}

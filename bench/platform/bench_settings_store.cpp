// What a settings-store call costs the frame that makes it: a write that reaches the file (the coin
// balance after a race), a write of the value already stored (the graphics level, written every frame),
// a paid purchase, and a read.
#include "platform/settings_store.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using splitrace::platform::open_settings_store;
using splitrace::platform::SettingsStore;

// A fresh store in a directory of its own under the system's temp directory, removed afterwards.
class BenchStore {
public:
    BenchStore()
        : dir_(fs::temp_directory_path() /
               ("splitrace-bench-store-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()))) {
        auto opened = open_settings_store(dir_);
        store_ = std::move(opened.store);
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    SettingsStore* get() { return store_.get(); }

private:
    fs::path dir_;
    std::unique_ptr<SettingsStore> store_;
};

void BM_SetIntChanged(benchmark::State& state) {
    BenchStore store;
    if (store.get() == nullptr) return state.SkipWithError("cannot open a store in the temp directory");
    int value = 0;
    for (auto _ : state) store.get()->set_int("Coins", ++value);
}
BENCHMARK(BM_SetIntChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SetIntUnchanged(benchmark::State& state) {
    BenchStore store;
    if (store.get() == nullptr) return state.SkipWithError("cannot open a store in the temp directory");
    store.get()->set_int("Graphics", 3);
    for (auto _ : state) store.get()->set_int("Graphics", 3);
}
BENCHMARK(BM_SetIntUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_AddIntPaid(benchmark::State& state) {
    BenchStore store;
    if (store.get() == nullptr) return state.SkipWithError("cannot open a store in the temp directory");
    store.get()->set_int("Coins", 1'000'000'000);
    for (auto _ : state) benchmark::DoNotOptimize(store.get()->add_int("Coins", -1, 0));
}
BENCHMARK(BM_AddIntPaid)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetInt(benchmark::State& state) {
    BenchStore store;
    if (store.get() == nullptr) return state.SkipWithError("cannot open a store in the temp directory");
    store.get()->set_int("SelectedCar", 14);
    for (auto _ : state) benchmark::DoNotOptimize(store.get()->get_int("SelectedCar"));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

void BM_GetString(benchmark::State& state) {
    BenchStore store;
    if (store.get() == nullptr) return state.SkipWithError("cannot open a store in the temp directory");
    store.get()->set_string("car3", "true");
    for (auto _ : state) benchmark::DoNotOptimize(store.get()->get_string("car3"));
}
BENCHMARK(BM_GetString)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

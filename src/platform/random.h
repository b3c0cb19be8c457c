// Seeded random numbers: the same seed gives the same sequence on every run, so a seeded headless
// race repeats exactly. One generator lives in the engine; main thread only.
#pragma once

#include <cstdint>
#include <random>

namespace splitrace::platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : generator_(seed) {}

    // A float in [0, 1).
    float value();
    // A float in [min, max]; min when the range is empty.
    float range(float min, float max);
    // An int in [min, max_exclusive); min when the range is empty.
    int range(int min, int max_exclusive);

private:
    // Mapped by hand from the raw 64-bit output, because the standard distributions may differ
    // between library versions and a seeded run must not.
    std::mt19937_64 generator_;
};

}  // namespace splitrace::platform

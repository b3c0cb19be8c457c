/*
 * Maps raw 64-bit draws to floats and ints; an empty range returns min without a draw, leaving the
 * sequence where it was.
 */
#include "platform/random.h"

namespace splitrace::platform {

float Random::value() {
    // The top 24 bits fill a float's mantissa exactly.
    return static_cast<float>(generator_() >> 40) * (1.0f / 16777216.0f);
}

float Random::range(float min, float max) {
    if (!(max > min)) return min;
    return min + (max - min) * value();
}

int Random::range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    // Widened first: -2000000000 to 2000000000 spans 4000000000, too much for an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(generator_() % span));
}

}  // namespace splitrace::platform

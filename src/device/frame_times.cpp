/*
 * Quantiles are picked from a copy of the samples, which keep the order they were added in.
 */
#include "device/frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace splitrace::device {

double FrameTimes::quantile(double q) const {
    if (samples_.empty()) return 0.0;
    std::vector<double> sorted = samples_;
    // Nearest rank counts from 1: ten samples at q = 0.95 give ceil(9.5) = 10, index 9.
    const auto rank = static_cast<std::size_t>(std::ceil(std::clamp(q, 0.0, 1.0) * double(sorted.size())));
    const std::size_t index = rank == 0 ? 0 : rank - 1;
    std::nth_element(sorted.begin(), sorted.begin() + long(index), sorted.end());
    return sorted[index];
}

std::string FrameTimes::summary() const {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f ms a frame (median), %.2f ms (p95)", quantile(0.5), quantile(0.95));
    return text;
}

}  // namespace splitrace::device

// Wall-clock frame times of a windowed run, for the closing line: median and 95th percentile.
#pragma once

#include <string>
#include <vector>

namespace splitrace::device {

class FrameTimes {
public:
    void add(double milliseconds) { samples_.push_back(milliseconds); }
    std::size_t count() const { return samples_.size(); }
    // The q-quantile (0.5 the median) by the nearest rank; 0 with no samples.
    double quantile(double q) const;
    // "4.1 ms a frame (median), 6.3 ms (p95)".
    std::string summary() const;

private:
    std::vector<double> samples_;
};

}  // namespace splitrace::device

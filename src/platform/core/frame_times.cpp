/*
 * Collects frame durations, in a ring once a given window is full, and works out percentiles on
 * request from a copy.
 */
#include "platform/core/frame_times.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace chomp {

void FrameTimes::add(double seconds) {
    // With a window of 3, the fourth time overwrites slot 0 and next_ becomes 1.
    if (window_ && times_.size() == window_) {
        times_[next_] = float(seconds);
        next_ = (next_ + 1) % window_;
        return;
    }
    times_.push_back(float(seconds));
}

double FrameTimes::percentileMs(double p) const {
    if (times_.empty()) return 0;
    std::vector<float> sorted = times_;
    // 5 frames at p = 50 give ceil(2.5) = 3, so index 2; p = 0 gives rank 0, held at index 0.
    size_t rank = size_t(std::ceil(std::clamp(p, 0.0, 100.0) / 100 * double(sorted.size())));
    size_t at = rank == 0 ? 0 : rank - 1;
    std::nth_element(sorted.begin(), sorted.begin() + long(at), sorted.end());
    return double(sorted[at]) * 1000;
}

std::string FrameTimes::summary() const {
    char s[160];
    std::snprintf(s, sizeof s, "frames %zu: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms",
                  times_.size(), percentileMs(50), percentileMs(90), percentileMs(99),
                  percentileMs(100));
    return s;
}

}  // namespace chomp

#pragma once
// Frame times, for the on-screen display and the figures printed at exit: every frame's
// time is kept (a float a frame), or the last `window` frames when a window is given.
#include <cstddef>
#include <string>
#include <vector>

namespace chomp {

class FrameTimes {
public:
    explicit FrameTimes(size_t window = 0) : window_(window) {}
    void add(double seconds);
    size_t count() const { return times_.size(); }
    // The p-th percentile (0..100) in milliseconds, nearest rank; 0 without frames.
    double percentileMs(double p) const;
    // "frames 600: p50 1.20 ms, p90 1.50 ms, p99 2.10 ms, max 3.00 ms"
    std::string summary() const;

private:
    size_t window_;
    size_t next_ = 0;
    std::vector<float> times_;  // seconds
};

}  // namespace chomp

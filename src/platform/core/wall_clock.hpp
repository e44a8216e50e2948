#pragma once
// The device's date and time, apart from the frame clock (time.hpp) so that a component that
// needs no dates does not compile <chrono>.
#include <chrono>
#include <cstdint>

namespace chomp {

using DateTime = std::chrono::system_clock::time_point;
using Duration = std::chrono::duration<double>;

// The device's local date and time. The real one reads the system clock; a driven one is
// moved by tests and headless runs.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual DateTime now() const = 0;
};

class SystemClock : public WallClock {
public:
    DateTime now() const override { return std::chrono::system_clock::now(); }
};

// Counts whole nanoseconds from its start, so that a run of fixed frames reads the same
// dates on every standard library: a system clock that ticks in microseconds (libc++'s, in
// the browser build) would otherwise drop a different remainder each frame and drift.
class DrivenClock : public WallClock {
public:
    explicit DrivenClock(DateTime start = std::chrono::system_clock::now()) : start_(start) {}
    DateTime now() const override {
        return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            std::chrono::nanoseconds(elapsedNs_));
    }
    void advance(double seconds) {
        elapsedNs_ += int64_t(seconds * 1e9 + (seconds < 0 ? -0.5 : 0.5));  // to the nearest
    }
    void set(DateTime t) {
        start_ = t;
        elapsedNs_ = 0;
    }

private:
    DateTime start_;
    int64_t elapsedNs_ = 0;
};

}  // namespace chomp

#pragma once
#include <cstdint>

namespace chomp {

// The one shared uniform source: PCG32 (O'Neill's permuted congruential generator, the
// XSH-RR output of a 64-bit LCG), with its own integer and real distributions. Everything
// here is written out, not taken from <random>, so that one seed gives the same draws on
// every compiler and standard library: the desktop and the browser build play the same
// match. The game never seeds it (a new source starts from the system's entropy); tests and
// --seed may.
class Random {
public:
    Random();
    explicit Random(uint64_t seed) { this->seed(seed); }
    // A copy draws what the original would draw next (tests foresee draws this way).
    void seed(uint64_t s);
    // PCG's own seeding, as its reference code does it: a start and one of 2^63 streams.
    // seed(s) draws both from s.
    void seed(uint64_t start, uint64_t stream);
    // The next 32 raw bits.
    uint32_t next();
    // Whole number in [a, b): includes a, excludes b. Returns a when b <= a. Unbiased: draws
    // that would favour the low numbers are drawn again.
    int rangeInt(int a, int b);
    // Real number in [a, b], both ends included: one of 2^24 + 1 evenly spaced values.
    float rangeFloat(float a, float b);

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 1;  // the LCG's increment, always odd
};

}  // namespace chomp

#pragma once
#include <cstdint>
#include <random>

namespace chomp {

// The one shared uniform source. The game never seeds it; tests and --seed may.
class Random {
public:
    Random();
    void seed(uint64_t s);
    // Whole number in [a, b): includes a, excludes b. Returns a when b <= a.
    int rangeInt(int a, int b);
    // Real number in [a, b], both ends included.
    float rangeFloat(float a, float b);

private:
    std::mt19937_64 gen_;
};

}  // namespace chomp

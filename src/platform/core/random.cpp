#include "platform/core/random.hpp"

namespace chomp {

Random::Random() : gen_(std::random_device{}()) {}
void Random::seed(uint64_t s) {
    gen_.seed(s);
}

int Random::rangeInt(int a, int b) {
    if (b <= a) return a;
    std::uniform_int_distribution<int64_t> d(a, int64_t(b) - 1);
    return int(d(gen_));
}

float Random::rangeFloat(float a, float b) {
    if (b <= a) return a;
    // Draw on a closed grid so both ends can come out.
    constexpr uint32_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint32_t> d(0, kSteps);
    return a + (b - a) * (float(d(gen_)) / float(kSteps));
}

}  // namespace chomp

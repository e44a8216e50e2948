/*
 * Uniform draws come from a 64-bit Mersenne Twister owned by each object, started from
 * std::random_device and restarted by seed().
 */
#include "platform/core/random.hpp"

#include <random>

namespace chomp {

struct Random::Generator {
    std::mt19937_64 engine;
};

Random::Random()
    : gen_(std::make_unique<Generator>(Generator{std::mt19937_64(std::random_device{}())})) {}
Random::~Random() = default;
// Copies the state, not the pointer, so the two then advance independently.
Random::Random(const Random& o) : gen_(std::make_unique<Generator>(*o.gen_)) {}
Random& Random::operator=(const Random& o) {
    *gen_ = *o.gen_;
    return *this;
}

void Random::seed(uint64_t s) {
    gen_->engine.seed(s);
}

int Random::rangeInt(int a, int b) {
    // An empty range spends no draw, so the sequence does not advance.
    if (b <= a) return a;
    std::uniform_int_distribution<int64_t> d(a, int64_t(b) - 1);
    return int(d(gen_->engine));
}

float Random::rangeFloat(float a, float b) {
    if (b <= a) return a;
    // Draw on a closed grid so both ends can come out.
    constexpr uint32_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint32_t> d(0, kSteps);
    // Floats hold whole numbers up to 2^24 exactly, so drawing kSteps gives a fraction of exactly
    // 1.
    return a + (b - a) * (float(d(gen_->engine)) / float(kSteps));
}

}  // namespace chomp

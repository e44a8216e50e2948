#include "platform/core/random.hpp"

#include <random>

namespace chomp {

namespace {

// splitmix64: spreads a small or patterned seed over all 64 bits, so seeds 1, 2, 3 start
// far apart.
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

// Unseeded: the system's entropy, which only decides where the sequence starts.
Random::Random() {
    std::random_device rd;
    seed((uint64_t(rd()) << 32) ^ rd());
}

void Random::seed(uint64_t s) {
    uint64_t x = s;
    uint64_t start = splitmix64(x);
    seed(start, splitmix64(x));
}

void Random::seed(uint64_t start, uint64_t stream) {
    inc_ = (stream << 1) | 1u;
    state_ = 0;
    next();
    state_ += start;
    next();
}

uint32_t Random::next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

namespace {

// A whole number in [0, n), n >= 1, without the bias of a plain modulo: the 2^32 mod n
// lowest raw values are drawn again.
uint32_t below(Random& r, uint32_t n) {
    uint32_t threshold = (0u - n) % n;
    for (;;) {
        uint32_t x = r.next();
        if (x >= threshold) return x % n;
    }
}

}  // namespace

int Random::rangeInt(int a, int b) {
    if (b <= a) return a;
    // b - a fits 32 unsigned bits for any two ints.
    uint32_t n = uint32_t(int64_t(b) - int64_t(a));
    return int(int64_t(a) + int64_t(below(*this, n)));
}

float Random::rangeFloat(float a, float b) {
    if (b <= a) return a;
    // A closed grid, so both ends can come out. The steps are exact in a float, and the
    // arithmetic is the same on every IEEE machine (contraction into a fused multiply-add is
    // switched off for the whole build).
    constexpr uint32_t kSteps = 1u << 24;
    float t = float(below(*this, kSteps + 1)) / float(kSteps);
    return a + (b - a) * t;
}

}  // namespace chomp

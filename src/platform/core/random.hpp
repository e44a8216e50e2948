#pragma once
#include <cstdint>
#include <memory>

namespace chomp {

// The one shared uniform source. The game never seeds it; tests and --seed may.
class Random {
public:
    Random();
    ~Random();
    // A copy draws what the original would draw next (tests foresee draws this way).
    Random(const Random& o);
    Random& operator=(const Random& o);
    void seed(uint64_t s);
    // Whole number in [a, b): includes a, excludes b. Returns a when b <= a.
    int rangeInt(int a, int b);
    // Real number in [a, b], both ends included.
    float rangeFloat(float a, float b);

private:
    // The generator lives in random.cpp, so that the header, which every component sees,
    // does not bring in <random>.
    struct Generator;
    std::unique_ptr<Generator> gen_;
};

}  // namespace chomp

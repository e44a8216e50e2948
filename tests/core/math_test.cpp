#include "platform/core/math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "platform/core/portable_math.hpp"
#include "platform/core/random.hpp"

namespace chomp {
namespace {

TEST(Math, SmoothDampApproachesWithoutOvershootAndStopsWithinATenth) {
    // A positive and a negative target, since overshoot means above the one and below the other.
    for (float target : {10.0f, -3.0f}) {
        float x = 0, v = 0;
        int frames = 0;
        bool crossed = false;
        // The cap of 1000 frames ends the loop if the value never gets close; the check below then
        // fails.
        while (std::fabs(x - target) >= 0.1f && frames < 1000) {
            x = smoothDamp(x, target, v, 0.6f, 1.0f / 60);
            crossed |= (target > 0 ? x > target : x < target);
            ++frames;
        }
        EXPECT_FALSE(crossed);
        EXPECT_LT(frames, 200);
        EXPECT_NE(x, target) << "no snapping";
    }
}

TEST(Math, EulerRoundTripAndForward) {
    // Angles must come back in the same form: 270 as 270, not as the equivalent -90.
    for (Vec3 e : {Vec3(0, 90, 0), Vec3(30, 45, 10), Vec3(0, 270, 0), Vec3(10, 0, 350)}) {
        Vec3 back = quatToEuler(eulerToQuat(e));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], e[i], 1e-3) << i;
    }
    Vec3 f = eulerToQuat(Vec3(0, 90, 0)) * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);  // turning right about y faces +x
    // The direction has length sqrt(2), so the rotated unit vector has sqrt(0.5) in x and z.
    Quat q = lookRotation(Vec3(1, 0, 1));
    Vec3 g = q * Vec3(0, 0, 1);
    EXPECT_NEAR(g.x, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(g.z, std::sqrt(0.5f), 1e-5);
}

TEST(Math, MoveTowardsStopsAtTarget) {
    // A step of 5 over a distance of 1 must land on the target.
    EXPECT_EQ(moveTowards(Vec3(0), Vec3(1, 0, 0), 5), Vec3(1, 0, 0));
    EXPECT_NEAR(moveTowards(Vec3(0), Vec3(10, 0, 0), 2).x, 2, 1e-6);
}

TEST(RandomSource, IntegerDrawsExcludeTheUpperEndRealDrawsStayInRange) {
    Random r;
    r.seed(1);
    std::map<int, int> seen;
    for (int i = 0; i < 3000; ++i) seen[r.rangeInt(0, 3)]++;
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.count(3), 0u);
    // With equal bounds the range is empty, and the bound itself is returned.
    EXPECT_EQ(r.rangeInt(4, 4), 4);
    for (int i = 0; i < 20000; ++i) {
        float f = r.rangeFloat(-1, 1);
        ASSERT_GE(f, -1);
        ASSERT_LE(f, 1);
    }
    EXPECT_EQ(r.rangeFloat(2, 2), 2);
}

// The generator is PCG32 as its reference code has it (the published first outputs for start
// 42, stream 54), and the draws from a seed are fixed: the committed arena and a seeded match
// depend on them, on every compiler and library.
TEST(RandomSource, DrawsAreTheReferenceGeneratorsAndTheSameOnEveryBuild) {
    Random ref;
    ref.seed(42, 54);
    for (uint32_t want :
         {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu})
        EXPECT_EQ(ref.next(), want);

    Random r(20261223);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(r.rangeInt(0, 10));
    ints.push_back(r.rangeInt(INT32_MIN, INT32_MAX));
    EXPECT_EQ(ints, (std::vector<int>{4, 0, 2, 0, 0, 9, -1994055451}));
    std::vector<float> reals;
    for (int i = 0; i < 3; ++i) reals.push_back(r.rangeFloat(-10, 10));
    EXPECT_EQ(reals, (std::vector<float>{-4.89099598f, 6.95499229f, 5.2674017f}));
    // A copy goes on with the same draws.
    Random copy = r;
    EXPECT_EQ(copy.next(), r.next());
}

TEST(RandomSource, IntegerDrawsAreEven) {
    Random r(5);
    // 7 does not divide 2^32: a plain modulo would favour the low numbers by 2^32 mod 7 = 4
    // in 2^32, too little to see; a range of 3 * 2^30 shows it (a modulo puts half again as
    // many draws below 2^30 as in each other quarter), the rejection does not.
    const int lo = INT32_MIN, hi = int(int64_t(lo) + 3 * (int64_t(1) << 30));
    int low = 0, n = 60000;
    for (int i = 0; i < n; ++i)
        if (r.rangeInt(lo, hi) < lo + (1 << 30)) ++low;
    EXPECT_NEAR(double(low) / n, 1.0 / 3, 0.01);
}

// Within one step of the float nearest the true value (taken from the library in double, a
// different function from the float ones the builds differ on), over a sweep of arguments.
TEST(PortableMath, AsCloseAsTheLibrary) {
    auto ulps = [](float got, double want) {
        float w = float(want);
        if (got == w) return 0.0;
        return std::fabs(double(got) - want) /
               double(std::nextafter(std::fabs(w), INFINITY) - std::fabs(w));
    };
    double worst[6] = {};
    for (int i = -20000; i <= 20000; ++i) {
        float x = float(i) * 0.0013f;   // about -26 to 26 radians
        float u = float(i) / 20000.0f;  // -1 to 1
        worst[0] = std::max(worst[0], ulps(portable::sin(x), std::sin(double(x))));
        worst[1] = std::max(worst[1], ulps(portable::cos(x), std::cos(double(x))));
        worst[2] = std::max(worst[2], ulps(portable::asin(u), std::asin(double(u))));
        worst[3] = std::max(worst[3], ulps(portable::acos(u), std::acos(double(u))));
        worst[4] =
            std::max(worst[4], ulps(portable::atan2(x, u), std::atan2(double(x), double(u))));
        float base = 0.01f + float(i + 20000) * 0.0005f;  // 0.01 to 20
        worst[5] = std::max(
            worst[5], ulps(portable::pow(base, u * 3), std::pow(double(base), double(u * 3))));
    }
    for (double w : worst) EXPECT_LE(w, 1.0);
    // The edges the game meets.
    EXPECT_EQ(portable::sin(0.0f), 0.0f);
    EXPECT_EQ(portable::cos(0.0f), 1.0f);
    EXPECT_EQ(portable::asin(2.0f), portable::asin(1.0f));
    EXPECT_EQ(portable::atan2(0.0f, -1.0f), float(M_PI));
    EXPECT_EQ(portable::atan2(-1.0f, 0.0f), -float(M_PI / 2));
    EXPECT_EQ(portable::pow(0.0f, 2.0f), 0.0f);
    EXPECT_EQ(portable::pow(5.0f, 0.0f), 1.0f);
    EXPECT_EQ(portable::pow(2.0f, 10.0f), 1024.0f);
    EXPECT_TRUE(std::isnan(portable::pow(-2.0f, 0.5f)));
    EXPECT_TRUE(std::isnan(portable::sin(INFINITY)));
}

}  // namespace
}  // namespace chomp

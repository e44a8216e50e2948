/*
 * Tests the engine's math helpers and its seeded random source. Float results are mostly compared
 * within a tolerance, while stopping points and equal bounds are compared exactly.
 */
#include "platform/core/math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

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

}  // namespace
}  // namespace chomp

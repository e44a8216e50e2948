// The player keeps the shark in sight through a whole autopilot match, as tools/sight_check
// measures it on the committed game: hidden behind something drawn opaque in under half a percent
// of frames, the camera never inside something opaque, no stickman inside a building.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

TEST(SightCheck, AnAutopilotMatchKeepsTheSharkInSight) {
    std::string cmd =
        std::string("'") + CHOMP_TOOLS_DIR + "/sight_check' --stages 0 --seeds 1 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ASSERT_EQ(pclose(p), 0) << out;
    // The header, then: stage seeds frames hidden% longest camera-inside% in-building% a/b of n
    std::istringstream in(out.substr(out.find('\n') + 1));
    int stage = -1, seeds = 0, atStart = -1, most = -1, stickmen = 0;
    long frames = 0;
    double hidden = 100, longest = 100, inside = 100, inBuilding = 100;
    char slash = 0;
    std::string of;
    in >> stage >> seeds >> frames >> hidden >> longest >> inside >> inBuilding >> atStart >>
        slash >> most >> of >> stickmen;
    ASSERT_EQ(stage, 0) << out;
    EXPECT_GT(frames, 2000);
    EXPECT_LT(hidden, 0.5) << out;
    EXPECT_LT(longest, 0.1) << out;
    EXPECT_EQ(inside, 0.0) << out;
    EXPECT_EQ(most, 0) << out;
    EXPECT_GT(stickmen, 100);
}

}  // namespace

// The splash and the menu with a typed name, rendered offscreen as a player sees them. Set
// CHOMP_SHOTS=DIR to keep the pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/picture_io.hpp"
#include "store/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;

struct Rgb {
    int r, g, b;
};

// Share of the pixels in a box (y from the top) that pass a test.
template <class F>
double share(const chomp::Picture& p, int x0, int y0, int x1, int y1, F f) {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
            hits += f(Rgb{px[0], px[1], px[2]}) ? 1 : 0;
        }
    return double(hits) / all;
}

struct MenuScreens : ::testing::Test {
    TempDir temp{"chomp-menushot"};
    fs::path dir = temp.path, keep;
    MenuScreens() {
        const char* k = std::getenv("CHOMP_SHOTS");
        keep = k ? fs::path(k) : dir;
        fs::create_directories(keep);
    }

    std::shared_ptr<chomp::Picture> shot(const std::string& name, const std::string& args) {
        fs::path png = keep / (name + ".png");
        // No banner or interstitial in the picture: whether one has loaded would hang on
        // how fast the machine renders.
        std::string cmd = "CHOMP_ADS_FAIL=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          std::string(CHOMP_BINARY) + " " + args +
                          " --window 540x960 --screenshot " + png.string() + " --data-dir " +
                          (dir / name).string() + " > " + (dir / (name + ".txt")).string() +
                          " 2>&1";
        int st = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
        return chomp::decodePng(png.string());
    }
};

auto orange = [](Rgb c) { return c.r > 220 && c.g > 110 && c.g < 230 && c.b < 120; };
auto navy = [](Rgb c) { return c.r < 60 && c.g < 90 && c.b > 70 && c.b < 130; };

TEST_F(MenuScreens, TheSplashShowsTheTitleArtOnItsBackdrop) {
    auto pic = shot("splash", "--frames 30");
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->width, 540);
    // The title's warm letters in their navy outline, high up.
    EXPECT_GT(share(*pic, 20, 130, 520, 270, orange), 0.15);
    EXPECT_GT(share(*pic, 20, 130, 520, 270, navy), 0.1);
    // The shark across the middle, the street below.
    auto sharkBlue = [](Rgb c) { return c.b > 130 && c.b < 190 && c.r < 80 && c.g < 130; };
    EXPECT_GT(share(*pic, 100, 540, 400, 600, sharkBlue), 0.5);
    auto street = [](Rgb c) { return c.r < 90 && c.g < 100 && c.b < 110 && c.b > 40; };
    EXPECT_GT(share(*pic, 0, 900, 540, 960, street), 0.6);
}

TEST_F(MenuScreens, TheMenuShowsTheTypedNameTheCharacterAndItsButtons) {
    std::ofstream(dir / "type.json") << R"([{"at": 0.2, "tap": "Canvas/Menu/Name"},
                                            {"at": 0.3, "text": "Zoë"}])";
    auto pic = shot("menu", "--scene main --frames 40 --input " + (dir / "type.json").string());
    ASSERT_TRUE(pic);
    EXPECT_GT(share(*pic, 40, 60, 500, 180, orange), 0.12) << "the title";
    // The name: dark letters on the white field, where the placeholder is gone.
    auto ink = [](Rgb c) { return c.r < 80 && c.g < 80 && c.b < 100; };
    auto white = [](Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; };
    double letters = share(*pic, 140, 598, 260, 638, ink);
    EXPECT_GT(letters, 0.08);
    EXPECT_LT(letters, 0.6);
    EXPECT_GT(share(*pic, 300, 598, 440, 638, white), 0.9) << "nothing after the name";
    // The green Start, the purple Shop and the orange Daily beside it, closed up round the
    // middle (Race is hidden: there is nothing to race), the shark between title and field.
    auto green = [](Rgb c) { return c.g > 170 && c.r < 100 && c.b < 140; };
    auto purple = [](Rgb c) { return c.r > 120 && c.b > 150 && c.g < 110; };
    EXPECT_GT(share(*pic, 115, 690, 180, 735, green), 0.7);
    EXPECT_GT(share(*pic, 108, 795, 124, 822, purple), 0.7);
    auto amber = [](Rgb c) { return c.r > 180 && c.g > 90 && c.g < 150 && c.b < 80; };
    EXPECT_GT(share(*pic, 284, 795, 300, 822, amber), 0.7);
    auto teal = [](Rgb c) { return c.g > 120 && c.b > 110 && c.r < 60; };
    EXPECT_LT(share(*pic, 445, 795, 530, 822, teal), 0.05);
    auto grey = [](Rgb c) { return std::abs(c.r - c.b) < 40 && c.r > 90 && c.r < 220; };
    EXPECT_GT(share(*pic, 150, 360, 390, 440, grey), 0.3) << "the character";
}

}  // namespace

// The demo scene rendered offscreen, as a person would see it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/render/picture_io.hpp"
#include "store/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;

struct Rgb {
    int r, g, b;
};

Rgb at(const chomp::Picture& p, int x, int y) {  // y from the top
    const uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
    return {px[0], px[1], px[2]};
}

// Share of pixels in a box of the picture that pass a test.
template <class F>
double share(const chomp::Picture& p, int x0, int y0, int x1, int y1, F f) {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) hits += f(at(p, x, y)) ? 1 : 0;
    return double(hits) / all;
}

TEST(Screenshot, DemoSceneShowsSkyGroundWidgetsAndText) {
    TempDir temp("chomp-shot");
    const fs::path dir = temp.path;
    fs::path png = dir / "demo.png";
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                      std::string(CHOMP_BINARY) +
                      " --scene demo --frames 20 --window 540x960 --screenshot " + png.string() +
                      " --data-dir " + dir.string() + " > " + (dir / "out.txt").string() + " 2>&1";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    auto pic = chomp::decodePng(png.string());
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->width, 540);
    ASSERT_EQ(pic->height, 960);

    auto sky = [](Rgb c) { return c.b > 170 && c.b > c.r + 20; };
    auto grass = [](Rgb c) { return c.g > c.r + 20 && c.g > c.b + 20; };
    auto white = [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; };
    EXPECT_GT(share(*pic, 0, 160, 540, 250, sky), 0.6) << "sky above the horizon";
    EXPECT_GT(share(*pic, 0, 880, 40, 960, grass), 0.5) << "ground below";
    // The title bar: a dark panel with white letters on it.
    double letters = share(*pic, 120, 30, 420, 80, white);
    EXPECT_GT(letters, 0.05) << "title text drawn";
    EXPECT_LT(letters, 0.6) << "title text drawn as letters, not a white block";
    // Not blank anywhere: many distinct colours.
    std::set<int> colours;
    for (int y = 0; y < 960; y += 7)
        for (int x = 0; x < 540; x += 7) {
            Rgb c = at(*pic, x, y);
            colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        }
    EXPECT_GT(colours.size(), 200u);
}

// A window on a machine without a sound card (or with one): the program's own warning at
// most, never the sound library's search through its configuration.
TEST(Screenshot, AWindowWithoutSoundSaysSoInOneLineAtMost) {
    TempDir temp("chomp-sound");
    const fs::path out = temp.path / "out.txt";
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa " +
                      std::string(CHOMP_BINARY) + " --scene demo --frames 5 --data-dir " +
                      temp.path.string() + " > " + out.string() + " 2>&1";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    std::ifstream in(out);
    int soundLines = 0;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.find("ALSA lib"), std::string::npos) << line;
        soundLines += line.find("sound") != std::string::npos ? 1 : 0;
    }
    EXPECT_LE(soundLines, 1);
}

// A step of an --input script takes the picture mid-run; a headless run has no frame to take
// and refuses the script before it starts, naming the step.
TEST(Screenshot, AnInputStepTakesTheFrameAndHeadlessRefusesIt) {
    TempDir temp("chomp-shot-step");
    const fs::path dir = temp.path;
    const fs::path script = dir / "shots.json", png = dir / "step.png";
    std::ofstream(script) << R"([{"at": 0.1, "key": "Escape"}, {"at": 0.2, "screenshot": ")"
                          << png.string() << R"("}])";
    struct Outcome {
        int status;
        std::string out;
    };
    auto run = [&](const std::string& video, const std::string& flags) {
        std::string cmd = "SDL_VIDEODRIVER=" + video + " SDL_AUDIODRIVER=dummy " +
                          std::string(CHOMP_BINARY) + " --scene demo --frames 30 --input " +
                          script.string() + " --data-dir " + dir.string() + flags + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        Outcome o{-1, ""};
        std::array<char, 4096> buf;
        while (size_t n = fread(buf.data(), 1, buf.size(), p)) o.out.append(buf.data(), n);
        int st = pclose(p);
        if (WIFEXITED(st)) o.status = WEXITSTATUS(st);
        return o;
    };
    Outcome shot = run("offscreen", "");
    ASSERT_EQ(shot.status, 0) << shot.out;
    auto pic = chomp::decodePng(png.string());
    ASSERT_TRUE(pic) << shot.out;
    EXPECT_EQ(pic->width, 540);
    EXPECT_EQ(pic->height, 960);

    fs::remove(png);
    Outcome refused = run("dummy", " --headless");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("shots.json: step 2: a screenshot needs a window"),
              std::string::npos)
        << refused.out;
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace

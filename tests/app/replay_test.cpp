// Replays: the file format's round trip and refusals, and matches the program recorded
// playing back to the same end.
#include "app/replay.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "store/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace chomp;
using K = ReplayEvent::Kind;

Replay everyKind() {
    Replay r;
    r.build = replayBuildId();
    r.seed = 0xFEDCBA9876543210ull;
    r.stage = -3;
    r.store = {{"CoinGame", true, INT32_MAX, ""}, {"yourName", false, 0, "Zoë 鲨"}};
    r.flags = {"autopilot"};
    r.time = 12.345678901234;
    r.unscaledTime = 1e9 / 7;
    r.frameCount = 1ull << 40;
    r.timeScale = 0;
    r.wallClockNs = -5;  // before the epoch: a clock set wrong
    r.input = {true, 2, -7, 960, 3, -4, true, false, {1, 24}, -1000, 999, 1080, 1920};
    r.frames = 70000;
    r.frameMs = std::vector<uint16_t>(70000, 17);
    r.frameMs[3] = 0;
    r.frameMs[69999] = 65535;
    auto ev = [](uint32_t f, K k, int32_t x = 0, int32_t y = 0) {
        ReplayEvent e;
        e.frame = f;
        e.kind = k;
        e.x = x;
        e.y = y;
        return e;
    };
    r.events = {
        ev(1, K::Screen, 540, 960), ev(1, K::Down, 0, 0),          ev(2, K::Move, 5, -3),
        ev(3, K::Move, 10, -6),     ev(3, K::Background),          ev(9, K::Move, INT32_MIN, 7),
        ev(9, K::Up, INT32_MAX, 0), ev(300, K::Stick, -1000, 250), ev(70000, K::ClockStep, 123456)};
    ReplayEvent key = ev(4, K::KeyDown);
    key.key = 7;
    ReplayEvent text = ev(4, K::Text);
    text.text = std::string("a\0b\xff", 4);
    r.events.insert(r.events.begin() + 5, {key, text});
    r.result = {-1, 10, INT32_MIN, 69999};
    return r;
}

TEST(ReplayFormat, EveryFieldComesBackAsWritten) {
    for (const Replay& r : {Replay{}, everyKind()}) {
        Replay withBuild = r;
        withBuild.build = replayBuildId();
        auto back = decodeReplay(encodeReplay(withBuild));
        ASSERT_TRUE(std::holds_alternative<Replay>(back)) << std::get<std::string>(back);
        EXPECT_EQ(std::get<Replay>(back), withBuild);
    }
}

// What is refused, each with one line that says why.
TEST(ReplayFormat, AForeignDamagedOrTruncatedFileIsRefusedInOneLine) {
    const std::string good = encodeReplay(everyKind());
    auto refused = [](const std::string& bytes, const std::string& want, bool anyBuild = false) {
        auto r = decodeReplay(bytes, anyBuild);
        const std::string* why = std::get_if<std::string>(&r);
        if (!why) return ::testing::AssertionFailure() << "read, not refused";
        if (why->find(want) == std::string::npos || why->find('\n') != std::string::npos)
            return ::testing::AssertionFailure() << "\"" << *why << "\"";
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(refused("", "truncated"));
    EXPECT_TRUE(refused("{\"not\": \"a replay\"}", "not a replay"));
    std::string v2 = good;
    v2[4] = char(kReplayVersion + 1);
    EXPECT_TRUE(refused(v2, "format version"));
    // Cut anywhere, or one byte changed anywhere past the magic and version.
    for (size_t n = 0; n < good.size(); n += 1 + n / 64)
        EXPECT_TRUE(refused(good.substr(0, n), "truncated")) << "cut to " << n;
    EXPECT_TRUE(refused(good + "x", "damaged"));
    for (size_t i = 5; i < good.size(); i += 1 + i / 64) {
        std::string bad = good;
        bad[i] = char(bad[i] ^ 0x21);
        auto r = decodeReplay(bad);
        EXPECT_TRUE(std::holds_alternative<std::string>(r)) << "byte " << i << " changed";
    }
    // A made-up flood of events over a few frames (a crafted link) is refused before it is
    // held in memory.
    Replay flood;
    flood.build = replayBuildId();
    flood.frames = 2;
    flood.events.resize(3 * kMaxReplayEventsPerFrame + 1);
    EXPECT_TRUE(refused(encodeReplay(flood), "more input events than its frames"));
    flood.events.resize(3 * kMaxReplayEventsPerFrame);
    EXPECT_TRUE(std::holds_alternative<Replay>(decodeReplay(encodeReplay(flood))));
    Replay other = everyKind();
    other.build = "0123456789ab";
    EXPECT_TRUE(refused(encodeReplay(other), "another build (0123456789ab; this is "));
    EXPECT_TRUE(std::holds_alternative<Replay>(decodeReplay(encodeReplay(other), true)));
}

// A 90-second match played by touch in a window: a finger dragging on 94 % of the frames
// (a smooth path with a pixel of tremor, lifted now and then), frame times at a 60 Hz
// display's pace with a millisecond or so of jitter and now and then a long frame, and a
// store like a player's. It must come back whole in under 4 KB (headless, without the frame
// times, in less).
TEST(ReplayFormat, ANinetySecondMatchPlayedByTouchTakesUnder4KB) {
    std::mt19937 random(27);
    auto uniform = [&](double lo, double hi) {
        return lo +
               (hi - lo) * double(random() - random.min()) / double(random.max() - random.min());
    };
    Replay r;
    r.build = replayBuildId();
    r.seed = 0x9E3779B97F4A7C15ull;
    r.stage = 4;
    r.store = {
        {"CurrentLevel", true, 4, ""},
        {"CoinGame", true, 1250, ""},
        {"yourName", false, 0, "Player 42"},
        {"Notification.1", false, 0,
         R"({"channel":"channel_id","fireTimeMs":1798922362337,"largeIcon":"icon_large",)"
         R"("smallIcon":"icon_small","text":"Your shark is very hungry !!!","title":"Z!"})"}};
    r.wallClockNs = 1798922362337000000;
    r.frames = 90 * 60;
    for (uint32_t n = 1, last = 0; n <= r.frames; ++n) {
        uint32_t at = uint32_t(n * 1000.0 / 60 + uniform(0, 1.5) +
                               (uniform(0, 1) < 0.01 ? uniform(5, 30) : 0));
        r.frameMs.push_back(uint16_t(std::max(at, last) - last));
        last = std::max(at, last);
    }
    auto event = [&](uint32_t frame, K kind, double x, double y) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = kind;
        e.x = int32_t(std::lround(x));
        e.y = int32_t(std::lround(y));
        r.events.push_back(e);
    };
    event(1, K::Screen, 540, 960);
    for (uint32_t f = 20;;) {
        uint32_t held = std::min(uint32_t(uniform(4, 8) * 60), r.frames - f);
        double x0 = uniform(160, 380), y0 = uniform(200, 360), tx = 0, ty = 0;
        double fx = uniform(0.2, 0.9), fy = uniform(0.2, 0.9), ax = uniform(20, 70),
               ay = uniform(20, 60);
        event(f, K::Down, x0, y0);
        for (uint32_t i = 1; i < held; ++i) {
            tx = 0.8 * tx + uniform(-0.7, 0.7);
            ty = 0.8 * ty + uniform(-0.7, 0.7);
            double s = i / 60.0;
            event(f + i, K::Move, x0 + ax * std::sin(6.283 * fx * s) + tx,
                  y0 + ay * std::sin(6.283 * fy * s) + ty);
        }
        event(f + held, K::Up, r.events.back().x, r.events.back().y);
        f += held + uint32_t(uniform(12, 27));
        if (f + 60 > r.frames) break;
    }
    r.result = {140, 3, 14, 5402};
    size_t moves = size_t(std::count_if(r.events.begin(), r.events.end(),
                                        [](const ReplayEvent& e) { return e.kind == K::Move; }));
    ASSERT_GT(moves, r.frames * 93 / 100);

    std::string windowed = encodeReplay(r);
    auto back = decodeReplay(windowed);
    ASSERT_TRUE(std::holds_alternative<Replay>(back)) << std::get<std::string>(back);
    EXPECT_EQ(std::get<Replay>(back), r);
    EXPECT_LT(windowed.size(), 4096u);
    r.frameMs.clear();
    std::string headless = encodeReplay(r);
    EXPECT_LT(headless.size(), windowed.size());
    std::printf("90 s by touch: %zu bytes in a window, %zu headless\n", windowed.size(),
                headless.size());
}

// ---- The program ----------------------------------------------------------------------

struct Outcome {
    int status;
    std::string out;
};

Outcome shell(const std::string& line) {
    FILE* p = popen(("{ " + line + "; } 2>&1").c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A finger that circles round the bottom of the screen, moving every frame.
std::string circlingTouch(double from, double seconds) {
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"at", from}, {"touch", "begin"}, {"x", 540}, {"y", 1300}});
    int n = int(seconds * 60);
    for (int i = 1; i < n; ++i)
        steps.push_back({{"at", from + i / 60.0},
                         {"touch", "move"},
                         {"x", 540 + 300 * std::cos(i * 0.04)},
                         {"y", 1300 + 300 * std::sin(i * 0.04)}});
    steps.push_back({{"at", from + n / 60.0}, {"touch", "end"}, {"x", 540}, {"y", 1300}});
    return steps.dump();
}

struct Replays : ::testing::Test {
    test::TempDir temp{"chomp-replay"};
    fs::path dir = temp.path;
    std::string bin = CHOMP_BINARY;
};

// Recorded headless (autopilot, a touch script, a match left by Restart for the next) and in
// a window (its own frame times): the last plays back headless to the same dump, scene and
// store alike, and every match the data folder kept ends as recorded.
TEST_F(Replays, RecordedMatchesPlayBackToTheSameDump) {
    std::ofstream(dir / "touch.json") << circlingTouch(0.5, 12);
    std::ofstream(dir / "restart.json")
        << R"([{"at": 46, "tap": "Canvas/GameOverUI/Panel/Restart"}])";
    struct Case {
        const char* name;
        std::string run;
    } cases[] = {
        {"autopilot", "--headless --autopilot --seed 3 --seconds 50"},
        {"restart",
         "--headless --autopilot --seed 6 --seconds 55 --input " + (dir / "restart.json").string()},
        {"input", "--headless --seed 4 --input " + (dir / "touch.json").string()},
        {"window",
         "--seed 5 --seconds 3 --input " + (dir / "touch.json").string() + " --window 270x480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path rec = dir / c.name;
        fs::create_directories(rec);
        Outcome played =
            shell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + bin + " --scene game " +
                  c.run + " --data-dir " + (rec / "data").string() + " --record " +
                  (rec / "match.chrp").string() + " --dump " + (rec / "played.json").string());
        ASSERT_EQ(played.status, 0) << played.out;
        // The data folder keeps it too, and the log names it.
        std::string log = slurp(rec / "data" / "chomp.log");
        EXPECT_NE(log.find("Replay of this match"), std::string::npos) << log;
        EXPECT_TRUE(fs::exists(rec / "data" / "replays" / "best.chrp"));
        Outcome back =
            shell(bin + " --headless --replay " + (rec / "match.chrp").string() + " --data-dir " +
                  (rec / "back").string() + " --dump " + (rec / "replayed.json").string());
        ASSERT_EQ(back.status, 0) << back.out;
        std::string a = slurp(rec / "played.json"), b = slurp(rec / "replayed.json");
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << "the dumps differ: diff " << (rec / "played.json") << " "
                            << (rec / "replayed.json");
        int kept = 0;
        for (const auto& f : fs::directory_iterator(rec / "data" / "replays")) {
            if (f.path().filename() == "best.chrp") continue;  // a copy of one of them
            Outcome r = shell(bin + " --headless --replay " + f.path().string() + " --data-dir " +
                              (rec / "back").string());
            EXPECT_EQ(r.status, 0) << f.path() << "\n" << r.out;
            ++kept;
        }
        EXPECT_EQ(kept, std::string(c.name) == "restart" ? 2 : 1);
    }
}

// A replay plays on a store of its own: the player's store, best score and replays stay as
// they were; a file it cannot play is refused in one line, before anything runs.
TEST_F(Replays, APlaybackWritesNothingAndABadFileIsRefused) {
    std::string data = " --data-dir " + dir.string();
    Outcome played = shell(bin + " --headless --scene game --autopilot --seed 7 --seconds 50" +
                           data + " --record " + (dir / "m.chrp").string());
    ASSERT_EQ(played.status, 0) << played.out;
    auto snapshot = [&] {
        std::string s = slurp(dir / "prefs.db");
        for (const auto& f : fs::directory_iterator(dir / "replays"))
            s += f.path().filename().string() + slurp(f.path());
        return s;
    };
    const std::string before = snapshot();
    Outcome back = shell(bin + " --headless --replay " + (dir / "m.chrp").string() + data);
    ASSERT_EQ(back.status, 0) << back.out;
    EXPECT_EQ(snapshot(), before);

    std::string good = slurp(dir / "m.chrp");
    std::ofstream(dir / "cut.chrp", std::ios::binary) << good.substr(0, good.size() / 2);
    std::string bad = good;
    bad[bad.size() / 2] ^= 0x10;
    std::ofstream(dir / "bad.chrp", std::ios::binary) << bad;
    for (const char* f : {"cut.chrp", "bad.chrp", "none.chrp", "prefs.db"}) {
        Outcome r = shell(bin + " --headless --replay " + (dir / f).string() + data);
        EXPECT_EQ(r.status, 2) << f << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << f << "\n" << r.out;
    }
    EXPECT_EQ(snapshot(), before);
}

}  // namespace

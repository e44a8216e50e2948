// The program as a user runs it: flags, errors, headless runs, the dump and `chomp prefs`.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "store/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;

struct Outcome {
    int status;
    std::string out;  // standard output and error together
};

// A shell command line; its standard error is read too.
Outcome shell(const std::string& line) {
    std::string cmd = "{ " + line + "; } 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

Outcome chomp(const std::string& args) {
    return shell(std::string(CHOMP_BINARY) + " " + args);
}

struct Cli : ::testing::Test {
    TempDir temp{"chomp-cli"};
    fs::path dir = temp.path;
    std::string data() const { return " --data-dir " + dir.string(); }
};

TEST_F(Cli, BadFlagsAndValuesGetOneLineAndStatusTwo) {
    for (const char* args :
         {"--bogus", "--frames", "--frames -3", "--frames 12x", "--seconds nan", "--window 540",
          "--window 10x10", "--seed abc", "--scene ../etc", "--msaa 3x",
          "prefs set-int CoinGame lots", "prefs frobnicate",
          // Empty names would silently mean the defaults (the real store, the found assets).
          "--data-dir ''", "--assets ''", "--dump ''", "--screenshot ''",
          "prefs --data-dir '' list",
          // Every number is read alike: no hexadecimal, spaces or '+' in any of them.
          "--seconds 0x10", "--frames ' 5'", "--frames +5", "--seed 0x10", "--seconds ' 1'",
          "--frame-time 0x0.1p0", "--seconds inf", "--window ' 540x960'", "--frame-time '.01 '"}) {
        Outcome r = chomp(std::string(args) + data());
        EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << "\n" << r.out;
    }
    Outcome h = chomp("--help");
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("--headless"), std::string::npos);
}

TEST_F(Cli, StatsPrintFrameTimePercentilesAndTheEdgeSettingIsKept) {
    Outcome r = chomp("--headless --scene game --frames 30 --stats --msaa 2x" + data());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("frames 30: p50 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" ms, p99 "), std::string::npos) << r.out;
    {
        std::ifstream in(dir / "settings.json");
        EXPECT_EQ(nlohmann::json::parse(in).value("msaa", ""), "2x");
    }
    // A level that makes no sense: one warning, the file moved aside, and the run goes on.
    std::ofstream(dir / "settings.json") << R"({"sound": true, "msaa": 3})";
    fs::remove(dir / "chomp.log");
    Outcome again = chomp("--headless --scene game --frames 2" + data());
    EXPECT_EQ(again.status, 0) << again.out;
    std::ifstream log(dir / "chomp.log");
    std::string text{std::istreambuf_iterator<char>(log), {}};
    EXPECT_NE(text.find("\"msaa\" must be"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(dir / "settings.json.damaged"));
}

TEST_F(Cli, UnknownSceneIsRefused) {
    Outcome r = chomp("--headless --scene nowhere --frames 1" + data());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("nowhere"), std::string::npos);
}

TEST_F(Cli, PrefsEditTheStoreTheGameReads) {
    EXPECT_EQ(chomp("prefs set-int CurrentLevel 4" + data()).status, 0);
    EXPECT_EQ(chomp("prefs set-string yourName 'Μystery'" + data()).status, 0);
    Outcome g = chomp("prefs get CurrentLevel" + data());
    EXPECT_EQ(g.status, 0);
    EXPECT_NE(g.out.find("4"), std::string::npos);
    Outcome l = chomp("prefs list" + data());
    EXPECT_NE(l.out.find("Μystery"), std::string::npos);
    EXPECT_EQ(chomp("prefs delete CurrentLevel" + data()).status, 0);
    EXPECT_NE(chomp("prefs get CurrentLevel" + data()).status, 0);
}

// The data folder goes before or after the sub-command; other options do not go with it.
TEST_F(Cli, PrefsTakeTheDataFolderBeforeOrAfterTheCommand) {
    EXPECT_EQ(chomp(data() + " prefs set-int CoinGame 7").status, 0);
    Outcome after = chomp("prefs get CoinGame" + data());
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_NE(after.out.find("7"), std::string::npos);
    Outcome before = chomp(data() + " prefs list");
    EXPECT_EQ(before.status, 0) << before.out;
    EXPECT_NE(before.out.find("CoinGame"), std::string::npos);
    Outcome other = chomp("--headless prefs list" + data());
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.out.find("prefs takes no options but --data-dir"), std::string::npos)
        << other.out;
}

TEST_F(Cli, HeadlessRunDumpsSceneAndStore) {
    fs::path dump = dir / "state.json";
    Outcome r = chomp("--headless --frames 30 --seed 3 --dump " + dump.string() + data());
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    EXPECT_TRUE(j.contains("scene"));
    EXPECT_TRUE(j["objects"].is_array());
    EXPECT_TRUE(j["store"].is_object());
    EXPECT_EQ(j["frames"], 30);
}

// On a disk that fills up (a file size limit here) an output asked for fails with one line
// and status 1, and leaves no partial file: an older file of that name stays as it was.
// `prefs set-string` takes any bytes, and the game shows the stored name: the dump writes
// every entry and field, with bytes that are not UTF-8 as \xNN.
TEST_F(Cli, TheDumpWritesStoredBytesThatAreNotUtf8) {
    struct Case {
        const char* shellBytes;  // for the shell's printf
        const char* dumped;
    } cases[] = {
        {"\\377", "\\xff"},                      // never in UTF-8
        {"ok\\303(", "ok\\xc3("},                // a sequence cut short
        {"\\355\\240\\200", "\\xed\\xa0\\x80"},  // a surrogate
        {"\\300\\257", "\\xc0\\xaf"},            // a longer form of '/'
        {"Μ\\342\\202", "Μ\\xe2\\x82"},          // good text, then half a character
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.dumped);
        const std::string bytes = std::string("\"$(printf '") + c.shellBytes + "')\"";
        ASSERT_EQ(chomp("prefs set-string yourName " + bytes + data()).status, 0);
        ASSERT_EQ(chomp("prefs set-int " + bytes + " 5" + data()).status, 0);
        fs::path dump = dir / "state.json";
        Outcome r = chomp("--headless --frames 2 --scene game --dump " + dump.string() + data());
        ASSERT_EQ(r.status, 0) << r.out;
        std::ifstream in(dump);
        auto j = nlohmann::json::parse(in);
        EXPECT_EQ(j["store"]["yourName"]["string"], c.dumped);
        EXPECT_EQ(j["store"][c.dumped]["int"], 5);
        EXPECT_EQ(chomp("prefs delete " + bytes + data()).status, 0);
    }
}

TEST_F(Cli, OutputsThatCannotBeWrittenFailWithOneLineAndLeaveNoPartialFile) {
    ASSERT_EQ(chomp("prefs set-int CoinGame 1" + data()).status, 0);  // the store fits
    struct Case {
        const char* flag;
        const char* file;
        const char* run;
    } cases[] = {
        {"--dump", "state.json", "--headless --frames 3 --scene game"},  // some megabytes
        {"--screenshot", "shot.png", "--frames 3"},  // a window: SDL's offscreen driver
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.flag);
        const fs::path out = dir / c.file;
        std::ofstream(out) << "older";
        Outcome r = shell(
            "trap '' XFSZ; ulimit -f 128; SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy exec " +
            std::string(CHOMP_BINARY) + " " + c.run + " " + c.flag + " " + out.string() + data());
        EXPECT_EQ(r.status, 1) << r.out;
        const std::string line = "cannot write " + out.string();
        size_t at = r.out.find(line);
        EXPECT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(line, at + 1), std::string::npos) << r.out;
        std::ifstream in(out);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
        for (auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".partial"), std::string::npos);
    }
}

TEST_F(Cli, ABrokenSceneFileStopsTheProgramWithOneLineNamingTheFile) {
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 10000; ++i) deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 10000; ++i) deep += "]}";
    deep += "]}";
    struct Case {
        std::string scene, expect;
    } cases[] = {
        {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
         "scenes/main.json: object \"a\": unknown component \"Nope\""},
        {R"({"objects": [{"name": "a", "position": [1e309, 0, 0]}]})",
         "scenes/main.json: malformed JSON"},
        {deep, "scenes/main.json: object \"n/n/n/"},
    };
    fs::path assets = dir / "assets";
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "resources");
    for (auto& c : cases) {
        SCOPED_TRACE(c.expect);
        std::ofstream(assets / "scenes" / "main.json") << c.scene;
        Outcome r = chomp("--headless --frames 1 --assets " + assets.string() + data());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out.substr(0, 300);
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out.substr(0, 300);
    }
}

// One game per data folder: a second says so in one line and stops at once, while the
// command line's prefs go on working beside the first.
TEST_F(Cli, ASecondGameOnOneDataFolderIsRefusedAndPrefsStillWork) {
    // A match, so that it is still playing when the second comes (a menu of 600 s runs out
    // in a fraction of a second).
    const std::string first =
        std::string(CHOMP_BINARY) + " --headless --scene game --seconds 600" + data();
    FILE* running = popen(("exec " + first + " >/dev/null 2>&1 & echo $!").c_str(), "r");
    int pid = 0;
    ASSERT_EQ(fscanf(running, "%d", &pid), 1);
    pclose(running);
    // The first holds the folder once its log is open.
    for (int i = 0; i < 500 && !fs::exists(dir / "chomp.log"); ++i) usleep(10000);
    usleep(200000);
    Outcome second = chomp("--headless --frames 1" + data());
    EXPECT_EQ(second.status, 2) << second.out;
    EXPECT_NE(second.out.find("another game is running on the data folder"), std::string::npos)
        << second.out;
    EXPECT_EQ(std::count(second.out.begin(), second.out.end(), '\n'), 1) << second.out;
    Outcome set = chomp("prefs set-int CoinGame 5" + data());
    EXPECT_EQ(set.status, 0) << set.out;
    Outcome got = chomp("prefs get CoinGame" + data());
    EXPECT_NE(got.out.find("CoinGame int 5"), std::string::npos) << got.out;
    // Still playing all along: the refusal above was of the second, not a first that ended.
    EXPECT_EQ(kill(pid, 0), 0);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The kernel let go of the folder with the process.
    Outcome after = chomp("--headless --frames 1" + data());
    EXPECT_EQ(after.status, 0) << after.out;
}

TEST_F(Cli, RefusedAtTheCommandLine) {
    std::ofstream(dir / "x");
    for (std::string args :
         {"--headless --screenshot " + (dir / "shot.png").string(),
          "--headless --dump " + dir.string(),
          "--headless --dump " + (dir / "none" / "d.json").string(),
          std::string("prefs set-int '' 5"), std::string("prefs set-string '' a")}) {
        Outcome r = chomp(args + data());
        EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << "\n" << r.out;
    }
}

// The messaging token is a credential: never printed.
TEST_F(Cli, TheMessagingTokenIsMaskedWhereStoredValuesArePrinted) {
    ASSERT_EQ(chomp("prefs set-string MessagingToken s3cr3t" + data()).status, 0);
    for (std::string args : {std::string("prefs list"), std::string("prefs get MessagingToken")}) {
        Outcome r = chomp(args + data());
        EXPECT_EQ(r.out.find("s3cr3t"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("MessagingToken string <hidden>"), std::string::npos) << r.out;
    }
    const fs::path dump = dir / "d.json";
    ASSERT_EQ(chomp("--headless --frames 1 --dump " + dump.string() + data()).status, 0);
    std::ifstream in(dump);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
}

// What the game reads from its folder at start or from a worker never holds it: the run ends
// on time, with one line for each file it would not read.
TEST_F(Cli, OddFilesInTheDataFolderNeitherHangNorStopTheGame) {
    for (const char* name :
         {"settings.json", "services.json", "remote_config.json", "analytics.jsonl"}) {
        SCOPED_TRACE(name);
        TempDir t{"chomp-cli"};
        ASSERT_EQ(mkfifo((t.path / name).c_str(), 0600), 0);
        Outcome r = shell("timeout 60 " + std::string(CHOMP_BINARY) +
                          " --headless --seconds 2 --scene main --data-dir " + t.path.string());
        EXPECT_EQ(r.status, 0) << r.out;
    }
    TempDir t{"chomp-cli"};
    fs::create_directory(t.path / "settings.json");
    Outcome r = chomp("--headless --frames 2 --data-dir " + t.path.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("settings.json: a folder"), std::string::npos) << r.out;
}

// Outputs onto something that is not a regular file: written as it stands or refused, never
// replaced, and a failure is the exit status.
TEST_F(Cli, OutputsOntoDevicesAndLinksAreWrittenWhereTheyPoint) {
    fs::create_symlink(dir / "real.json", dir / "link.json");
    Outcome r = chomp("--headless --frames 1 --dump " + (dir / "link.json").string() + data());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_GT(fs::file_size(dir / "real.json"), 100u);
    r = chomp("--headless --frames 1 --dump /dev/full" + data());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("cannot write /dev/full"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    r = chomp("--headless --matches 1 --frame-time 0.1 --report /dev/full" + data());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Time spent paused counts toward --seconds: a run paused at 1 s with --seconds 3 ends after
// about three seconds of frames, not when game time (standing still) would reach 3.
TEST_F(Cli, APausedRunEndsAfterItsSeconds) {
    const fs::path script = dir / "pause.json", dump = dir / "d.json";
    std::ofstream(script) << R"([{"at": 1, "tap": "Canvas/HUD/PauseButton"}])";
    Outcome r = chomp("--headless --scene game --seconds 3 --input " + script.string() +
                      " --dump " + dump.string() + data());
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    EXPECT_LT(double(j["time"]), 1.5) << "paused after a second";
    EXPECT_LE(int(j["frames"]), 3 * 60 + 2);
}

}  // namespace

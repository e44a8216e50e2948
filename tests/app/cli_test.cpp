// The program as a user runs it: flags, errors, headless runs, the dump and `chomp prefs`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out;  // standard output and error together
};

Outcome chomp(const std::string& args) {
    std::string cmd = std::string(CHOMP_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

struct Cli : ::testing::Test {
    fs::path dir;
    Cli() {
        char tmpl[] = "/tmp/chomp-cli-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~Cli() override { fs::remove_all(dir); }
    std::string data() const { return " --data-dir " + dir.string(); }
};

TEST_F(Cli, BadFlagsAndValuesGetOneLineAndStatusTwo) {
    for (const char* args : {"--bogus", "--frames", "--frames -3", "--frames 12x", "--seconds nan",
                             "--window 540", "--window 10x10", "--seed abc", "--scene ../etc",
                             "prefs set-int CoinGame lots", "prefs frobnicate"}) {
        Outcome r = chomp(std::string(args) + data());
        EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << "\n" << r.out;
    }
    Outcome h = chomp("--help");
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("--headless"), std::string::npos);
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

TEST_F(Cli, ABrokenSceneFileStopsTheProgramWithTheFileNamed) {
    fs::path assets = dir / "assets";
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "resources");
    std::ofstream(assets / "scenes" / "main.json")
        << R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})";
    Outcome r = chomp("--headless --frames 1 --assets " + assets.string() + data());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("scenes/main.json: object \"a\": unknown component \"Nope\""),
              std::string::npos)
        << r.out;
}

}  // namespace

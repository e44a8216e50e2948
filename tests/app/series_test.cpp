// Matches in series through the program: the menu's Start, the results screen's Next and
// Restart, the shop for a shopper, one report line per match, and a flow that goes nowhere.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;
using nlohmann::json;

struct Series : ::testing::Test {
    TempDir temp{"chomp-series"};
    fs::path dir = temp.path;

    int run(const std::string& args, std::string& out) {
        std::string cmd = std::string(CHOMP_BINARY) + " --headless --data-dir " +
                          (dir / "data").string() + " " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        out.clear();
        while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        int st = pclose(p);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::vector<json> report() {
        std::vector<json> lines;
        std::ifstream in(dir / "report.jsonl");
        for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
        return lines;
    }
    json store() {
        std::string out;
        run("--frames 1 --scene splash --dump " + (dir / "dump.json").string(), out);
        std::ifstream in(dir / "dump.json");
        return json::parse(in)["store"];
    }
    void prefs(const std::string& args) {
        std::string cmd = std::string(CHOMP_BINARY) + " prefs " + args + " --data-dir " +
                          (dir / "data").string() + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
};

TEST_F(Series, MatchesFollowEachOtherThroughTheButtonsAndClimbTheStages) {
    std::string out;
    ASSERT_EQ(
        run("--autopilot --seed 3 --matches 4 --report " + (dir / "report.jsonl").string(), out), 0)
        << out;
    std::vector<json> lines = report();
    ASSERT_EQ(lines.size(), 4u);
    int stage = 0, coins = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const json& m = lines[i];
        EXPECT_EQ(m["match"], i + 1);
        EXPECT_EQ(m["seed"], 3);
        // Next after a completed stage, Restart after a failed one.
        EXPECT_EQ(m["stage"], stage) << m.dump();
        EXPECT_EQ(m["complete"], m["reason"] == "ENDTIME" && m["rank"] == 1);
        if (m["complete"]) ++stage;
        coins += int(m["coins"]);
        EXPECT_GT(m["score"], 0);
        EXPECT_GT(m["length"], 1.0);
        EXPECT_EQ(m["leaderboard"][int(m["rank"]) - 1]["name"], "You");
        int eaten = 0;
        for (auto& [kind, n] : m["ate"].items()) eaten += int(n);
        EXPECT_GT(eaten, 0);
        EXPECT_GE(m["scoreOverTime"].size(), 10u);
        EXPECT_EQ(m["scoreOverTime"].back()[1], m["score"]);
        // What the balance report reads: who steered, the rank each second, the lead, the
        // characters owned and the next price, the rivals' speeds and eats.
        EXPECT_EQ(m["pilot"], "autopilot");
        ASSERT_EQ(m["rankOverTime"].size(), m["scoreOverTime"].size() - 1);
        for (auto& sample : m["rankOverTime"]) EXPECT_GE(int(sample[1]), 1);
        EXPECT_GE(int(m["leadChanges"]), 0);
        EXPECT_EQ(m["unlocked"], json::array({0, 1}));
        EXPECT_EQ(m["price"], 299);
        EXPECT_GE(double(m["rivalSpeed"]), 2.5);  // the run adds 2.5 to the speed of the moment
        EXPECT_GT(double(m["rivalBaseSpeed"]), 0.0);
        EXPECT_GE(int(m["rivalAteRival"]), 0);
    }
    json s = store();
    // The series ends on the last results screen: its Next is not pressed.
    EXPECT_EQ(s.contains("CurrentLevel") ? int(s["CurrentLevel"]["int"]) : 0,
              int(lines.back()["stage"]));
    // A coin the last bite drops may land once the match is over: no match counts it.
    int saved = s.contains("CoinGame") ? int(s["CoinGame"]["int"]) : 0;
    EXPECT_GE(saved, coins);
    EXPECT_LE(saved, coins + 4 * 3);
}

TEST_F(Series, AShopperBuysWhatItsCoinsPayForAndPlaysWithIt) {
    prefs("set-int CoinGame 700");
    std::string out;
    ASSERT_EQ(run("--autopilot --seed 3 --matches 1 --shopper", out), 0) << out;
    json s = store();
    // Two characters at 299 each, the second one on the carousel's next page.
    EXPECT_EQ(s["UnlockedPlayer2"]["int"], 1);
    EXPECT_EQ(s["UnlockedPlayer3"]["int"], 1);
    EXPECT_EQ(s["IndexPlayerGame"]["int"], 3);
    EXPECT_GE(int(s["CoinGame"]["int"]), 700 - 2 * 299);
}

TEST_F(Series, AFlowThatGoesNowhereStopsWithOneLineAndOptionsNeedMatches) {
    std::string out;
    EXPECT_EQ(run("--scene demo --matches 2", out), 1);
    EXPECT_NE(out.find("the series is stuck on a screen it cannot leave (match 1, scene \"demo\")"),
              std::string::npos)
        << out;
    EXPECT_EQ(run("--report x.jsonl", out), 2);
    EXPECT_NE(out.find("--report needs --matches"), std::string::npos) << out;
    EXPECT_EQ(run("--matches 0", out), 2);
}

}  // namespace

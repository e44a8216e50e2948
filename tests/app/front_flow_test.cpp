// The whole way round, driven from outside with --input as a player's finger would: splash,
// menu, a typed name, Start, a match, its results, the menu, the shop (a purchase with coins
// given by `chomp prefs`), Back, Start again. The dump and the store show each step.
#include <gtest/gtest.h>
#include <sys/wait.h>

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
using nlohmann::json;

struct Flow : ::testing::Test {
    TempDir temp{"chomp-flow"};
    fs::path dir = temp.path;
    int runs = 0;
    void prefs(const std::string& args, const std::string& data) {
        std::string cmd = std::string(CHOMP_BINARY) + " prefs " + args + " --data-dir " +
                          (dir / data).string() + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    // Runs the program headless on the script and returns its dump; `status` gets the exit
    // status and `out` what it printed.
    // Each run starts from a fresh install unless it names the data folder of an earlier one.
    json run(const std::string& script, const std::string& extra, int& status, std::string& out,
             const std::string& data = "") {
        fs::path file = dir / "script.json", dump = dir / "dump.json";
        std::ofstream(file) << script;
        fs::remove(dump);
        // No ad loads: whether one has loaded by the end of a match would hang on how fast
        // the machine runs the match, and a shown interstitial takes the next taps.
        std::string cmd =
            "CHOMP_ADS_FAIL=1 " + std::string(CHOMP_BINARY) + " --headless --seed 5 --data-dir " +
            (dir / (data.empty() ? "data" + std::to_string(++runs) : data)).string() + " --input " +
            file.string() + " --dump " + dump.string() + " " + extra + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        out.clear();
        while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        int st = pclose(p);
        status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::ifstream in(dump);
        return in ? json::parse(in) : json();
    }
    json run(const std::string& script, const std::string& extra = "",
             const std::string& data = "") {
        int status = 0;
        std::string out;
        json j = run(script, extra, status, out, data);
        EXPECT_EQ(status, 0) << out;
        return j;
    }
};

const json* object(const json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}
// An object's own active flag, or its hierarchy's; null when there is no such object.
json active(const json& dump, const std::string& path, const char* which = "activeSelf") {
    const json* o = object(dump, path);
    return o ? (*o)[which] : json();
}
const json* component(const json& dump, const std::string& path, const std::string& type) {
    const json* o = object(dump, path);
    if (!o) return nullptr;
    for (auto& c : (*o)["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}
// The text of the label floating over the player's creature.
std::string playerLabel(const json& dump) {
    const auto& objects = dump["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
        for (auto& c : objects[i]["components"])
            if (c["type"] == "name" && c["parentObj"] == "Player")
                for (size_t k = i + 1; k < objects.size(); ++k)
                    if (objects[k]["path"] == std::string(objects[i]["path"]) + "/nameText")
                        for (auto& t : objects[k]["components"])
                            if (t["type"] == "Text3D") return t["text"];
    return "(no label)";
}

const char* kScript = R"([
    {"at": 2.4, "tap": "Canvas/Menu/Name"},
    {"at": 2.6, "text": "Zoë"},
    {"at": 2.7, "key": "Backspace"},
    {"at": 2.8, "text": "ë🦈"},
    {"at": 3.0, "tap": "Canvas/Menu/Start"},
    {"at": 52, "tap": "Canvas/GameOverUI/Panel/MainMenu"},
    {"at": 53, "tap": "Canvas/Menu/Shop"},
    {"at": 54.5, "tap": "Canvas/ScrollRectPet/Content/ScrollRectFull/Pages/Page0/Card2/Buy"},
    {"at": 55.5, "key": "Escape"},
    {"at": 57, "tap": "Canvas/Menu/Start"}
])";

TEST_F(Flow, SplashMenuNameStartMatchResultsAndBackToTheMenu) {
    // At the splash.
    json d = run(kScript, "--seconds 1.5");
    EXPECT_EQ(d["scene"], "splash");
    for (const char* key : {"yourName", "IndexPlayerGame", "bestScore", "CoinGame"})
        EXPECT_FALSE(d["store"].contains(key)) << key;
    EXPECT_TRUE(d["store"].contains("Notification.1"));  // the reminder, set by the splash

    // In the match: the typed name is stored and floats over the player's shark.
    d = run(kScript, "--seconds 5");
    EXPECT_EQ(d["scene"], "game");
    EXPECT_EQ(d["store"]["yourName"]["string"], "Zoë🦈");
    EXPECT_EQ(playerLabel(d), "Zoë🦈");
    EXPECT_EQ(active(d, "Player/Characters/character0", "activeInHierarchy"), true);

    // The results, then the Main menu button: the menu reads the name and best afresh.
    d = run(kScript, "--seconds 52.8");
    EXPECT_EQ(d["scene"], "main");
    const json* field = component(d, "Canvas/Menu/Name", "InputField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ((*field)["text"], "Zoë🦈");
    int best = d["store"].contains("bestScore") ? int(d["store"]["bestScore"]["int"]) : 0;
    const json* label = component(d, "Canvas/Menu/Best/Value", "Text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["text"], std::to_string(best));

    // The shop, with coins given from a shell: character 2 bought, and chosen at once.
    // The same seed plays the same match, so both runs reach the shop with the same coins.
    prefs("set-int CoinGame 1000", "rich");
    d = run(kScript, "--seconds 54", "rich");
    EXPECT_EQ(d["scene"], "Shop");
    int coins = int(d["store"]["CoinGame"]["int"]);
    EXPECT_GE(coins, 1000);  // and whatever the match picked up
    EXPECT_FALSE(d["store"].contains("UnlockedPlayer2"));
    prefs("set-int CoinGame 1000", "rich1");
    d = run(kScript, "--seconds 55", "rich1");
    EXPECT_EQ(d["store"]["CoinGame"]["int"], coins - 299);
    EXPECT_EQ(d["store"]["UnlockedPlayer2"]["int"], 1);
    EXPECT_EQ(d["store"]["IndexPlayerGame"]["int"], 2);

    // Back to the menu with the phone's Back, which shows the new character; then Start.
    prefs("set-int CoinGame 1000", "rich2");
    d = run(kScript, "--seconds 56.5", "rich2");
    EXPECT_EQ(d["scene"], "main");
    EXPECT_EQ(active(d, "Characters/character2"), true);
    EXPECT_EQ(active(d, "Characters/character0"), false);
    prefs("set-int CoinGame 1000", "rich3");
    d = run(kScript, "", "rich3");
    EXPECT_EQ(d["scene"], "game");
    EXPECT_EQ(active(d, "Player/Characters/character2", "activeInHierarchy"), true);
    EXPECT_EQ(active(d, "Player/Characters/character0", "activeInHierarchy"), false);
    EXPECT_EQ(playerLabel(d), "Zoë🦈");
}

TEST_F(Flow, BackOnTheMenuQuitsTheGame) {
    json d = run(R"([{"at": 2.5, "key": "Escape"}, {"at": 20, "text": "never"}])");
    EXPECT_EQ(d["scene"], "main");
    EXPECT_LT(double(d["time"]), 3.0);
}

TEST_F(Flow, ABadScriptIsRefusedBeforeTheGameStartsAndAMissedTapFailsTheRun) {
    int status = 0;
    std::string out;
    run(R"([{"at": 1, "tap": "A"}, {"at": 2, "key": "Esc"}])", "", status, out);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("step 2: unknown key \"Esc\""), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

    json d = run(R"([{"at": 0.5, "tap": "Canvas/Nowhere"}])", "", status, out);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("input step 1: no object \"Canvas/Nowhere\" on screen to tap"),
              std::string::npos)
        << out;
    EXPECT_EQ(d["scene"], "splash");  // the run went on to its end
}

}  // namespace

// Whole matches played by the autopilot, headless, judged from the state dump as a developer
// would read it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "store/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;
using nlohmann::json;

// One parsed state dump with lookups over it. The lookups return pointers into doc, so the Dump
// must outlive them and doc must not be changed meanwhile. They expect a loaded document with an
// "objects" array.
struct Dump {
    json doc;
    // Paths are not unique: copies of one template share theirs, and the first in dump order wins.
    const json* object(const std::string& path) const {
        for (auto& o : doc["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    const json* component(const json& obj, const std::string& type) const {
        for (auto& c : obj["components"])
            if (c["type"] == type) return &c;
        return nullptr;
    }
    // The first component of that type anywhere, with its object.
    std::pair<const json*, const json*> first(const std::string& type) const {
        for (auto& o : doc["objects"])
            if (auto* c = component(o, type)) return {&o, c};
        return {nullptr, nullptr};
    }
    // Takes at most one component per object, since component() stops at its first match; the size
    // therefore counts objects.
    std::vector<const json*> all(const std::string& type) const {
        std::vector<const json*> out;
        for (auto& o : doc["objects"])
            if (auto* c = component(o, type)) out.push_back(c);
        return out;
    }
    // Follows a component's reference field, stored as an object path, to the Text on that object.
    // A field that is not a string, an unknown path and an object without Text all give an empty
    // string.
    std::string text(const json& pathField) const {
        if (!pathField.is_string()) return "";
        auto* o = object(pathField.get<std::string>());
        auto* t = o ? component(*o, "Text") : nullptr;
        return t ? (*t)["text"].get<std::string>() : "";
    }
    // Rows (LeaderboardRow) below a container, with their name texts. Rows are copies of one
    // template, so every row's label has the same path: each row's own label is the first
    // object of that path after the row (the dump lists children right after their parent).
    std::vector<std::string> rowNames(const std::string& container) const {
        std::vector<std::string> out;
        const json& objs = doc["objects"];
        for (size_t i = 0; i < objs.size(); ++i) {
            const json& o = objs[i];
            std::string p = o["path"];
            // rfind at position 0 is a prefix test. The added slash keeps out the container itself
            // and siblings: for "A/List", "A/List/Row" passes but "A/List2/Row" does not. Rows
            // hidden by themselves or a parent are skipped.
            if (p.rfind(container + "/", 0) != 0 || !o["activeInHierarchy"].get<bool>()) continue;
            auto* row = component(o, "ItemScorePanel");
            if (!row || !(*row)["Name_Txt"].is_string()) continue;
            std::string label = (*row)["Name_Txt"], name;
            for (size_t j = i + 1; j < objs.size() && name.empty(); ++j)
                if (objs[j]["path"] == label)
                    if (auto* t = component(objs[j], "Text")) name = (*t)["text"];
            // Pushed even when no label text was found, so the size of the result is the number of
            // rows.
            out.push_back(name);
        }
        return out;
    }
};

// A match at the saved stage `stage` (none saved when negative).
Dump play(const std::string& args, int stage = -1, int seed = 7) {
    TempDir temp("chomp-run");
    const fs::path dir = temp.path;
    fs::path file = dir / "state.json";
    // The stage has to be in the store before the game starts, so it is written by a separate run
    // of the program on the same data folder.
    if (stage >= 0) {
        std::string set = std::string(CHOMP_BINARY) + " prefs set-int CurrentLevel " +
                          std::to_string(stage) + " --data-dir " + dir.string() + " > /dev/null";
        EXPECT_EQ(std::system(set.c_str()), 0) << set;
    }
    std::string cmd = std::string(CHOMP_BINARY) + " --headless --autopilot --seed " +
                      std::to_string(seed) + " --scene game " + args + " --data-dir " +
                      dir.string() + " --dump " + file.string() + " > " +
                      (dir / "out.txt").string() + " 2>&1";
    int st = std::system(cmd.c_str());
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    Dump d;
    std::ifstream in(file);
    // Without a dump file doc stays null, which callers can test before any lookup.
    if (in) d.doc = json::parse(in);
    return d;
}

TEST(AutopilotRun, ThirtySecondsInEveryoneHasScoredAndGrown) {
    Dump d = play("--seconds 30");
    ASSERT_FALSE(d.doc.is_null());
    auto [playerObj, player] = d.first("playerControl");
    ASSERT_TRUE(player);
    EXPECT_GT((*player)["score"].get<int>(), 0);
    EXPECT_GT((*player)["scoreLevel"].get<int>(), 0);
    EXPECT_GT((*playerObj)["scale"][0].get<double>(), 1.0);
    int rivalsScored = 0;
    // Each comparison adds 0 or 1, so this counts the rivals with a score above zero.
    for (auto* r : d.all("enemy")) rivalsScored += (*r)["score"].get<int>() > 0;
    EXPECT_GE(rivalsScored, 1);
    // Eaten objects: stickmen switched off, props gone.
    size_t edible = d.all("objScore").size();
    // The baseline uses the same seed and no saved stage, so both counts start from the same setup
    // and differ only by play time.
    Dump start = play("--frames 1");
    EXPECT_LT(edible, start.all("objScore").size());
    auto [gmObj, gm] = d.first("gameManage");
    ASSERT_TRUE(gm);
    EXPECT_FALSE((*gm)["isEndGame"].get<bool>());
    auto names = d.rowNames((*gm)["parentRank"]);
    EXPECT_EQ(names.size(), 4u) << "the player and three rivals at stage 0";
    EXPECT_NE(std::find(names.begin(), names.end(), "You"), names.end());
}

TEST(AutopilotRun, SixtySecondsEndTheMatchWithResultsAndABestScore) {
    // With the 30 second test, which expects the match still running, this places its end between
    // 30 and 60 seconds.
    Dump d = play("--seconds 60");
    ASSERT_FALSE(d.doc.is_null());
    auto [gmObj, gm] = d.first("gameManage");
    ASSERT_TRUE(gm);
    EXPECT_TRUE((*gm)["isEndGame"].get<bool>());
    auto* ui = d.object((*gm)["gameOverUI"]);
    ASSERT_TRUE(ui);
    EXPECT_TRUE((*ui)["activeInHierarchy"].get<bool>());
    auto [rankObj, rank] = d.first("RankGameOver");
    ASSERT_TRUE(rank);
    std::string title = d.text((*rank)["LevelComplete_Txt"]);
    // Winning or losing is left open; the check is that one of the two titles was set.
    EXPECT_TRUE(title == "Level Complete" || title == "Level Failed") << title;
    EXPECT_FALSE(d.rowNames((*rankObj)["path"]).empty());
    auto [playerObj, player] = d.first("playerControl");
    int score = (*player)["score"];
    // Fatal, so that the best score below is never compared with a zero score.
    ASSERT_GT(score, 0);
    EXPECT_EQ(d.doc["store"]["bestScore"]["int"].get<int>(), score);
}

// Objects whose name holds `word`, below the object at `under`.
int countNamed(const Dump& d, const std::string& word, const std::string& under) {
    int n = 0;
    for (auto& o : d.doc["objects"]) {
        std::string path = o["path"], name = o["name"];
        // Adds 1 when both tests hold. Descendants at any depth count, and the name may have more
        // text around the word.
        n += path.rfind(under + "/", 0) == 0 && name.find(word) != std::string::npos;
    }
    return n;
}

TEST(AutopilotRun, AtStageSevenGunmenShootTheSharkAndCoinsFillThePurse) {
    // Two frames are enough to count what was placed, before play changes it. The second argument
    // is the stage; the seed stays 7.
    Dump start = play("--frames 2", 7);
    ASSERT_FALSE(start.doc.is_null());
    EXPECT_EQ(countNamed(start, "stickmanGunEnemy", "Arena/GunPoints"), 30);
    // "stickmanEnemy" is not contained in "stickmanGunEnemy", so gunmen cannot enter this count.
    EXPECT_GE(countNamed(start, "stickmanEnemy", "Arena/CrowdPoints"), 90);
    EXPECT_EQ(countNamed(start, "ObjectLoCot", "Arena/BunkerPoints"), 10);

    // Stage 7 again but with seed 1; nothing here is compared with the counts from the first run.
    Dump d = play("--seconds 60", 7, 1);
    ASSERT_FALSE(d.doc.is_null());
    auto [playerObj, cues] = d.first("PlayerCues");
    ASSERT_TRUE(cues);
    EXPECT_GT((*cues)["hitsTaken"].get<int>(), 0) << "bullets reached the shark";
    auto [p, player] = d.first("playerControl");
    EXPECT_LT((*player)["currentHP"].get<double>(), (*player)["MaxHP"].get<double>());
    // The test saved only the stage beforehand, so these coins come from the match itself.
    EXPECT_GT(d.doc["store"]["CoinGame"]["int"].get<int>(), 0);
    auto [gm0, gm] = d.first("gameManage");
    EXPECT_EQ(d.text((*gm)["Coin_Txt"]),
              std::to_string(d.doc["store"]["CoinGame"]["int"].get<int>()))
        << "the HUD shows the saved total";
}

}  // namespace

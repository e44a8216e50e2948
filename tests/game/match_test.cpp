// The match manager: set-up, clock, respawns, end of match, leaderboard, results screen and
// the best score, on a small game scene (tests/data/game/match_assets).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/harness.hpp"
#include "frontend/best_score_label.hpp"
#include "match/leaderboard_row.hpp"
#include "match/match_manager.hpp"
#include "match/results_board.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/data/dump.hpp"
#include "platform/services/services.hpp"
#include "player/player.hpp"
#include "rivals/rival.hpp"
#include "services/ad_controller.hpp"

namespace chomp {
namespace {

// CHOMP_TEST_DATA is a string supplied by the build. The directory under it serves as the
// harness's assets directory, and one test also reads and edits the scene file in it directly.
const std::string kAssets = std::string(CHOMP_TEST_DATA) + "/game/match_assets";
constexpr float kDt = 0.5f;  // exact in binary, so game time lands on whole checks
constexpr int kPoints = 12;  // spawn points in the fixture scene

// A wall clock that moves on by a microsecond at every reading, as a real one does between
// the set-up and the first frame step.
class TickingClock : public WallClock {
public:
    // Only a reference is kept, so the driven clock must outlive this one.
    explicit TickingClock(const DrivenClock& base) : base_(base) {}
    // The counter is raised before it is added, so even the first reading lies one microsecond
    // past the base. The base itself is never moved, and the counter is mutable because reading a
    // clock is a const call.
    DateTime now() const override { return base_.now() + std::chrono::microseconds(++reads_); }

private:
    const DrivenClock& base_;
    mutable int64_t reads_ = 0;
};

// The draws the set-up makes, in its order: t, then for each rival its point, template,
// flag and name.
struct Draws {
    // Index of the rival that gets marker 1; the one after it gets marker 2.
    int t = 0;
    std::vector<int> point, kind, flag, name;
};

// Replays the set-up's use of the generator on a private one with the same seed. Each draw moves
// the generator on, so a draw added, dropped or moved in the set-up must be mirrored here or every
// later value is wrong.
Draws predict(uint64_t seed, int rivals) {
    Random r;
    r.seed(seed);
    Draws d;
    d.t = r.rangeInt(0, 3);
    // Each rival draws its name from its own slice of the 33 names. Three rivals give slices of
    // 11: 0-10, 11-21 and 22-32. Ten rivals give slices of 3, which end at 29, so the last three
    // names are not drawn at set-up.
    int v = 33 / rivals;
    for (int i = 0; i < rivals; ++i) {
        d.point.push_back(r.rangeInt(0, kPoints));
        d.kind.push_back(r.rangeInt(0, 5));
        d.flag.push_back(r.rangeInt(0, 10));
        d.name.push_back(r.rangeInt(i * v, i * v + v));
    }
    return d;
}

// Finds the smallest seed whose predicted draws satisfy the predicate, so a test can ask for a
// particular layout instead of hard-coding a seed that would break when the draws change.
template <class Pred>
uint64_t seedWhere(int rivals, Pred pred) {
    for (uint64_t s = 1; s < 200000; ++s)
        if (pred(predict(s, rivals))) return s;
    // The failure is recorded without stopping the test, so a usable seed must still be returned.
    ADD_FAILURE() << "no seed found";
    return 1;
}

// One harness serves the whole test: a test that calls start() several times reloads the scene but
// keeps the same store, clock and log. Cases that depend on a stored key therefore have to set or
// delete it themselves.
struct Match : ::testing::Test {
    static HarnessOptions options() {
        HarnessOptions o;
        o.assetsDir = kAssets;
        return o;
    }
    Harness h{options()};

    // Loads the scene at that saved stage; `before` runs between loading and the first
    // frame (the set-up).
    template <class F>
    void start(int stage, uint64_t seed, F before) {
        // The stage must be stored before the first frame, because the set-up reads it there.
        // Seeding comes after the load, so anything drawn while loading cannot shift the sequence
        // that predict() expects; for the same reason `before` must not draw from the engine's
        // generator. The one frame runs the set-up and the first frame step, leaving game time at
        // 0.5 s.
        h.store().setInt("CurrentLevel", stage);
        h.loadScene("match_game");
        h.engine.random().seed(seed);
        before();
        h.frames(1, kDt);
    }
    void start(int stage = 0, uint64_t seed = 1) {
        start(stage, seed, [] {});
    }

    // Takes the first root with the leading name and resolves the rest of the path below it. It
    // gives null when nothing matches, and it also serves for panels that are switched off, such
    // as the pause overlay.
    GameObject* at(const std::string& path) {
        auto slash = path.find('/');
        std::string root = path.substr(0, slash);
        for (GameObject* r : h.engine.roots())
            if (r->name() == root)
                return slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
        return nullptr;
    }
    Text& text(const std::string& path) {
        GameObject* o = at(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<Text>();
    }
    // Looked up afresh on each call because a scene load replaces the manager and the player. A
    // reference kept across start() or a restart would point at the old scene's object.
    MatchManager& gm() { return *h.engine.findWithTag("gameManage")->getComponent<MatchManager>(); }
    Player& pc() { return *h.engine.findWithTag("Player")->getComponent<Player>(); }
    // In the order the tag search returns them. The placement tests rely on this being the order
    // of creation, with a respawned rival last. The pointers go stale once a rival is destroyed or
    // the scene is reloaded.
    std::vector<Rival*> rivals() {
        std::vector<Rival*> out;
        for (GameObject* o : h.engine.findAllWithTag("enemy"))
            out.push_back(o->getComponent<Rival>());
        return out;
    }
    std::vector<LeaderboardRow*> liveRows() {
        std::vector<LeaderboardRow*> out;
        for (auto& r : gm().listObjectRanks) out.push_back(r->getComponent<LeaderboardRow>());
        return out;
    }
    // The rows are children of the board and exist only after the results screen has built itself,
    // so before the end of a match this is empty.
    std::vector<LeaderboardRow*> resultRows() {
        std::vector<LeaderboardRow*> out;
        for (GameObject* c : at("Canvas/GameOver/Board")->children())
            out.push_back(c->getComponent<LeaderboardRow>());
        return out;
    }
    void click(const std::string& path) { at(path)->getComponent<Button>()->click(); }
    // Lets the wall clock run out and steps the frame that notices it.
    void runOut() {
        // Advancing by the full length overshoots zero from any moment of the match. Only the wall
        // clock jumps; game time moves by the single frame, so no respawn check is skipped over.
        // That frame ends the match, and callers step one more to have the results rows built.
        h.clock.advance(gm().timeGame);
        h.frames(1, kDt);
    }
    // An advertising controller, started, with every load failed: no interstitial is ever
    // ready.
    AdController* startAds() {
        ServicesSystem& services = *servicesOf(h.engine);
        // The settings come before the component is added, so its very first load already runs
        // without delay and fails.
        services.settings().adInitDelay = services.settings().adLoadDelay = 0;
        services.settings().adLoadFails = true;
        GameObject* o = h.engine.createObject("Ads");
        // Lets the controller outlive the scene loads in start(), so one call covers all the cases
        // of a test.
        o->setSurviveLoads(true);
        auto* ads = o->addComponent<AdController>();
        EXPECT_EQ(AdController::instance, ads);
        // Two rounds, so that work begun while the first frame handles its results can also finish
        // and be handled before the test looks.
        for (int i = 0; i < 2; ++i) {
            services.waitIdle();
            h.frames(1, kDt);
        }
        return ads;
    }
    std::vector<std::string> adLines() {
        std::vector<std::string> out;
        // A reverse search limited to position 0 matches only at the start, so this is a prefix
        // test.
        for (auto& l : h.log.lines())
            if (l.text.rfind("Google Ads:", 0) == 0) out.push_back(l.text);
        return out;
    }
};

// The live leaderboard paints rivals in the normal colour, while the results screen leaves them in
// the row template's grey. The two differ so that a test can tell which of these happened.
const Color kTop1{1, 0.8f, 0, 1}, kPlayer{0, 1, 0, 1}, kNormal{1, 1, 1, 1},
    kTemplate{0.5f, 0.5f, 0.5f, 1};

void expectRow(LeaderboardRow* row, const std::string& stt, const std::string& name,
               const std::string& score, const std::string& flag, Color colour) {
    // An assertion in a helper leaves only the helper, so the calling test goes on to its next
    // row.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->STT_Txt->text, stt);
    EXPECT_EQ(row->Name_Txt->text, name) << stt;
    EXPECT_EQ(row->Score_Txt->text, score) << stt;
    EXPECT_EQ(row->Flag->sprite.path, flag) << stt;
    // Place, name and score must share one colour; a row that is only partly recoloured fails.
    for (Text* t : {row->STT_Txt.get(), row->Name_Txt.get(), row->Score_Txt.get()})
        EXPECT_EQ(t->color, colour) << stt;
}

// ---- Set-up ---------------------------------------------------------------------------

TEST_F(Match, StageRowPicksLengthRivalsAndLabel) {
    struct Case {
        int stage;
        const char* label;
        float length;
        int rivals;
    };
    // The label is the stage plus one, while the row is the stage held within 0 to 9: stage 12
    // uses the last row but reads "Level 13". INT_MAX must read 2147483648, so the addition has to
    // be done in a type wider than int.
    const Case cases[] = {{0, "Level 1", 45, 3},
                          {1, "Level 2", 45, 5},
                          {3, "Level 4", 60, 7},
                          {4, "Level 5", 90, 7},
                          {5, "Level 6", 90, 9},
                          {7, "Level 8", 90, 10},
                          {9, "Level 10", 90, 10},
                          {12, "Level 13", 90, 10},
                          {-3, "Level -2", 45, 3},  // a stored negative stage takes the first row
                          {INT_MAX, "Level 2147483648", 90, 10}};
    for (const Case& c : cases) {
        start(c.stage);
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(text("Canvas/Level").text, c.label);
        EXPECT_EQ(gm().timeGame, c.length);
        EXPECT_EQ(gm().enemyCount, c.rivals);
        EXPECT_EQ(int(h.engine.countWithTag("enemy")), c.rivals);
    }
    // The whole table, including rows 2, 6 and 8, which no case above plays.
    const float lengths[] = {45, 45, 45, 60, 90, 90, 90, 90, 90, 90};
    const int counts[] = {3, 5, 5, 7, 7, 9, 9, 10, 10, 10};
    ASSERT_EQ(gm().listGameData.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(gm().listGameData[i].LevelGame(), i + 1);
        EXPECT_EQ(gm().listGameData[i].TimeGame(), lengths[i]);
        EXPECT_EQ(gm().listGameData[i].NumberEnemyAI(), counts[i]);
    }
}

// Exactly the character whose index is stored is active. An index outside 0 to 2 matches none of
// them, so all three stay hidden and the set-up still completes.
TEST_F(Match, OnlyTheChosenCharacterIsShown) {
    struct Case {
        int chosen;
        bool shown[3];
    };
    const Case cases[] = {{0, {true, false, false}},
                          {2, {false, false, true}},
                          {3, {false, false, false}},
                          {-1, {false, false, false}}};
    for (const Case& c : cases) {
        h.store().setInt("IndexPlayerGame", c.chosen);
        start();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(at("Player/Char" + std::to_string(i))->activeSelf(), c.shown[i]) << c.chosen;
    }
}

TEST_F(Match, RivalsArePlacedFromTheDrawsInOrder) {
    // Stage -> rivals, each with every value of t, so the strong-rival markers show all cases.
    const std::pair<int, int> stages[] = {{0, 3}, {1, 5}, {3, 7}, {5, 9}, {12, 10}};
    for (auto [stage, n] : stages)
        for (int t = 0; t < 3; ++t) {
            // Only t is constrained; points, templates, flags and names are whatever the found
            // seed gives, and the prediction supplies the expected values.
            uint64_t seed = seedWhere(n, [t](const Draws& d) { return d.t == t; });
            Draws d = predict(seed, n);
            start(stage, seed);
            SCOPED_TRACE("stage " + std::to_string(stage) + " t " + std::to_string(t));
            auto rs = rivals();
            ASSERT_EQ(int(rs.size()), n);
            // A set, because rivals draw independently from all 12 points and two may land on the
            // same one.
            std::set<int> used(d.point.begin(), d.point.end());
            for (int i = 0; i < n; ++i) {
                Rival* e = rs[i];
                EXPECT_EQ(e->gameObject().name(), "enemy" + std::to_string(d.kind[i]));
                EXPECT_EQ(e->gameObject().position(),
                          at("Points/P" + std::to_string(d.point[i]))->position());
                EXPECT_EQ(e->indexFlag, d.flag[i]);
                EXPECT_EQ(e->enemyName, gm().enemyName[d.name[i]]);
                // With three rivals and t = 2, rival 2 gets marker 1 and nobody gets marker 2,
                // since there is no rival 3. With t = 0 the markers run 1, 2, 0.
                EXPECT_EQ(e->indexEnemy, i == t ? 1 : i == t + 1 ? 2 : 0) << i;
                // Comparing addresses shows that the arrays are shared with the manager and not
                // copied, so a change to the manager's array reaches every rival.
                EXPECT_EQ(e->scoreAddCount.get(), gm().scoreAddCount.get());
                EXPECT_EQ(e->scoreLevelCount.get(), gm().scoreLevelCount.get());
                EXPECT_EQ(e->scaleNum.get(), gm().scaleNum.get());
            }
            // A point used at set-up loses its tag, which removes it from the later respawn
            // search; the unused ones stay available.
            for (int p = 0; p < kPoints; ++p)
                EXPECT_EQ(at("Points/P" + std::to_string(p))->tag(),
                          used.count(p) ? "Untagged" : "enemyCreatPoint");
        }
    // The player holds the very same five arrays.
    EXPECT_EQ(pc().scoreAddCount.get(), gm().scoreAddCount.get());
    EXPECT_EQ(pc().scoreAddEnemyCount.get(), gm().scoreAddEnemyCount.get());
    EXPECT_EQ(pc().scoreLevelCount.get(), gm().scoreLevelCount.get());
    EXPECT_EQ(pc().cameraField.get(), gm().cameraField.get());
    EXPECT_EQ(pc().scaleNum.get(), gm().scaleNum.get());
}

TEST_F(Match, NamePoolHasTwoTracysInDifferentSlices) {
    start();
    const auto& pool = gm().enemyName;
    ASSERT_EQ(pool.size(), 33u);
    EXPECT_EQ(pool[1], "Tracy");
    EXPECT_EQ(pool[14], "Tracy");
    // A hex escape runs on through every hex digit that follows; it stops here because 'y' is not
    // one. A name going on with a letter from a to f would need the literal split.
    EXPECT_EQ(pool[30], "\xCE\x9Cystery");  // Greek capital Mu, not a Latin M
    EXPECT_EQ(pool[32], "Saint Soldier");
    // 33 entries with 32 distinct values: Tracy is the only repeated name.
    EXPECT_EQ(std::set<std::string>(pool.begin(), pool.end()).size(), 32u);

    // With three rivals the first name comes from 0-10 and the second from 11-21, so indices 1 and
    // 14 can be drawn together and two rivals share a name.
    uint64_t seed = seedWhere(3, [](const Draws& d) { return d.name[0] == 1 && d.name[1] == 14; });
    start(0, seed);
    auto rs = rivals();
    EXPECT_EQ(rs[0]->enemyName, "Tracy");
    EXPECT_EQ(rs[1]->enemyName, "Tracy");
}

TEST_F(Match, NoSpawnPointLeavesTheMatchWithoutRivals) {
    // The tags are taken off after loading but before the first frame, so the set-up's search
    // already finds nothing.
    start(0, 1, [&] {
        for (int p = 0; p < kPoints; ++p) at("Points/P" + std::to_string(p))->setTag("Untagged");
    });
    EXPECT_EQ(h.engine.countWithTag("enemy"), 0u);
    EXPECT_TRUE(h.log.contains(
        "gameManage: no rival spawn point tagged \"enemyCreatPoint\"; no rivals placed"));
    // With no rivals the ranking is left empty altogether: the player alone is not listed and no
    // rows are made.
    EXPECT_TRUE(gm().listScores.empty());
    EXPECT_TRUE(gm().listObjectRanks.empty());
}

TEST_F(Match, RunningListsStartEmptyWhateverTheSceneHolds) {
    std::ifstream in(kAssets + "/scenes/match_game.json");
    Json doc = Json::parse(in);
    // The edit goes by position, so the manager must stay the first component of the first object
    // in the scene file; the assertion on its type catches a reordering.
    Json& m = doc["objects"][0]["components"][0];
    ASSERT_EQ(m["type"], "gameManage");
    m["listScores"] = Json::array({{{"index", 0}, {"score", 99}}});
    m["listObjectRanks"] = Json::array({"Canvas/Score"});
    // A single row of 5 s and one rival would be easy to spot: the match would last 5 s and not
    // the 45 s of the manager's own first row.
    m["listGameData"] = Json::array({{{"levelGame", 1}, {"timeGame", 5}, {"numberEnemyAI", 1}}});
    // Loaded directly and not through start(), because the document is the edited copy. No stage
    // is stored, so the first row applies.
    h.loadJson(doc.dump(), "match_game.json");
    h.frames(1, kDt);
    EXPECT_EQ(gm().listGameData.size(), 10u);
    EXPECT_EQ(gm().timeGame, 45.0f);
    ASSERT_EQ(gm().listObjectRanks.size(), 4u);  // rows of its own: three rivals and the player
    for (auto& r : gm().listObjectRanks) EXPECT_EQ(r->parent(), at("Canvas/Rank"));
}

TEST_F(Match, RecordsShowInTheStateDumpAndBadOnesAreRefused) {
    start(0);
    h.frames(1, kDt);
    Json j = dumpObject(*h.engine.findWithTag("gameManage"));
    std::string text = j.dump();
    // The text match depends on the dump writing keys in alphabetical order and a whole float as
    // 90.0.
    EXPECT_NE(text.find(R"({"levelGame":10,"numberEnemyAI":10,"timeGame":90.0})"),
              std::string::npos);
    EXPECT_NE(text.find(R"({"index":-1,"score":0})"), std::string::npos);
    EXPECT_NE(text.find(R"("currentTYPEGAMEOVER":0)"), std::string::npos);

    // The first document has a field the record does not know, the second a string where a number
    // belongs. Both must be refused with a message that names the file, the object and the field.
    const char* bad[] = {
        R"({"objects": [{"name": "M", "components": [{"type": "gameManage",
            "listGameData": [{"levelGame": 1, "timeGame": 45, "rivals": 3}]}]}]})",
        R"({"objects": [{"name": "M", "components": [{"type": "gameManage",
            "listScores": [{"index": "player", "score": 0}]}]}]})"};
    for (const char* doc : bad) {
        try {
            h.loadJson(doc, "bad.json");
            ADD_FAILURE() << "accepted " << doc;
        } catch (const LoadError& e) {
            std::string what = e.what();
            // Stops at "list", the part shared by listGameData and listScores, so one prefix
            // serves both documents.
            EXPECT_EQ(what.rfind("bad.json: object \"M\": field \"list", 0), 0u) << what;
        }
    }
    EXPECT_EQ(h.engine.countWithTag("enemy"), 3u);  // the running scene is kept
}

// ---- Clock ----------------------------------------------------------------------------

TEST_F(Match, ClockTextAtTheStartAndWithoutLeadingZeros) {
    // With a clock that stands still between the set-up and the first step, the full 45 s would
    // remain and show as 0:45. The few microseconds make it 44.99 s, which is cut to 44.
    TickingClock ticking(h.clock);
    h.engine.setClock(&ticking);
    start(0);
    EXPECT_EQ(text("Canvas/Clock").text, "0:44");  // a hair under 45 s, fraction cut off
    start(4);
    EXPECT_EQ(text("Canvas/Clock").text, "1:29");
    // The engine holds a pointer to the ticking clock, which ends with this test body while the
    // harness lives on. The exact times below also need the driven clock back.
    h.engine.setClock(&h.clock);

    start(4);  // 90 s; frame k leaves 90 - 0.5 (k - 1) s
    // start() ran frame 1, so this is frame 49 and 90 - 24 = 66 s are left. Two more frames leave
    // 65 s, and one more leaves 64.5 s, which is cut to 1:4.
    h.frames(48, kDt);
    EXPECT_EQ(text("Canvas/Clock").text, "1:6");
    h.frames(2, kDt);
    EXPECT_EQ(text("Canvas/Clock").text, "1:5");  // exactly 65 s left
    h.frames(1, kDt);
    EXPECT_EQ(text("Canvas/Clock").text, "1:4");
    EXPECT_DOUBLE_EQ(gm().textTime.count(), 64.5);
}

TEST_F(Match, LastSecondsShowFromElevenDown) {
    start(0);  // 45 s; frame k leaves 45 - 0.5 (k - 1) s
    // Frame 68 leaves 45 - 33.5 = 11.5 s. The display comes on at exactly 11 s, in the next frame.
    h.frames(67, kDt);
    EXPECT_FALSE(at("Canvas/TimeLast")->activeSelf());  // 11.5 s left
    Text& last = text("Canvas/TimeLast/timeLastText");
    // One entry for each half second: 11 s, then 10.5 and 10 s both as "10", down to 0.5 s as "0"
    // in frame 90.
    const char* expect[] = {"11", "10", "10", "9", "9", "8", "8", "7", "7", "6", "6",
                            "5",  "5",  "4",  "4", "3", "3", "2", "2", "1", "1", "0"};
    for (const char* e : expect) {
        h.frames(1, kDt);
        EXPECT_TRUE(at("Canvas/TimeLast")->activeSelf());
        EXPECT_EQ(last.text, e) << text("Canvas/Clock").text;
    }
    EXPECT_EQ(text("Canvas/Clock").text, "0:0");
    h.frames(3, kDt);  // the end: the display stays
    EXPECT_TRUE(gm().isEndGame);
    EXPECT_TRUE(at("Canvas/TimeLast")->activeSelf());
    EXPECT_EQ(last.text, "0");
}

// ---- End of match ---------------------------------------------------------------------

TEST_F(Match, TimeOutEndsFrameByFrame) {
    start(0);
    h.frames(89, kDt);  // frame 90: 0.5 s left
    EXPECT_EQ(gm().currentTYPEGAMEOVER, MatchEnd::NONE);
    EXPECT_FALSE(gm().gameOverDO);
    // Changed just before the closing frame, so the labels can only show these values if that same
    // frame still refreshes them.
    h.store().setInt("CoinGame", 7);
    rivals()[0]->score = 50;
    pc().score = 3;
    h.frames(1, kDt);  // the clock runs out
    EXPECT_EQ(gm().currentTYPEGAMEOVER, MatchEnd::ENDTIME);
    EXPECT_TRUE(gm().gameOverDO);
    EXPECT_TRUE(at("Canvas/GameOver")->activeSelf());
    EXPECT_FALSE(at("Canvas/Clock")->activeSelf());
    EXPECT_EQ(h.store().getInt("bestScore", -1), 3);
    // The end takes two frames: this one records the reason and opens the results screen, and the
    // next sets the end flags on the manager and the player.
    EXPECT_FALSE(gm().isEndGame);
    EXPECT_FALSE(pc().gameOverDO);
    // The coin label and the leaderboard were refreshed after gameOver.
    EXPECT_EQ(text("Canvas/Coin").text, "7");
    EXPECT_EQ(liveRows()[0]->Score_Txt->text, "50");
    EXPECT_TRUE(resultRows().empty());  // the results screen builds at its set-up

    h.frames(1, kDt);
    EXPECT_TRUE(gm().isEndGame);
    EXPECT_TRUE(pc().gameOverDO);
    ASSERT_EQ(resultRows().size(), 4u);
    EXPECT_EQ(resultRows()[0]->Score_Txt->text, "50");

    // After that the frame step does nothing: no refresh, no respawn.
    auto scores = gm().listScores;
    float timeTemp = gm().timeTemp;
    h.store().setInt("CoinGame", 9);
    rivals()[0]->score = 80;
    h.engine.destroy(rivals()[1]->object());
    // Ten seconds of game time, enough for several respawn checks, yet the destroyed rival is not
    // replaced.
    h.frames(20, kDt);
    EXPECT_EQ(text("Canvas/Coin").text, "7");
    EXPECT_EQ(liveRows()[0]->Score_Txt->text, "50");
    EXPECT_EQ(gm().listScores.size(), scores.size());
    EXPECT_EQ(gm().listScores[0].Score(), 50);
    EXPECT_EQ(gm().timeTemp, timeTemp);
    EXPECT_EQ(h.engine.countWithTag("enemy"), 2u);
    EXPECT_EQ(resultRows().size(), 4u);
    EXPECT_EQ(gm().currentTYPEGAMEOVER, MatchEnd::ENDTIME);
}

TEST_F(Match, DeathEndsAtOnceAndFailsEvenWhenFirst) {
    start(0);
    pc().score = 100;
    h.frames(3, kDt);
    // The reason and the results panel are checked before any frame is stepped, because the hit
    // itself ends the match inside the call. Only isEndGame waits for the next frame.
    pc().TakeDamgePlayer(1000);  // the player's own death steps call gameOver with DIE
    EXPECT_EQ(gm().currentTYPEGAMEOVER, MatchEnd::DIE);
    EXPECT_TRUE(gm().gameOverDO);
    EXPECT_TRUE(at("Canvas/GameOver")->activeSelf());
    EXPECT_FALSE(gm().isEndGame);
    EXPECT_TRUE(h.log.contains("Die"));

    h.frames(1, kDt);
    EXPECT_TRUE(gm().isEndGame);
    EXPECT_EQ(text("Canvas/GameOver/Title").text, "Level Failed");
    EXPECT_FALSE(at("Canvas/GameOver/Next")->activeSelf());
    ASSERT_EQ(resultRows().size(), 4u);
    // The player leads with 100 and gets the first row's colour, but the title still says failed
    // and Next is hidden: death outweighs the ranking.
    expectRow(resultRows()[0], "1st", "You", "100", "Flags/iconPlayer", kTop1);

    // A further hit takes health but the player dies once.
    pc().TakeDamgePlayer(1);
    h.frames(2, kDt);
    EXPECT_EQ(resultRows().size(), 4u);
    EXPECT_EQ(std::count_if(h.log.lines().begin(), h.log.lines().end(),
                            [](auto& l) { return l.text == "Die"; }),
              1);
    EXPECT_EQ(gm().currentTYPEGAMEOVER, MatchEnd::DIE);
}

// Every way a match ends brings one results screen, with one advert and the best score
// stored: a bite, a shot, a bomb, the clock, and a second end on top of the first.
TEST_F(Match, EveryEndHasOneResultsScreen) {
    // The first end fixes the reason and the first death fixes the cause. In "clock, then shot"
    // the reason stays ENDTIME although the player still dies afterwards and records Gunfire.
    struct Case {
        const char* what;
        std::vector<std::string> ends;  // in order, a frame apart
        MatchEnd reason;
        Player::Death death;
    };
    const Case cases[] = {
        {"shot", {"shot"}, MatchEnd::DIE, Player::Death::Gunfire},
        {"bomb", {"bomb"}, MatchEnd::DIE, Player::Death::Bomb},
        {"bomb, then shot", {"bomb", "shot"}, MatchEnd::DIE, Player::Death::Bomb},
        {"shot, then bomb", {"shot", "bomb"}, MatchEnd::DIE, Player::Death::Gunfire},
        {"clock", {"clock"}, MatchEnd::ENDTIME, Player::Death::None},
        {"clock, then shot", {"clock", "shot"}, MatchEnd::ENDTIME, Player::Death::Gunfire},
        {"clock, then bomb", {"clock", "bomb"}, MatchEnd::ENDTIME, Player::Death::Bomb},
    };
    AdController* ads = startAds();
    auto interstitials = [&] {
        return std::count(ads->requests.begin(), ads->requests.end(),
                          std::string("ShowInterstitial"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store outlives each case, so the best score is put back to 0; otherwise the 40 saved
        // by the first case would make the later checks pass without a new save.
        h.store().setInt("bestScore", 0);
        start(0);
        pc().score = 40;
        h.frames(1, kDt);
        // Cleared after the set-up, so the count covers only what the end of the match asks for.
        ads->requests.clear();
        for (const std::string& end : c.ends) {
            if (end == "shot")
                pc().TakeDamgePlayer(1000);
            else if (end == "bomb")
                pc().blowUp();
            else
                h.clock.advance(gm().timeGame);
            h.frames(1, kDt);
        }
        h.frames(2, kDt);
        EXPECT_TRUE(gm().isEndGame);
        EXPECT_EQ(gm().currentTYPEGAMEOVER, c.reason);
        EXPECT_EQ(pc().deathCause, c.death);
        EXPECT_TRUE(at("Canvas/GameOver")->activeSelf());
        EXPECT_EQ(resultRows().size(), 4u);
        EXPECT_EQ(interstitials(), 1) << "one advert";
        EXPECT_EQ(h.store().getInt("bestScore", 0), 40);
        if (c.reason == MatchEnd::DIE) {
            EXPECT_EQ(text("Canvas/GameOver/Title").text, "Level Failed");
        }
    }
}

TEST_F(Match, PlayerFlagAloneEndsWithoutResults) {
    start(0);
    pc().score = 12;
    h.frames(2, kDt);
    std::string clock = text("Canvas/Clock").text;
    pc().gameOverDO = true;  // the end flag alone, with no end-of-match call
    h.frames(1, kDt);
    EXPECT_TRUE(gm().isEndGame);
    // The player's flag stops the frame step, but the manager's own flag stays down because
    // gameOver never ran. That is why there is no reason, no results panel and no stored best
    // score.
    EXPECT_FALSE(gm().gameOverDO);
    EXPECT_EQ(gm().currentTYPEGAMEOVER, MatchEnd::NONE);
    EXPECT_FALSE(at("Canvas/GameOver")->activeSelf());
    EXPECT_FALSE(h.store().hasInt("bestScore"));
    // 100 s against a 45 s match. The clock text stays frozen, so the time-out is not even
    // noticed.
    h.frames(200, kDt);  // past the end of the clock: nothing more happens
    EXPECT_EQ(text("Canvas/Clock").text, clock);
    EXPECT_TRUE(at("Canvas/Clock")->activeSelf());
    EXPECT_EQ(gm().currentTYPEGAMEOVER, MatchEnd::NONE);
}

TEST_F(Match, TimeOutWhilePaused) {
    start(0);
    click("Canvas/PauseButton");
    EXPECT_EQ(h.engine.time().timeScale, 0.0f);
    EXPECT_TRUE(at("Canvas/Pause")->activeSelf());
    // Stepping frames moves the wall clock even at time scale 0. The match length is measured on
    // that clock, so a paused match still runs out.
    h.frames(100, kDt);  // 50 s of wall clock, no game time
    EXPECT_EQ(gm().currentTYPEGAMEOVER, MatchEnd::ENDTIME);
    EXPECT_TRUE(gm().isEndGame);
    EXPECT_EQ(h.engine.time().timeScale, 0.0f);

    // Restart has to put the time scale back itself, since the end of a paused match leaves it at
    // 0.
    click("Canvas/GameOver/Restart");
    EXPECT_EQ(h.engine.time().timeScale, 1.0f);
    h.frames(1, kDt);
    EXPECT_EQ(h.engine.sceneName(), "match_game");
    EXPECT_FALSE(gm().isEndGame);
    EXPECT_EQ(gm().currentTYPEGAMEOVER, MatchEnd::NONE);
}

// ---- Respawn --------------------------------------------------------------------------

TEST_F(Match, RespawnsOnePerCheck) {
    // A check fires once game time is past timeTemp, which is then set 2 s ahead. Armed at 0.5 it
    // holds 2.5; the frame at 2.5 is not past it, so the check falls at 3.0. That sets 5.0, and
    // the next check comes at 5.5.
    start(0);  // set-up at game time 0.5: checks at 3.0, 5.5, 8.0, ...
    auto rs = rivals();
    h.engine.destroy(rs[0]->object());
    h.engine.destroy(rs[1]->object());
    std::vector<size_t> counts;
    for (int k = 2; k <= 12; ++k) {
        h.frames(1, kDt);
        counts.push_back(h.engine.countWithTag("enemy"));
    }
    // Frame k is at game time 0.5k: one rival up to frame 5, a second at frame 6 (3.0 s) and the
    // third at frame 11 (5.5 s). A check adds at most one rival, even when two are missing.
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3}));

    // Index 0 is the survivor of the set-up, and index 1 is the first one added.
    Rival* fresh = rivals()[1];
    std::set<std::string> pool(gm().enemyName.begin(), gm().enemyName.end());
    EXPECT_TRUE(pool.count(fresh->enemyName)) << fresh->enemyName;
    EXPECT_GE(fresh->indexFlag, 0);
    EXPECT_LT(fresh->indexFlag, 10);
    EXPECT_EQ(fresh->indexEnemy, 0);  // the template's marker
    EXPECT_EQ(fresh->scoreAddCount.get(), gm().scoreAddCount.get());
    EXPECT_EQ(fresh->scaleNum.get(), gm().scaleNum.get());
    // At a spawn point the set-up left, which keeps its tag; an effect at the same place.
    bool atPoint = false;
    for (GameObject* p : h.engine.findAllWithTag("enemyCreatPoint"))
        atPoint |= p->position() == fresh->gameObject().position();
    EXPECT_TRUE(atPoint);
    // Finds the first root of that name, which is the effect of the first respawn and so belongs
    // to `fresh`.
    GameObject* fx = at("dead_fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->position(), fresh->gameObject().position());
    // Full again: later checks add nobody.
    h.frames(20, kDt);
    EXPECT_EQ(h.engine.countWithTag("enemy"), 3u);
}

TEST_F(Match, RespawnDrawsPointTemplateFlagAndNameInOrder) {
    start(0);  // set-up at game time 0.5: the first check at 3.0
    h.engine.destroy(rivals()[0]->object());
    // Brings game time to 2.5, one frame short of the check, and lets the destroyed rival
    // disappear.
    h.frames(4, kDt);
    // A respawn draws an index into the points that are still tagged, so the list is taken after
    // the set-up has removed its own.
    const std::vector<GameObject*> left = h.engine.findAllWithTag("enemyCreatPoint");
    struct Pick {
        int point, kind, flag, name;
    };
    auto predictRespawn = [&](uint64_t seed) {
        Random r;
        r.seed(seed);
        Pick p;
        p.point = r.rangeInt(0, int(left.size()));
        p.kind = r.rangeInt(0, 5);
        p.flag = r.rangeInt(0, 10);
        p.name = r.rangeInt(0, 33);
        return p;
    };
    // A name past the first slice: the respawn draws from the whole pool.
    uint64_t seed = 1;
    while (predictRespawn(seed).name < 22) ++seed;
    Pick p = predictRespawn(seed);
    // Seeded directly before the frame of the check, so that the respawn's four draws come first.
    h.engine.random().seed(seed);
    h.frames(1, kDt);
    ASSERT_EQ(h.engine.countWithTag("enemy"), 3u);
    Rival* fresh = rivals().back();
    EXPECT_EQ(fresh->gameObject().name(), "enemy" + std::to_string(p.kind));
    EXPECT_EQ(fresh->gameObject().position(), left[size_t(p.point)]->position());
    EXPECT_EQ(fresh->indexFlag, p.flag);
    EXPECT_EQ(fresh->enemyName, gm().enemyName[size_t(p.name)]);
}

TEST_F(Match, NoRespawnWhilePaused) {
    start(0);
    h.engine.destroy(rivals()[0]->object());
    gm().pauseBtn();
    // 20 s of wall clock, still short of the 45 s match, while game time stays at 0.5. The wait
    // after resuming is therefore as long as if there had been no pause.
    h.frames(40, kDt);
    EXPECT_EQ(h.engine.countWithTag("enemy"), 2u);
    gm().resumPauseBtn();
    EXPECT_FALSE(at("Canvas/Pause")->activeSelf());
    h.frames(4, kDt);  // game time 2.5: not past the check yet
    EXPECT_EQ(h.engine.countWithTag("enemy"), 2u);
    h.frames(1, kDt);
    EXPECT_EQ(h.engine.countWithTag("enemy"), 3u);
}

TEST_F(Match, RespawnWithoutSpawnPointsLeftIsSkipped) {
    start(0, 1, [&] {
        for (int p = 1; p < kPoints; ++p) at("Points/P" + std::to_string(p))->setTag("Untagged");
    });
    // All three rivals share the one point, so the set-up takes its tag away only after everyone
    // has been placed.
    for (Rival* e : rivals()) EXPECT_EQ(e->gameObject().position(), at("Points/P0")->position());
    EXPECT_EQ(at("Points/P0")->tag(), "Untagged");
    h.engine.destroy(rivals()[0]->object());
    h.frames(5, kDt);  // the check at 3.0 finds no point
    EXPECT_EQ(h.engine.countWithTag("enemy"), 2u);
    // The check at 3.0 sets the next time to 3.0 + 2 even though it placed nobody, so the search
    // is not repeated in every frame.
    EXPECT_FLOAT_EQ(gm().timeTemp, 5.0f);  // re-armed all the same
    h.frames(20, kDt);
    EXPECT_EQ(h.engine.countWithTag("enemy"), 2u);
}

// ---- Buttons --------------------------------------------------------------------------

TEST_F(Match, NextRaisesTheSavedStage) {
    struct Case {
        std::optional<int> stored;
        int after;
        const char* label;
    };
    // A missing key counts as stage 0 and becomes 1. INT_MAX must not be raised, as it would
    // overflow.
    const Case cases[] = {{std::nullopt, 1, "Level 2"},
                          {4, 5, "Level 6"},
                          {INT_MAX, INT_MAX, "Level 2147483648"}};  // stays at the top
    for (const Case& c : cases) {
        start(0);
        pc().score = 1;  // first, so the results screen offers Next
        runOut();
        h.frames(1, kDt);
        ASSERT_TRUE(at("Canvas/GameOver/Next")->activeInHierarchy());
        // The stored stage is changed after the match has begun, so the result shows that Next
        // reads the store at the click and not the stage this match was started with.
        if (c.stored)
            h.store().setInt("CurrentLevel", *c.stored);
        else
            h.store().deleteKey("CurrentLevel");
        // Stopped on purpose, to show that Next starts time again.
        h.engine.time().timeScale = 0;
        click("Canvas/GameOver/Next");
        EXPECT_EQ(h.store().getInt("CurrentLevel", -1), c.after);
        EXPECT_EQ(h.engine.time().timeScale, 1.0f);
        h.frames(2, kDt);  // the scene is loaded again, then set up
        EXPECT_EQ(h.engine.sceneName(), "match_game");
        EXPECT_EQ(text("Canvas/Level").text, c.label);
    }
}

TEST_F(Match, ButtonsSetTimeScaleLoadScenesAndCallAds) {
    struct Case {
        const char* action;
        std::vector<std::string> ads;  // asked of the advertising controller, in order
        float timeScale;
        const char* scene;
    };
    const std::string hide = "HideBanner", show = "ShowInterstitial";
    const std::string notReady = "Google Ads: Interstitial is not ready yet.";
    const std::vector<Case> cases = {
        {"btnRestart", {hide}, 1, "match_game"}, {"btnMain", {hide}, 1, "main"},
        {"pauseBtn", {show}, 0, "match_game"},   {"resumPauseBtn", {hide}, 1, "match_game"},
        {"shopBtn", {hide, show}, 1, "shop"},    {"shopNoAdsBtn", {hide}, 1, "shop"}};
    // Only an interstitial that is not ready writes a line; hiding the banner is silent.
    auto linesFor = [&](const std::vector<std::string>& asked) {
        std::vector<std::string> out;
        for (auto& a : asked)
            if (a == show) out.push_back(notReady);
        return out;
    };
    AdController* ads = nullptr;
    // Without ads must come first: once started, the controller survives the loads and is there
    // for the rest of the test.
    for (bool withAds : {false, true}) {
        if (withAds) {
            ads = startAds();
            ASSERT_TRUE(ads->interstitial);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.action) + (withAds ? " with ads" : ""));
            start(0);
            // Begins from the opposite value, so an action that fails to set the time scale is
            // caught.
            h.engine.time().timeScale = c.timeScale == 0 ? 1 : 0;
            h.log.clear();
            if (ads) ads->requests.clear();
            // Invoked by name through the component's type, so a renamed or unregistered action
            // fails here.
            ASSERT_TRUE(gm().type().invoke(gm(), c.action));
            EXPECT_EQ(adLines(), withAds ? linesFor(c.ads) : std::vector<std::string>{});
            if (ads) {
                EXPECT_EQ(ads->requests, c.ads);
            }
            EXPECT_EQ(h.engine.time().timeScale, c.timeScale);
            // A scene change takes effect in the next frame, not inside the action.
            h.frames(1, kDt);
            EXPECT_EQ(h.engine.sceneName(), c.scene);
        }
    }
    // gameOver shows an interstitial.
    start(0);
    h.log.clear();
    ads->requests.clear();
    runOut();
    EXPECT_EQ(adLines(), std::vector<std::string>{notReady});
    EXPECT_EQ(ads->requests, std::vector<std::string>{show});
}

TEST_F(Match, PauseShowsTheOverlayAndResumeHidesIt) {
    start(0);
    click("Canvas/PauseButton");
    EXPECT_TRUE(at("Canvas/Pause")->activeSelf());
    EXPECT_EQ(h.engine.time().timeScale, 0.0f);
    click("Canvas/Pause/Resume");
    EXPECT_FALSE(at("Canvas/Pause")->activeSelf());
    EXPECT_EQ(h.engine.time().timeScale, 1.0f);
}

// Sent to the background (a hidden browser page), a match pauses as the pause button leaves
// it, but asks for no advert; Resume plays on; once paused it stays so.
TEST_F(Match, TheBackgroundPausesWithoutAnAdvert) {
    ServicesSystem& services = *servicesOf(h.engine);
    // Failing loads are not switched on here, unlike in startAds().
    services.settings().adInitDelay = services.settings().adLoadDelay = 0;
    GameObject* o = h.engine.createObject("Ads");
    o->setSurviveLoads(true);
    AdController* ads = o->addComponent<AdController>();
    for (int i = 0; i < 2; ++i) {
        services.waitIdle();
        h.frames(1, kDt);
    }
    start(0);
    ads->requests.clear();
    InputSystem* in = h.engine.system<InputSystem>();
    ASSERT_NE(in, nullptr);
    // The second round finds the match already paused, which shows that going to the background
    // sets the pause and does not toggle it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        in->wentToBackground = true;
        h.frames(1, kDt);
        // Lowered by hand, so each round sees the signal for one frame only.
        in->wentToBackground = false;
        EXPECT_TRUE(at("Canvas/Pause")->activeSelf());
        EXPECT_EQ(h.engine.time().timeScale, 0.0f);
        EXPECT_EQ(ads->requests, std::vector<std::string>{});
    }
    h.frames(3, kDt);
    EXPECT_TRUE(at("Canvas/Pause")->activeSelf());
    click("Canvas/Pause/Resume");
    EXPECT_FALSE(at("Canvas/Pause")->activeSelf());
    EXPECT_EQ(h.engine.time().timeScale, 1.0f);
}

// ---- Leaderboard ----------------------------------------------------------------------

TEST(MatchOrdinals, BothCopiesAgree) {
    // Only 1, 2 and 3 have a suffix of their own; every other number takes "th", including 21 and
    // 22.
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {5, "5th"},
        {11, "11th"}, {12, "12th"}, {21, "21th"}, {22, "22th"}, {0, "0th"}};
    // The manager and the results board each have their own copy of this function, so a change to
    // one must be made to the other.
    for (auto [n, s] : cases) {
        EXPECT_EQ(MatchManager::GetNumberSTTByIndex(n), s);
        EXPECT_EQ(ResultsBoard::GetNumberSTTByIndex(n), s);
    }
}

// Every live rival is ranked, whatever order the search finds them in; the board shows the
// best four and the player.
TEST_F(Match, LeaderboardOrderTiesAndColours) {
    start(1);  // five rivals
    auto rs = rivals();
    ASSERT_EQ(rs.size(), 5u);
    const int scores[] = {1, 2, 2, 3, 0};
    for (int i = 0; i < 5; ++i) rs[i]->score = scores[i];
    auto flag = [&](int i) { return "Flags/" + std::to_string(rs[i]->indexFlag); };
    auto name = [&](int i) { return rs[i]->enemyName; };
    h.frames(1, kDt);

    // The row pointers stay good for the whole test, since later refreshes rewrite the same rows.
    auto rows = liveRows();
    ASSERT_EQ(rows.size(), 5u);
    expectRow(rows[0], "1st", name(3), "3", flag(3), kTop1);
    expectRow(rows[1], "2nd", name(2), "2", flag(2), kNormal);  // B and C change places
    expectRow(rows[2], "3rd", name(1), "2", flag(1), kNormal);
    expectRow(rows[3], "4th", name(0), "1", flag(0), kNormal);
    // Tied with the fifth rival, which stays ahead, the player is sixth and keeps the last
    // row with its own place.
    expectRow(rows[4], "6th", "You", "0", "Flags/iconPlayer", kPlayer);
    // The list ranks all six, while only five rows are shown. Index -1 marks the player; other
    // values are positions in the list of rivals.
    ASSERT_EQ(gm().listScores.size(), 6u);
    EXPECT_EQ(gm().listScores[4].Index(), 4);
    EXPECT_EQ(gm().listScores[5].Index(), -1);

    // The fifth rival found leads once it scores most.
    rs[4]->score = 100;
    h.frames(1, kDt);
    expectRow(rows[0], "1st", name(4), "100", flag(4), kTop1);
    // Rivals 1 and 2 are still tied on 2 points but have changed places again. The order among
    // tied rivals depends on the whole list, so another sorting method could break these
    // expectations.
    expectRow(rows[3], "4th", name(2), "2", flag(2), kNormal);
    expectRow(rows[4], "6th", "You", "0", "Flags/iconPlayer", kPlayer);

    // A tie with a rival puts the rival ahead.
    pc().score = 3;
    h.frames(1, kDt);
    expectRow(rows[1], "2nd", name(3), "3", flag(3), kNormal);
    expectRow(rows[2], "3rd", "You", "3", "Flags/iconPlayer", kPlayer);
    expectRow(rows[4], "5th", name(1), "2", flag(1), kNormal);

    // First by one point: row 0 takes Top1Color, not PlayerColor; the stored name shows.
    h.store().setString("yourName", "Mia");
    rs[4]->enemyName = "";
    pc().score = 101;
    h.frames(1, kDt);
    expectRow(rows[0], "1st", "Mia", "101", "Flags/iconPlayer", kTop1);
    expectRow(rows[1], "2nd", "Enemy", "100", flag(4), kNormal);  // a rival with no name
    EXPECT_EQ(liveRows().size(), 5u);                             // rows are made once
}

TEST_F(Match, LiveRowsKeepOldTextsWhenRivalsGo) {
    start(0);
    // Puts the next respawn check far out of reach of this test's game time.
    gm().timeTemp = 1e9f;  // nobody respawns meanwhile
    auto rs = rivals();
    for (int i = 0; i < 3; ++i) rs[i]->score = 10 * (i + 1);
    h.frames(1, kDt);
    auto rows = liveRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3]->Score_Txt->text, "0");  // the player, last

    h.engine.destroy(rs[2]->object());
    h.engine.destroy(rs[1]->object());
    // The frame that removes the rivals still ranks them, so the shorter list appears only in the
    // second frame.
    h.frames(1, kDt);  // gone at the end of this frame
    h.frames(1, kDt);
    ASSERT_EQ(gm().listScores.size(), 2u);
    EXPECT_EQ(rows[0]->Score_Txt->text, "10");
    EXPECT_EQ(rows[1]->Score_Txt->text, "0");
    // Two entries now fill rows 0 and 1. Rows 2 and 3 are not cleared and keep the 10 and 0
    // written when four were ranked.
    EXPECT_EQ(rows[2]->Score_Txt->text, "10");  // left from before
    EXPECT_EQ(rows[3]->Score_Txt->text, "0");

    h.engine.destroy(rs[0]->object());
    h.frames(2, kDt);                      // still before the first respawn check
    EXPECT_TRUE(gm().listScores.empty());  // not even the player
    EXPECT_EQ(rows[0]->Score_Txt->text, "10");
    EXPECT_EQ(liveRows().size(), 4u);
}

// ---- Results screen -------------------------------------------------------------------

TEST_F(Match, ResultsScreenTitleAndNext) {
    struct Case {
        const char* what;
        int stage;
        std::vector<int> rivalScores;  // missing rivals are removed before the end
        int player;
        bool complete;
        size_t rows;
    };
    // A tie fails because a rival with the same score ranks ahead of the player. An empty ranking
    // fails as well, whatever the player scored, since nobody is listed first.
    const Case cases[] = {{"first", 0, {10, 20, 30}, 31, true, 4},
                          {"second", 0, {10, 40, 30}, 31, false, 4},
                          {"tie", 0, {31, 20, 30}, 31, false, 4},
                          {"empty ranking", 0, {}, 31, false, 0},
                          {"fifth rival found higher", 1, {1, 2, 3, 4, 500}, 31, false, 5},
                          {"player sixth", 1, {40, 50, 60, 70, 80}, 31, false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.stage);
        auto rs = rivals();
        for (size_t i = 0; i < rs.size(); ++i) {
            if (i < c.rivalScores.size())
                rs[i]->score = c.rivalScores[i];
            else
                h.engine.destroy(rs[i]->object());
        }
        pc().score = c.player;
        // Lets removed rivals disappear, so that the ranking made when the clock runs out no
        // longer contains them.
        h.frames(1, kDt);
        gm().timeTemp = 1e9f;  // no respawn before the end
        runOut();
        h.frames(1, kDt);
        EXPECT_EQ(text("Canvas/GameOver/Title").text,
                  c.complete ? "Level Complete" : "Level Failed");
        EXPECT_EQ(at("Canvas/GameOver/Next")->activeSelf(), c.complete);
        auto rows = resultRows();
        ASSERT_EQ(rows.size(), c.rows);
        // Maps each shown row to its place in the full ranking. When the player is sixth this is
        // 0, 1, 2, 3, 5, so the last row must read "6th" and not "5th".
        std::vector<size_t> shown = gm().boardPositions();
        for (size_t r = 0; r < rows.size(); ++r) {
            size_t i = shown[r];
            const RankEntry& e = gm().listScores[i];
            bool isPlayer = e.Index() == -1;
            // First place is tested before the player, so a leading player gets the first row's
            // colour and not the player's own.
            Color colour = i == 0     ? kTop1
                           : isPlayer ? kPlayer
                                      : kTemplate;  // rivals keep the template's
            std::string nm =
                isPlayer ? "You"
                         : gm().listEnemyRealtimes[e.Index()]->getComponent<Rival>()->enemyName;
            expectRow(rows[r], ResultsBoard::GetNumberSTTByIndex(int(i) + 1), nm,
                      std::to_string(e.Score()),
                      isPlayer ? "Flags/iconPlayer"
                               : "Flags/" + std::to_string(rivals()[e.Index()]->indexFlag),
                      colour);
        }
    }
}

TEST_F(Match, ResultsRowOfAnEatenRivalShowsEnemy) {
    // A rival eaten between the last refresh and the build of the results screen.
    start(0);
    rivals()[0]->score = 90;
    h.frames(1, kDt);
    // The board builds when it first runs, so while it is inactive the rival can vanish between
    // the ranking and the build.
    at("Canvas/GameOver/Board")->setActive(false);  // holds the build back
    pc().TakeDamgePlayer(1000);
    h.engine.destroy(rivals()[0]->object());
    h.frames(1, kDt);
    EXPECT_TRUE(gm().isEndGame);
    at("Canvas/GameOver/Board")->setActive(true);
    h.frames(1, kDt);
    ASSERT_EQ(resultRows().size(), 4u);
    EXPECT_EQ(resultRows()[0]->Name_Txt->text, "Enemy");
    // The score comes from the stored ranking and survives the rival; the name belonged to the
    // destroyed object and falls back to "Enemy".
    EXPECT_EQ(resultRows()[0]->Score_Txt->text, "90");
    EXPECT_EQ(resultRows()[0]->Flag->sprite.path, "");  // the template's picture
}

// ---- Best score -----------------------------------------------------------------------

TEST_F(Match, BestScoreStoredOnlyWhenStrictlyGreater) {
    struct Case {
        std::optional<int> stored;
        int score;
        std::optional<int> after;
        const char* bestLabel;
    };
    // A missing key counts as 0, so a score of 0 does not beat it and nothing is written. With 5
    // stored and 6 scored, the store gets 6 while the label keeps 5, because it shows the value
    // from before the save.
    const Case cases[] = {{std::nullopt, 0, std::nullopt, "0"},  // no key is created
                          {5, 5, 5, "5"},
                          {5, 6, 6, "5"},  // the label still shows the previous best
                          {5, 4, 5, "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        h.store().deleteKey("bestScore");
        if (c.stored) h.store().setInt("bestScore", *c.stored);
        start(0);
        pc().score = c.score;
        // A single frame is enough: the score is saved and both labels are filled in the frame
        // that ends the match.
        runOut();
        EXPECT_EQ(h.store().hasInt("bestScore"), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(h.store().getInt("bestScore", -1), *c.after);
        }
        EXPECT_EQ(text("Canvas/GameOver/Score").text, std::to_string(c.score));
        EXPECT_EQ(text("Canvas/GameOver/Best").text, c.bestLabel);
    }
}

TEST_F(Match, BestScoreWithoutLabels) {
    start(0);
    // The component sits on a bare object with no labels assigned, so saving must work without any
    // text to write to.
    auto* b = h.engine.createObject("Menu")->addComponent<BestScoreLabel>();
    b->score = -2;
    b->showScore();  // labels are optional; -2 is not greater than 0
    EXPECT_FALSE(h.store().hasInt("bestScore"));
    b->score = 9;
    b->showScore();
    EXPECT_EQ(h.store().getInt("bestScore", 0), 9);
}

}  // namespace
}  // namespace chomp

// Racing a ghost: the match set up from the ghost's seed and stage, the ghost's shark played
// by a second engine alongside, its unranked row, the verdict, and the player's store left
// alone by the ghost. The daily arena: its seed for a date, and the same match for everyone.
#include <gtest/gtest.h>

#include "app/ghost_run.hpp"
#include "app/harness.hpp"
#include "app/replay_run.hpp"
#include "frontend/main_menu.hpp"
#include "game/daily_arena.hpp"
#include "game/match_plan.hpp"
#include "game/progress.hpp"
#include "match/leaderboard_row.hpp"
#include "match/match_manager.hpp"
#include "match/results_board.hpp"
#include "rivals/rival.hpp"

namespace chomp {
namespace {

constexpr float kDt = 1.0f / 60;

MatchManager& managerOf(Engine& e) {
    return *e.findWithTag("gameManage")->getComponent<MatchManager>();
}

std::vector<std::string> rivalNames(Engine& e) {
    std::vector<std::string> names;
    for (GameObject* o : e.findAllWithTag("enemy"))
        if (auto* r = o->getComponent<Rival>()) names.push_back(r->enemyName);
    return names;
}

// Runs frames until the match's results are up (or `limit` seconds pass).
void playToEnd(Harness& h, double limit = 120) {
    double end = h.engine.time().unscaledTime + limit;
    while (!managerOf(h.engine).isEndGame && h.engine.time().unscaledTime < end) h.frames(1, kDt);
    h.frames(2, kDt);  // the results card's set-up
}

TEST(DailyArena, TheSeedOfADateNeverChanges) {
    // 2027-01-02 is day 20820 since 1970-01-01. These figures are what players share: a
    // change here is a change to every day's arena.
    using namespace std::chrono;
    DateTime noon = sys_days{year{2027} / 1 / 2} + hours{12};
    EXPECT_EQ(DailyArena::dayOf(noon), 20820);
    EXPECT_EQ(DailyArena::dayOf(sys_days{year{2027} / 1 / 2} + hours{23} + minutes{59}), 20820);
    EXPECT_EQ(DailyArena::dayOf(sys_days{year{2027} / 1 / 3}), 20821);
    EXPECT_EQ(DailyArena::dayOf(sys_days{year{1969} / 12 / 31} + hours{23}), -1);
    EXPECT_EQ(DailyArena::dateText(20820), "2027-01-02");
    DailyArena a = DailyArena::on(noon);
    EXPECT_EQ(a.seed, 0x54c0852cdde6849bull) << std::hex << a.seed;
    EXPECT_EQ(a.stage, 4 + 20820 % 6);
    EXPECT_NE(DailyArena::forDay(20821).seed, a.seed);
    for (int64_t d : {int64_t(-5), int64_t(0), int64_t(20820), int64_t(1) << 40}) {
        DailyArena x = DailyArena::forDay(d);
        EXPECT_GE(x.stage, 4);
        EXPECT_LE(x.stage, 9);
        EXPECT_LE(x.seed, uint64_t(INT64_MAX));  // --seed can say it
    }
}

TEST(DailyArena, EveryoneGetsTheSameMatchAndTheSavedStageStays) {
    std::vector<std::vector<std::string>> seen;
    for (uint64_t ownSeed : {5u, 77u}) {  // two players, whose games were seeded apart
        HarnessOptions o;
        o.seed = ownSeed;
        Harness h(o);
        Progress(h.store()).setStage(1);
        h.loadScene("main");
        h.frames(2);
        MainMenu* menu = nullptr;
        h.engine.forEachOfType<MainMenu>([&](MainMenu& m) { menu = &m; });
        ASSERT_NE(menu, nullptr);
        menu->btnDaily();
        h.frames(3);
        ASSERT_EQ(h.engine.sceneName(), "game");
        MatchManager& gm = managerOf(h.engine);
        DailyArena day = DailyArena::on(h.clock.now());
        EXPECT_EQ(gm.enemyCount, gm.listGameData[size_t(day.stage)].NumberEnemyAI());
        EXPECT_EQ(gm.planMode(), MatchPlan::Mode::Daily);
        seen.push_back(rivalNames(h.engine));
        EXPECT_EQ(Progress(h.store()).stage(), 1);
        // Restart plays the same arena again; Menu leaves it.
        ASSERT_TRUE(gm.type().invoke(gm, "btnRestart"));
        h.frames(3);
        EXPECT_EQ(rivalNames(h.engine), seen.back());
        ASSERT_TRUE(managerOf(h.engine).type().invoke(managerOf(h.engine), "btnMain"));
        h.frames(2);
        EXPECT_FALSE(MatchPlan::of(h.engine)->active());
    }
    EXPECT_FALSE(seen[0].empty());
    EXPECT_EQ(seen[0], seen[1]);
}

// An autopilot match at stage 0 recorded as the program records every match.
Replay recordedMatch(uint64_t seed) {
    HarnessOptions o;
    o.seed = seed;
    Harness h(o);
    Progress(h.store()).setPlayerName("Ann");
    Progress(h.store()).chooseCharacter(1);
    h.engine.setFlag("autopilot", true);
    std::optional<Replay> got;
    auto* rec = h.engine.addSystem(std::make_unique<ReplayRecorder>(
        h.engine, false, kDt, [&](Replay&& r) { got = std::move(r); }));
    h.loadScene("game");
    playToEnd(h);
    rec->finish();
    return std::move(*got);
}

TEST(GhostRace, BothScoresAreRightAndTheGhostWritesNothingOfThePlayers) {
    const Replay rec = recordedMatch(41);
    ASSERT_GT(rec.result.score, 0);
    {
        // The recording on its own, in a ghost's engine: the same end, coins in its own store.
        GhostRun alone(rec, CHOMP_SOURCE_ASSETS, "");
        alone.advanceTo(1e9);
        EXPECT_EQ(alone.view().score, rec.result.score);
        EXPECT_TRUE(alone.view().matchOver);
        EXPECT_GT(Progress(alone.store()).coins(), 0);
    }

    Harness h;
    Progress(h.store()).setPlayerName("Me");
    const auto before = h.store().entries();
    GhostEntry g = ghostEntryOf(rec, CHOMP_SOURCE_ASSETS, h.dataDir());
    EXPECT_EQ(g.name, "Ann");
    EXPECT_EQ(g.character, 1);
    EXPECT_EQ(g.score, rec.result.score);
    MatchPlan::of(h.engine)->planRace(g);
    h.loadScene("game");
    h.frames(30, kDt);
    MatchManager& gm = managerOf(h.engine);
    ASSERT_TRUE(gm.racing());
    // Its shark in the player's world: see-through, with no collider or game component.
    GameObject* shark = nullptr;
    for (GameObject* r : h.engine.roots())
        if (r->name() == "Ghost") shark = r;
    ASSERT_NE(shark, nullptr);
    EXPECT_TRUE(shark->activeInHierarchy());
    // The live board carries the ghost's row, unranked.
    bool ghostRow = false;
    for (const ObjectRef& r : gm.listObjectRanks)
        if (auto* row = r.get()->getComponent<LeaderboardRow>())
            ghostRow |= row->Name_Txt->text == "Ann (ghost)" && row->STT_Txt->text == "-";
    EXPECT_TRUE(ghostRow);
    for (const RankEntry& e : gm.listScores) EXPECT_GE(e.Index(), -1);

    // The player, standing still, meets a bomb 10 s in: its match ends long before the
    // ghost's, which is then played out for the verdict.
    h.run(10, kDt);
    ASSERT_FALSE(gm.isEndGame);
    EXPECT_LT(gm.ghostScore(), rec.result.score);
    ASSERT_TRUE(Eater::on(gm.player.get())->blowUp());
    playToEnd(h);
    EXPECT_EQ(gm.ghostScore(), rec.result.score);
    Eater* me = Eater::on(gm.player.get());
    EXPECT_LT(me->points(), rec.result.score);
    EXPECT_EQ(gm.raceOutcome(), -1);
    ResultsBoard* results = nullptr;
    h.engine.forEachOfType<ResultsBoard>([&](ResultsBoard& b) { results = &b; });
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->LevelComplete_Txt->text, gm.raceVerdict());
    EXPECT_EQ(gm.raceVerdict(), "Ann won the race");
    EXPECT_FALSE(results->Next_Btn.get()->activeSelf());
    // The player's store holds what it held: the ghost's coins went to its own.
    auto after = h.store().entries();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].key, before[i].key);
        EXPECT_EQ(after[i].intValue, before[i].intValue) << after[i].key;
    }
}

}  // namespace
}  // namespace chomp

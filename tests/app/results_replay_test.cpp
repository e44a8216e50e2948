// The results card's Replay, pressed and steered by taps as a player gives them: the match
// just finished plays again to the same end with its bar (pause, double speed, back to the
// start, exit), exit comes back to the card, the player's store is left alone, and a race is
// watched with its ghost as it ran.
#include <gtest/gtest.h>

#include "app/ghost_run.hpp"
#include "app/harness.hpp"
#include "app/race.hpp"
#include "app/replay_screen.hpp"
#include "game/eater.hpp"
#include "game/progress.hpp"
#include "match/match_manager.hpp"
#include "match/results_board.hpp"
#include "platform/app/script_feed.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {
namespace {

constexpr float kDt = 1.0f / 30;  // a short match in few frames

struct ResultsReplay : ::testing::Test {
    Harness h;
    std::optional<Replay> last;
    ReplayRecorder* recorder = nullptr;
    ReplayScreen screen{h.engine, h.clock, true};

    ResultsReplay() {
        Progress(h.store()).setPlayerName("Me");
        h.engine.setFlag("autopilot", true);
        recorder = h.engine.addSystem(std::make_unique<ReplayRecorder>(
            h.engine, false, kDt, [this](Replay&& r) { last = std::move(r); }));
        screen.offerResultsReplay(*recorder, [this] { return last ? &*last : nullptr; });
        setUpRaces(h.engine, {.assetsDir = CHOMP_SOURCE_ASSETS,
                              .dataDir = h.dataDir(),
                              .recorder = recorder,
                              .shared = std::nullopt,
                              .raceNow = false,
                              .windowed = false,
                              .lastMatch = nullptr});
    }

    // Steps of the program as its main loop takes them.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(screen.beforeFrame());
            if (screen.playing()) {
                screen.wallClockPassed(kDt);
                screen.runFrames();
            } else {
                h.frames(1, kDt);
            }
        }
    }
    // A finger's tap at the centre of a UI object: pressed one step, lifted the next.
    void tap(const std::string& path) {
        std::optional<Vec2> at = locateUiObject(h.engine, path);
        ASSERT_TRUE(at) << path;
        h.input->pointerDown(*at);
        step();
        h.input->pointerUp(*at);
        step();
    }

    MatchManager& gm() { return *h.engine.findWithTag("gameManage")->getComponent<MatchManager>(); }
    Vec3 shark() { return gm().player.get()->position(); }
    // And stays there.
    bool onResultsCard() {
        for (int i = 0; i < 3; ++i, step())
            if (screen.playing() || h.engine.sceneName() != "game" || !gm().isEndGame ||
                !gm().gameOverUI.get()->activeInHierarchy())
                return false;
        return true;
    }
    void playMatch() {
        h.loadScene("game");
        for (int i = 0; i < 3000 && !gm().isEndGame; ++i) step();
        ASSERT_TRUE(gm().isEndGame);
        step(3);  // the results card's set-up
    }
    std::string barText(const char* button) {
        GameObject* b = h.engine.find(std::string("ReplayControls/Bar/") + button);
        return b ? b->getComponent<Text>()->text : "";
    }
};

TEST_F(ResultsReplay, PlaysTheMatchAgainAndComesBackToTheCard) {
    const int32_t coinsBefore = Progress(h.store()).coins();
    playMatch();
    const int32_t score = Eater::on(gm().player.get())->points();
    const int32_t coins = Progress(h.store()).coins() - coinsBefore;
    const Vec3 end = shark();
    ASSERT_GT(score, 0);
    ASSERT_GT(coins, 0);
    // A best score the replay would beat, were it to write the player's store.
    h.store().setInt(Progress::kBestScore, 0);
    const auto stored = h.store().entries();
    const double timeAtCard = h.engine.time().unscaledTime;

    tap("Canvas/GameOverUI/Panel/Replay");
    step();
    ASSERT_TRUE(screen.playing());
    ASSERT_TRUE(last);
    EXPECT_NE(&h.engine.store(), &h.store());
    EXPECT_EQ(last->result.score, score);
    ReplayPlayer& p = *screen.player();
    step(30);
    EXPECT_FALSE(gm().isEndGame);

    // Pause: neither the frames nor the match's clock move; at 2x both go twice as fast.
    auto thirtySteps = [&](uint32_t frames) {
        const uint32_t f = p.frame();
        const auto left = gm().textTime;
        step(30);
        EXPECT_EQ(p.frame(), f + frames);
        EXPECT_NEAR((left - gm().textTime).count(), frames * kDt, 1e-3);
    };
    tap("ReplayControls/Bar/Pause");
    EXPECT_TRUE(screen.paused());
    EXPECT_EQ(barText("Pause"), "\u25b6 PLAY");
    thirtySteps(0);
    tap("ReplayControls/Bar/Pause");
    EXPECT_FALSE(screen.paused());
    thirtySteps(30);
    tap("ReplayControls/Bar/Fast");
    EXPECT_EQ(barText("Fast"), "1x");
    thirtySteps(60);
    tap("ReplayControls/Bar/Fast");
    EXPECT_FALSE(screen.fast());
    thirtySteps(30);

    // Back to the start: the match from its first frame, its clock full again.
    ASSERT_LT(gm().textTime.count(), gm().timeGame - 3);
    tap("ReplayControls/Bar/Start");
    EXPECT_EQ(p.frame(), 1u);
    EXPECT_NEAR(gm().textTime.count(), gm().timeGame, 2 * kDt);
    step(40);

    // Exit mid-way: the card again, as it stood, on the player's store.
    tap("ReplayControls/Bar/Leave");
    ASSERT_TRUE(onResultsCard());
    EXPECT_EQ(&h.engine.store(), &h.store());
    EXPECT_EQ(Eater::on(gm().player.get())->points(), score);
    EXPECT_EQ(shark(), end);
    EXPECT_EQ(h.engine.find("ReplayControls"), nullptr);
    EXPECT_NEAR(h.engine.time().unscaledTime, timeAtCard + 6 * kDt, 1e-6);

    // Again, to its end this time, at double speed.
    tap("Canvas/GameOverUI/Panel/Replay");
    step();
    ASSERT_TRUE(screen.playing());
    tap("ReplayControls/Bar/Fast");
    for (int i = 0; i < 3000 && !screen.player()->finished(); ++i) step();
    ASSERT_TRUE(screen.player()->finished());
    ReplayResult got = screen.player()->result();
    EXPECT_EQ(got, last->result);
    EXPECT_EQ(got.score, score);
    EXPECT_EQ(got.coins, coins);
    EXPECT_EQ(got.rank, last->result.rank);
    EXPECT_EQ(shark(), end);
    EXPECT_TRUE(gm().gameOverUI.get()->activeInHierarchy());
    tap("ReplayControls/Bar/Leave");
    ASSERT_TRUE(onResultsCard());
    EXPECT_EQ(shark(), end);

    // No coins twice, no best score: the player's store is as it was.
    auto after = h.store().entries();
    ASSERT_EQ(after.size(), stored.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].key, stored[i].key);
        EXPECT_EQ(after[i].intValue, stored[i].intValue) << after[i].key;
        EXPECT_EQ(after[i].stringValue, stored[i].stringValue) << after[i].key;
    }
    // The card's buttons work on: Restart plays and records a new match.
    const uint64_t seed = last->seed;
    tap("Canvas/GameOverUI/Panel/Restart");
    step(3);
    EXPECT_FALSE(gm().isEndGame);
    EXPECT_TRUE(recorder->recording());
    recorder->finish();
    EXPECT_NE(last->seed, seed);
}

// After a race, Replay shows the ghost's shark where it was at each frame of the race, and
// its row and the verdict as they were.
TEST_F(ResultsReplay, ARaceIsWatchedWithItsGhost) {
    playMatch();  // the ghost: this autopilot match
    recorder->finish();
    Replay ghost = *last;
    MatchPlan::of(h.engine)->planRace(ghostEntryOf(ghost, CHOMP_SOURCE_ASSETS, h.dataDir()));
    h.engine.setFlag("autopilot", false);  // the player stands still; the ghost moves

    h.loadScene("game");
    auto ghostShark = [&]() -> GameObject* {
        for (GameObject* r : h.engine.roots())
            if (r->name() == "Ghost") return r;
        return nullptr;
    };
    std::vector<std::optional<Vec3>> seen;  // by the match's frame
    for (int i = 0; i < 3000 && !gm().isEndGame; ++i) {
        step();
        GameObject* g = ghostShark();
        seen.push_back(g && g->activeInHierarchy() ? std::optional(g->position()) : std::nullopt);
    }
    ASSERT_TRUE(gm().isEndGame);
    step(3);
    const std::string verdict = gm().raceVerdict();
    const int ghostScore = gm().ghostScore();
    EXPECT_EQ(ghostScore, ghost.result.score);

    tap("Canvas/GameOverUI/Panel/Replay");
    step();
    ASSERT_TRUE(screen.playing());
    ReplayPlayer& p = *screen.player();
    EXPECT_TRUE(gm().racing());
    const Replay race = *last;
    EXPECT_TRUE(recordedRace(race));
    EXPECT_FALSE(recordedRace(ghost));
    int compared = 0;
    while (!gm().isEndGame && p.frame() < seen.size()) {
        GameObject* g = ghostShark();
        ASSERT_NE(g, nullptr) << "frame " << p.frame();
        const std::optional<Vec3>& then = seen[p.frame() - 1];
        EXPECT_EQ(g->activeInHierarchy(), then.has_value()) << "frame " << p.frame();
        if (then && g->activeInHierarchy()) {
            EXPECT_EQ(g->position(), *then) << "frame " << p.frame();
            ++compared;
        }
        step();
    }
    EXPECT_GT(compared, 100);
    for (int i = 0; i < 3000 && !p.finished(); ++i) step();
    EXPECT_EQ(p.result(), last->result);
    EXPECT_EQ(gm().ghostScore(), ghostScore);
    EXPECT_EQ(gm().raceVerdict(), verdict);
    tap("ReplayControls/Bar/Leave");
    ASSERT_TRUE(onResultsCard());
    // Restart would race the same ghost again; a plain match after Menu draws its own seed,
    // not the race's the replay played.
    EXPECT_EQ(MatchPlan::of(h.engine)->mode, MatchPlan::Mode::Race);
    tap("Canvas/GameOverUI/Panel/MainMenu");
    step(3);
    EXPECT_FALSE(MatchPlan::of(h.engine)->active());
    h.loadScene("game");
    step();
    recorder->finish();
    EXPECT_NE(last->seed, ghost.seed);

    // The race's file on its own plays without the ghost, and its bar says so.
    ReplayScreen file(h.engine, h.clock, true);
    file.play(race);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(file.beforeFrame());
        file.runFrames();
    }
    EXPECT_FALSE(gm().racing());
    EXPECT_EQ(ghostShark(), nullptr);
    GameObject* line = h.engine.find("ReplayControls/Bar/Progress");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getComponent<Text>()->text.rfind("RACE REPLAY, NO GHOST  frame ", 0), 0u);
}

}  // namespace
}  // namespace chomp

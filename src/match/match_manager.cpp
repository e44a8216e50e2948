/*
 * Runs one match from set-up to results card. onSetUp picks the stage row, places the rivals and
 * starts the clock; onFrame then checks for the end, tops up rivals, steps the ghost and refreshes
 * clock and board. gameOver, reached when time runs out or through playerDied, raises gameOverDO,
 * and the next onFrame turns that into isEndGame, after which just the results card is kept
 * current. The match deadline and the ghost run on through a pause. The buttons that leave the
 * match set timeScale back to 1 before loading a scene.
 */
#include "match/match_manager.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "frontend/best_score_label.hpp"
#include "game/match_plan.hpp"
#include "game/progress.hpp"
#include "game/replay_offer.hpp"
#include "match/codecs.hpp"
#include "match/leaderboard_row.hpp"
#include "platform/data/time_fields.hpp"
#include "platform/input/input.hpp"
#include "platform/store/store.hpp"
#include "player/player.hpp"
#include "rivals/rival.hpp"
#include "services/ad_controller.hpp"

namespace chomp {

void MatchManager::describe(TypeBuilder<MatchManager>& t) {
    // These names must match what onSetUp and respawnCheck ask tryLoadTemplate for: "enemy" plus a
    // number from 0 to 4, and "dead_fx".
    t.copiesInPlay({"enemy0", "enemy1", "enemy2", "enemy3", "enemy4", "dead_fx"});
    t.field("scoreText", &MatchManager::scoreText)
        .field("scoreAddCount", &MatchManager::scoreAddCount)
        .field("scoreAddEnemyCount", &MatchManager::scoreAddEnemyCount)
        .field("scoreLevelCount", &MatchManager::scoreLevelCount)
        .field("cameraField", &MatchManager::cameraField)
        .field("scaleNum", &MatchManager::scaleNum)
        .field("listPlayers", &MatchManager::listPlayers)
        .field("Coin_Txt", &MatchManager::Coin_Txt)
        .field("timeShowText", &MatchManager::timeShowText)
        .field("timeGame", &MatchManager::timeGame)
        .field("gameOverUI", &MatchManager::gameOverUI)
        .field("enemyCount", &MatchManager::enemyCount)
        .field("enemyName", &MatchManager::enemyName)
        .field("createEnemyAgainCD", &MatchManager::createEnemyAgainCD)
        .field("timeLastUI", &MatchManager::timeLastUI)
        .field("timeTemp", &MatchManager::timeTemp)
        .field("player", &MatchManager::player)
        .field("gameOverDO", &MatchManager::gameOverDO)
        .field("isEndGame", &MatchManager::isEndGame)
        .field("lastTime", &MatchManager::lastTime)
        .field("nowTime", &MatchManager::nowTime)
        .field("textTime", &MatchManager::textTime)
        .field("Level_Txt", &MatchManager::Level_Txt)
        .field("ScorePanelItem", &MatchManager::ScorePanelItem)
        .field("parentRank", &MatchManager::parentRank)
        .field("listScores", &MatchManager::listScores)
        .field("listEnemyRealtimes", &MatchManager::listEnemyRealtimes)
        .field("listObjectRanks", &MatchManager::listObjectRanks)
        .field("listGameData", &MatchManager::listGameData)
        .field("currentTYPEGAMEOVER", &MatchManager::currentTYPEGAMEOVER)
        .field("pauseUI", &MatchManager::pauseUI)
        .field("pauseClockText", &MatchManager::pauseClockText)
        .field("coinsEarnedText", &MatchManager::coinsEarnedText)
        .field("shareButton", &MatchManager::shareButton)
        .field("restartButton", &MatchManager::restartButton)
        .field("replayButton", &MatchManager::replayButton);
    t.action("btnRestart", &MatchManager::btnRestart)
        .action("btnNext", &MatchManager::btnNext)
        .action("btnMain", &MatchManager::btnMain)
        .action("pauseBtn", &MatchManager::pauseBtn)
        .action("resumPauseBtn", &MatchManager::resumPauseBtn)
        .action("shopBtn", &MatchManager::shopBtn)
        .action("shopNoAdsBtn", &MatchManager::shopNoAdsBtn)
        .action("shareBtn", &MatchManager::shareBtn)
        .action("replayBtn", &MatchManager::replayBtn);
}

// ---- Set-up ---------------------------------------------------------------------------

void MatchManager::enemyNameCheck() {
    // Replaces whatever list the field held. There are 33 names, and onSetUp divides that count
    // among the rivals. In the first name of the last line the escape takes exactly four hex
    // digits, so it ends at the C and "ystery" is plain text.
    enemyName = {"Shine",        "Tracy",     "Kobe",         "Lucifer mike", "tigerman",
                 "SPIKE",        "Alexander", "eggegger",     "Jigsaw",       "super boy",
                 "Hornnie",      "jacquelyn", "Paul",         "Iverson",      "Tracy",
                 "Luis",         "THEBALM",   "Cowboy St",    "horizon",      "Chistian",
                 "Virginia",     "Vaughan",   "Killer Blade", "Cedric",       "Kevin",
                 "Mo Maek",      "Conclude",  "Ace Killek",   "Machine gun",  "Favorties",
                 "\u039Cystery", "Spherica",  "Saint Soldier"};
}

// Gives a rival the match's own scoring and scaling values. Both places that create rivals call
// it, so a new shared setting added here reaches the starting rivals and the respawned ones alike.
void MatchManager::hookUpRival(Rival& e) {
    e.scoreAddCount = scoreAddCount;
    e.scoreLevelCount = scoreLevelCount;
    e.scaleNum = scaleNum;
}

void MatchManager::onCreate() {
    listScores.clear();
    // LoadRankRealtime builds the board's rows when this list is empty, so anything left in it
    // would be taken for rows already made.
    listObjectRanks.clear();
    listGameData.clear();
}

void MatchManager::onSetUp() {
    Engine& en = engine();
    Random& rnd = random();

    int sel = Progress(store()).chosenCharacter();
    // Compared in 64 bits, so a stored choice that is negative or past the end simply matches no
    // entry.
    for (size_t i = 0; i < listPlayers.size(); ++i)
        if (GameObject* p = listPlayers[i].get()) p->setActive(int64_t(i) == sel);

    listGameData.clear();
    listGameData.emplace_back(1, 45.0f, 3);
    listGameData.emplace_back(2, 45.0f, 5);
    listGameData.emplace_back(3, 45.0f, 5);
    listGameData.emplace_back(4, 60.0f, 7);
    listGameData.emplace_back(5, 90.0f, 7);
    listGameData.emplace_back(6, 90.0f, 9);
    listGameData.emplace_back(7, 90.0f, 9);
    listGameData.emplace_back(8, 90.0f, 10);
    listGameData.emplace_back(9, 90.0f, 10);
    listGameData.emplace_back(10, 90.0f, 10);

    enemyNameCheck();

    player = en.findWithTag("Player");
    if (auto* pc = player ? player->getComponent<Player>() : nullptr) {
        pc->scoreAddCount = scoreAddCount;
        pc->scoreAddEnemyCount = scoreAddEnemyCount;
        pc->scoreLevelCount = scoreLevelCount;
        pc->cameraField = cameraField;
        pc->scaleNum = scaleNum;
    } else {
        log().error("gameManage: no object tagged \"Player\" with a playerControl");
    }

    // The stage only grows but the store may hold anything: a negative value takes the
    // first row, and the label is counted in 64 bits so the largest stage does not wrap.
    int stage = Progress(store()).stage();
    // An active plan decides the stage for this match in place of the saved one. The saved stage
    // is not written here, so a daily arena or a race leaves it as it was.
    MatchPlan* plan = MatchPlan::of(en);
    if (plan && plan->active()) {
        planMode_ = plan->mode;
        stage = plan->stage;
    }
    if (Level_Txt) {
        const char* mode = planMode_ == MatchPlan::Mode::Daily  ? "Daily: "
                           : planMode_ == MatchPlan::Mode::Race ? "Race: "
                                                                : "";
        Level_Txt->text = mode + std::string("Level ") + std::to_string(int64_t(stage) + 1);
    }
    // The bounds 0 and 9 stand for the ten rows added above and must change with them. Stage 12 is
    // labelled "Level 13" but plays the tenth row: 90 seconds and 10 rivals.
    const StageRow& row = listGameData[size_t(std::clamp(stage, 0, 9))];
    timeGame = row.TimeGame();
    enemyCount = row.NumberEnemyAI();

    std::vector<GameObject*> points = en.findAllWithTag("enemyCreatPoint");
    // Picks which rival gets indexEnemy 1; the one created after it gets 2. With three rivals and
    // t = 2 the third gets 1 and none gets 2.
    int t = rnd.rangeInt(0, 3);
    if (points.empty() && enemyCount > 0)
        log().error(
            "gameManage: no rival spawn point tagged \"enemyCreatPoint\"; no rivals placed");
    for (int i = 0; !points.empty() && i < enemyCount; ++i) {
        // The result is used directly as an index, so this relies on rangeInt leaving out its
        // upper bound.
        int u = rnd.rangeInt(0, int(points.size()));
        int k = rnd.rangeInt(0, 5);
        TemplateRef tmpl = en.tryLoadTemplate("enemy" + std::to_string(k));
        GameObject* rival =
            tmpl ? en.instantiate(tmpl, points[size_t(u)]->position(), identityQuat()) : nullptr;
        Rival* e = rival ? rival->getComponent<Rival>() : nullptr;
        if (rival && !e)
            log().error("gameManage: rival template enemy" + std::to_string(k) +
                        " has no enemy component");
        // Flag and name are drawn before e is checked, so a rival that could not be made uses up
        // the same draws here as one that was.
        int flag = rnd.rangeInt(0, 10);
        // Gives each rival its own slice of the names. With 5 rivals v is 33 / 5 = 6: the first
        // draws from 0 to 5, the second from 6 to 11, and 30 to 32 go unused at set-up. The slices
        // do not overlap, though "Tracy" is in the list twice. The division is inside the loop, so
        // enemyCount is above zero here, and the table's largest count of 10 keeps v at 3 or more.
        int v = int(enemyName.size()) / enemyCount;
        int nameIndex = rnd.rangeInt(i * v, i * v + v);
        if (!e) continue;
        e->indexFlag = flag;
        // Kept inactive while its fields are filled in and switched on again at the end of the
        // pass.
        rival->setActive(false);
        if (i == t)
            e->indexEnemy = 1;
        else if (i == t + 1)
            e->indexEnemy = 2;
        hookUpRival(*e);
        e->enemyName = enemyName[size_t(nameIndex)];
        // Takes the point out of later tag searches, so respawnCheck chooses among points not used
        // here. The list held by this loop is not fetched again.
        points[size_t(u)]->setTag("Untagged");
        rival->setActive(true);
    }

    // Start of the match clock; onFrame derives the deadline from it.
    lastTime = en.clock().now();
    coinsAtStart_ = Progress(store()).coins();
    // The next rival check is timed by time().time, unlike the match deadline, which is read from
    // the engine's clock.
    timeTemp = float(time().time) + createEnemyAgainCD;

    // The ghost comes first because LoadRankRealtime fixes the number of rows when it first builds
    // the board, and a race needs one more.
    if (plan && plan->mode == MatchPlan::Mode::Race && plan->ghost) startGhost(*plan->ghost);
    LoadRankRealtime();
}

// ---- The ghost ------------------------------------------------------------------------

AdController* MatchManager::ads() {
    // The program's one controller, never one of another engine's (a ghost's match ends
    // without showing the player an advert).
    AdController* a = AdController::instance;
    return a && &a->engine() == &engine() ? a : nullptr;
}

// Leaves ghost_ empty when the entry has no start function or that function returns nothing;
// stepGhost and finishGhost then do nothing. The closing stepGhost fills ghostView_ at once, so
// the first board already has a score to show.
void MatchManager::startGhost(const GhostEntry& g) {
    if (!g.start) return;
    ghost_ = g.start();
    if (!ghost_) return;
    ghostName_ = g.name.empty() ? "Ghost" : g.name;
    ghostStart_ = time().unscaledTime;
    ghostShark_ = std::make_unique<GhostShark>(engine(), g.character, ghostName_);
    stepGhost();
}

void MatchManager::stepGhost() {
    if (!ghost_) return;
    // Passes the whole time since the start, not the length of this frame. Being unscaled, it
    // keeps the ghost level with the match clock through a pause.
    ghost_->advanceTo(time().unscaledTime - ghostStart_);
    ghostView_ = ghost_->view();
    if (ghostShark_) ghostShark_->follow(ghostView_);
}

// The race is decided on the ghost's whole match: when the player's ends first, the ghost's
// recording is played out at once (headless, a few milliseconds a second of match).
void MatchManager::finishGhost() {
    if (!ghost_) return;
    // A time far beyond the longest match in the table, 90 seconds. stepGhost does not move the
    // view back afterwards, because onFrame returns before reaching it once gameOverDO is set.
    ghost_->advanceTo(1e9);
    ghostView_ = ghost_->view();
    if (ghostShark_) ghostShark_->follow(ghostView_);
}

// Gives 1 when the player leads, -1 when the ghost does and 0 for a tie; 120 against 90 gives 1. A
// missing player counts as 0 points. The answer is final once finishGhost has run, since before
// that ghostView_ holds the score at the current moment.
int MatchManager::raceOutcome() const {
    Eater* pc = Eater::on(player.get());
    int mine = pc ? pc->points() : 0;
    return mine > ghostView_.score ? 1 : mine < ghostView_.score ? -1 : 0;
}

std::string MatchManager::raceVerdict() const {
    switch (raceOutcome()) {
        case 1:
            return "You beat " + ghostName_ + "!";
        case -1:
            return ghostName_ + " won the race";
        default:
            return "A tie with " + ghostName_;
    }
}

// ---- Frame step -----------------------------------------------------------------------

void MatchManager::respawnCheck() {
    Engine& en = engine();
    Random& rnd = random();
    // Adds at most one rival per call, so a match short of three needs three checks,
    // createEnemyAgainCD apart, to fill up again.
    if (int64_t(en.countWithTag("enemy")) < enemyCount) {
        std::vector<GameObject*> points = en.findAllWithTag("enemyCreatPoint");
        // Every spawn point may have been used at set-up: this respawn is skipped and the
        // check re-armed.
        if (!points.empty()) {
            int a = rnd.rangeInt(0, int(points.size()));
            int k = rnd.rangeInt(0, 5);
            TemplateRef tmpl = en.tryLoadTemplate("enemy" + std::to_string(k));
            if (tmpl) {
                GameObject* rival =
                    en.instantiate(tmpl, points[size_t(a)]->position(), identityQuat());
                if (auto* e = rival->getComponent<Rival>()) {
                    e->indexFlag = rnd.rangeInt(0, 10);
                    hookUpRival(*e);
                    int n = rnd.rangeInt(0, int(enemyName.size()));
                    // The test covers an empty name list, where there is nothing to index; the
                    // rival then keeps the name from its template.
                    if (n < int(enemyName.size())) e->enemyName = enemyName[size_t(n)];
                } else {
                    log().error("gameManage: rival template enemy" + std::to_string(k) +
                                " has no enemy component");
                }
                if (TemplateRef fx = en.tryLoadTemplate("dead_fx"))
                    en.instantiate(fx, rival->position(), identityQuat());
            }
        }
    }
    // Re-armed whether or not a rival was made, so a missing template or spawn point is tried
    // again after the same wait, not on the next frame.
    timeTemp = float(time().time) + createEnemyAgainCD;
}

void MatchManager::onFrame() {
    if (isEndGame) {
        // A bite already under way, or a coin it dropped, may still land: the results card
        // follows, as the HUD does.
        showFinalScore();
        showCoinsEarned();
        return;
    }
    backKey();
    pauseInBackground();

    Eater* pc = Eater::on(player.get());
    // Two ways to end: gameOver has run, or the player has left the match without it. In the
    // second case gameOverDO stays false and no results card was opened. A player still in the
    // match after gameOver is taken out here, one frame later.
    if (gameOverDO || (pc && pc->outOfMatch())) {
        isEndGame = true;
        if (pc && !pc->outOfMatch()) pc->leaveMatch();
        return;
    }

    if (float(time().time) > timeTemp) respawnCheck();
    stepGhost();

    using Clock = DateTime::clock;
    // Despite its name nowTime is the moment the match ends: start plus timeGame. Working from a
    // fixed deadline, not a sum of frame times, keeps slow frames and pauses from stretching the
    // match.
    nowTime = lastTime + std::chrono::duration_cast<Clock::duration>(Duration(timeGame));
    Clock::duration left = nowTime - engine().clock().now();
    textTime = left;
    if (left <= Clock::duration::zero()) {
        currentTYPEGAMEOVER = MatchEnd::ENDTIME;
        gameOver();
    } else {
        // Cut to whole seconds, not rounded: 10.9 left reads 10. With 90 left the clock reads
        // 1:30.
        int64_t whole = std::chrono::duration_cast<std::chrono::seconds>(left).count();
        std::string seconds = std::to_string(whole % 60);
        std::string clock = std::to_string((whole / 60) % 60) + ":" + seconds;
        if (timeShowText) timeShowText->text = clock;
        // Pausing stops the game, not the match clock: the pause screen says so.
        if (pauseClockText) pauseClockText->text = "The clock keeps running: " + clock;
        if (textTime.count() <= 11.0) {
            if (GameObject* ui = timeLastUI.get()) {
                ui->setActive(true);
                if (GameObject* label = ui->findChild("timeLastText"))
                    if (auto* txt = label->getComponent<Text>()) txt->text = seconds;
            }
        }
    }

    if (Coin_Txt) Coin_Txt->text = std::to_string(Progress(store()).coins());
    LoadRankRealtime();
}

void MatchManager::showPlayerScore(int score) {
    if (scoreText) scoreText->text = "Score:" + std::to_string(score);
}

void MatchManager::playerDied() {
    // A death after the end was asked for (the clock ran out a frame ago) changes nothing:
    // one results screen, one advert.
    if (gameOverDO || isEndGame) return;
    currentTYPEGAMEOVER = MatchEnd::DIE;
    gameOver();
}

// Both callers make sure this runs once per match: playerDied tests the flags first, and onFrame
// returns before its time check once they are set. finishGhost goes first so that the ghost's
// score is final before the card opens.
void MatchManager::gameOver() {
    finishGhost();
    if (AdController* a = ads()) a->ShowInterstitial();
    gameOverDO = true;
    if (GameObject* ui = gameOverUI.get()) ui->setActive(true);
    if (auto* best = gameObject().getComponent<BestScoreLabel>()) {
        // Must be set before showScore; points that land later are passed on by showFinalScore
        // through raiseScore.
        if (Eater* pc = Eater::on(player.get())) best->score = pc->points();
        best->showScore();
    }
    if (timeShowText) timeShowText.object()->setActive(false);
    showCoinsEarned();
    // Beside Restart, what the program offers: its row is shared out, so nothing the program
    // adds covers the board above (which takes six rows in a race).
    MatchPlan* plan = MatchPlan::of(engine());
    // Restart takes the first slot even when it is null, because its layout is the measure for the
    // whole row. Without that layout, or with no second button, the row stays as the scene has it.
    std::vector<GameObject*> row{restartButton.get()};
    if (GameObject* share = shareButton.get(); share && plan && plan->share) row.push_back(share);
    if (GameObject* replay = replayButton.get(); replay && engine().system<ReplayOffer>())
        row.push_back(replay);
    auto* first = row[0] ? row[0]->getComponent<RectLayout>() : nullptr;
    if (first && row.size() > 1) {
        constexpr float kGap = 20;
        // Shares Restart's width among the buttons, taking its position as its centre. Width 320
        // at 0 with two buttons: at is -160, each is (320 - 20) / 2 = 150, and the centres fall at
        // -85 and 85. The values are copied before the loop because its first pass resizes Restart
        // itself.
        const float width = first->sizeDelta.x, at = first->anchoredPosition.x - width / 2;
        const float each = (width - kGap * float(row.size() - 1)) / float(row.size());
        const Vec2 size(each, first->sizeDelta.y);
        const float y = first->anchoredPosition.y;
        for (size_t i = 0; i < row.size(); ++i) {
            if (!row[i]) continue;
            row[i]->setActive(true);
            if (auto* r = row[i]->getComponent<RectLayout>()) {
                r->anchoredPosition = Vec2(at + each / 2 + float(i) * (each + kGap), y);
                r->sizeDelta = size;
            }
            if (auto* t = row[i]->getComponent<Text>()) t->shrinkToFit = true;
        }
    }
}

void MatchManager::shareBtn() {
    if (MatchPlan* plan = MatchPlan::of(engine()); plan && plan->share) plan->share(engine());
}

void MatchManager::replayBtn() {
    if (auto* offer = engine().system<ReplayOffer>(); offer && offer->play) offer->play();
}

void MatchManager::showFinalScore() {
    // This is the end where the player left the match without gameOver.
    if (!gameOverDO) return;  // no results card
    Eater* pc = Eater::on(player.get());
    if (auto* best = gameObject().getComponent<BestScoreLabel>(); best && pc)
        best->raiseScore(pc->points());
}

// The coins this match brought in, and the saved total the HUD shows.
void MatchManager::showCoinsEarned() {
    if (!coinsEarnedText) return;
    int32_t total = Progress(store()).coins();
    // Widened before subtracting so that the difference cannot overflow. From 40 coins at the
    // start to 47 now it reads "+7 (47 in all)".
    coinsEarnedText->text = "+" + std::to_string(int64_t(total) - coinsAtStart_) + " (" +
                            std::to_string(total) + " in all)";
}

// ---- Leaderboard ----------------------------------------------------------------------

std::string MatchManager::GetNumberSTTByIndex(int index) {
    switch (index) {
        case 1:
            return "1st";
        case 2:
            return "2nd";
        case 3:
            return "3rd";
        default:
            return std::to_string(index) + "th";
    }
}

void MatchManager::SortRank(int length, std::vector<RankEntry>& list) {
    // Stores the place in listEnemyRealtimes, not in the ranking, because objects without an Eater
    // are skipped and the two can differ. LeaderboardRow::fill uses that index to find the rival
    // again.
    for (int i = 0; i < length && size_t(i) < listEnemyRealtimes.size(); ++i)
        if (GameObject* o = listEnemyRealtimes[size_t(i)].get())
            if (Eater* e = Eater::on(o)) list.emplace_back(i, e->points());
    Eater* pc = Eater::on(player.get());
    // The player goes in last, and the sort swaps on a strictly lower score. A tie for first place
    // therefore goes to the rival: with 10 points each, the player is second and levelComplete is
    // false.
    list.emplace_back(-1, pc ? pc->points() : 0);
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[i].Score() < list[j].Score()) std::swap(list[i], list[j]);
}

void MatchManager::fillRow(LeaderboardRow& row, int position, const RankEntry& entry) {
    row.fill(GetNumberSTTByIndex(position + 1), entry, listEnemyRealtimes, true);
    // Comes after fill, which sets the player's or the normal colour, so first place shows
    // Top1Color whoever holds it.
    if (position == 0) row.setTextColor(row.Top1Color);
}

void MatchManager::LoadRankRealtime() {
    // Rebuilt together with listScores, whose indexes point into this list; refreshing one alone
    // would put names beside the wrong scores.
    listEnemyRealtimes.clear();
    for (GameObject* o : engine().findAllWithTag("enemy")) listEnemyRealtimes.emplace_back(o);
    listScores = {};
    // Every live rival is ranked: the board shows the best four and the player, and first
    // place means first of all.
    size_t n = listEnemyRealtimes.size();
    if (n >= 1) SortRank(int(n), listScores);
    std::vector<size_t> shown = boardPositions();
    // The ghost's row, unranked, just below the player's.
    const size_t rows = shown.size() + (racing() ? 1 : 0);
    // Maps a row on screen to a ranking position, leaving room for the ghost. With the player
    // second in a race, rows 0 and 1 show the first two entries, row 2 the ghost, and row 3 goes
    // back one to entry 2. If no entry is the player's, playerAt stays past the end and the ghost
    // is not drawn.
    auto fillAt = [&](size_t i, LeaderboardRow& row) {
        size_t playerAt = shown.size();
        for (size_t k = 0; k < shown.size(); ++k)
            if (listScores[shown[k]].Index() == -1) playerAt = k;
        if (racing() && i == playerAt + 1)
            row.fillGhost(ghostName_, ghostView_.score);
        else {
            size_t k = racing() && i > playerAt ? i - 1 : i;
            if (k < shown.size()) fillRow(row, int(shown[k]), listScores[shown[k]]);
        }
    };

    if (listObjectRanks.empty()) {
        if (listScores.empty()) return;
        GameObject* src = ScorePanelItem.get();
        GameObject* parent = parentRank.get();
        if (!src || !parent) {
            if (!rowTemplateWarned_)
                log().error("gameManage: the leaderboard needs ScorePanelItem and parentRank");
            rowTemplateWarned_ = true;
            return;
        }
        // Runs once per match; later refreshes write into these same rows and add none. A row is
        // listed even if it lacks a LeaderboardRow, so list positions keep matching rows on
        // screen.
        for (size_t i = 0; i < rows; ++i) {
            GameObject* rowObj = engine().instantiate(src, src->position(), src->rotation());
            rowObj->setParent(parent, true);
            rowObj->setLocalScale(Vec3(1));
            rowObj->setActive(true);
            listObjectRanks.emplace_back(rowObj);
            if (auto* row = rowObj->getComponent<LeaderboardRow>()) fillAt(i, *row);
        }
        return;
    }
    for (size_t i = 0; i < rows && i < listObjectRanks.size(); ++i)
        if (GameObject* rowObj = listObjectRanks[i].get())
            if (auto* row = rowObj->getComponent<LeaderboardRow>()) fillAt(i, *row);
}

// Returns ranking positions, not entries, so a row can show its true place. If the board has five
// rows and the player is eighth, the result is 0, 1, 2, 3, 7 and the last row reads "8th". The
// second loop runs just when the board is full, so back() has an element.
std::vector<size_t> MatchManager::boardPositions() const {
    std::vector<size_t> shown;
    for (size_t i = 0; i < listScores.size() && i < kBoardRows; ++i) shown.push_back(i);
    // Lower down, the player takes the last row, with its own place.
    for (size_t i = kBoardRows; i < listScores.size(); ++i)
        if (listScores[i].Index() == -1) shown.back() = i;
    return shown;
}

// Judges by the last ranking made, which is refreshed at the end of the frame in which time runs
// out and not after that. Dying does not count as complete, whatever the place, and neither does
// an empty ranking.
bool MatchManager::levelComplete() const {
    return currentTYPEGAMEOVER == MatchEnd::ENDTIME && !listScores.empty() &&
           listScores[0].Index() == -1;
}

// The phone's Back key during a match pauses it, and on the pause overlay resumes it.
void MatchManager::backKey() {
    InputSystem* in = engine().system<InputSystem>();
    if (!in || !in->backPressed()) return;
    in->takeBack();
    GameObject* ui = pauseUI.get();
    if (ui && ui->activeSelf())
        resumPauseBtn();
    else
        pauseBtn();
}

// An app sent to the background (a hidden browser page, another app on a phone) finds its
// match paused on return, as the pause button leaves it but without the advert. The match
// clock runs on, as it does while paused.
void MatchManager::pauseInBackground() {
    InputSystem* in = engine().system<InputSystem>();
    GameObject* ui = pauseUI.get();
    if (!in || !in->wentToBackground || (ui && ui->activeSelf())) return;
    if (ui) ui->setActive(true);
    engine().time().timeScale = 0;
}

// ---- Buttons --------------------------------------------------------------------------

void MatchManager::btnRestart() {
    if (AdController* a = ads()) a->HideBanner();
    // The pause overlay leaves timeScale at 0, so it is put back before the scene loads.
    engine().time().timeScale = 1;
    // The same daily arena or race again, from its seed.
    // The same daily arena or race again: the plan seeds the reload (MatchPlan).
    engine().loadScene(engine().sceneName());
}

void MatchManager::btnNext() {
    if (AdController* a = ads()) a->HideBanner();
    engine().time().timeScale = 1;
    // The stage only grows; at the top of the 32-bit range it stays there instead of
    // wrapping to a negative stage.
    if (MatchPlan* plan = MatchPlan::of(engine())) plan->clear();
    Progress progress(store());
    int32_t stage = progress.stage();
    progress.setStage(stage == std::numeric_limits<int32_t>::max() ? stage : stage + 1);
    engine().loadScene(engine().sceneName());
}

void MatchManager::btnMain() {
    if (AdController* a = ads()) a->HideBanner();
    engine().time().timeScale = 1;
    if (MatchPlan* plan = MatchPlan::of(engine())) plan->clear();
    engine().loadScene("main");
}

void MatchManager::pauseBtn() {
    if (AdController* a = ads()) a->ShowInterstitial();
    if (GameObject* ui = pauseUI.get()) ui->setActive(true);
    engine().time().timeScale = 0;
}

void MatchManager::resumPauseBtn() {
    if (AdController* a = ads()) a->HideBanner();
    if (GameObject* ui = pauseUI.get()) ui->setActive(false);
    engine().time().timeScale = 1;
}

void MatchManager::shopBtn() {
    if (AdController* a = ads()) a->HideBanner();
    if (MatchPlan* plan = MatchPlan::of(engine())) plan->clear();
    // The advert is the one difference from shopNoAdsBtn; a change to the other steps belongs in
    // both.
    if (AdController* a = ads()) a->ShowInterstitial();
    engine().time().timeScale = 1;
    engine().loadScene("shop");
}

void MatchManager::shopNoAdsBtn() {
    if (AdController* a = ads()) a->HideBanner();
    if (MatchPlan* plan = MatchPlan::of(engine())) plan->clear();
    engine().time().timeScale = 1;
    engine().loadScene("shop");
}

}  // namespace chomp

/*
 * Plays the game through its own input: beforeFrame feeds a queued tap in, and afterFrame looks at
 * what the frame made of it. afterFrame notices scene loads, follows a running match, checks for
 * lack of progress and, when no tap is pending, lets decide() queue the next one. A match passes
 * through startMatch, observeMatch and endMatch, which share cur_ and the flags inMatch_ and
 * matchDone_. Once problem_ is set or enough matches are played, afterFrame does nothing more.
 */
#include "app/series.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "frontend/carousel.hpp"
#include "frontend/shop.hpp"
#include "game/progress.hpp"
#include "game/tally.hpp"
#include "match/match_manager.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/data/json.hpp"
#include "platform/store/store.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/ui.hpp"
#include "player/player.hpp"
#include "rivals/rival.hpp"

namespace chomp {

namespace {

const char* reasonName(MatchEnd t) {
    switch (t) {
        case MatchEnd::DIE:
            return "DIE";
        case MatchEnd::ENDTIME:
            return "ENDTIME";
        default:
            return "NONE";
    }
}

// Puts each parent's name in front, so the root comes first: "Canvas/Panel/btnNext". Taps name
// their target this way.
std::string pathOf(const GameObject& o) {
    std::string path = o.name();
    for (const GameObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Looked up on each use instead of being held, because a restart reloads the scene. Callers check
// for null.
MatchManager* findManager(Engine& e) {
    GameObject* o = e.findWithTag("gameManage");
    return o ? o->getComponent<MatchManager>() : nullptr;
}

// The on-screen rectangle of a UI object (x, y, width, height in pixels).
Vec4 rectOf(Engine& e, const GameObject& o) {
    return uilayout::xfOf(o, uiScreenSize(e)).screenRect();
}

bool unlocked(Store& s, int i) {
    return Progress(s).characterUnlocked(i);
}

}  // namespace

// Counts scene loads: restart and next stage reload the scene of the same name.
struct MatchSeries::SceneLoads : EngineSystem {
    // Starts at 0 while seenLoads_ starts at -1, so the first afterFrame takes the current scene
    // as new even if no load was counted.
    long count = 0;
    void onSceneLoaded(Engine&) override { ++count; }
};

// The second number in statm is the resident size in pages: 5000 pages of 4096 bytes give 5000 * 4
// = 20000 KiB. A failed open or a short read gives 0.
long residentKB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    int n = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Flushes after the line, so finished matches are handed on even if a later one stops the run. A
// missing seed, death or price becomes null.
void writeMatchLine(std::ostream& out, std::optional<uint64_t> seed, const MatchRecord& m) {
    Json j = Json::object();
    j["seed"] = seed ? Json(*seed) : Json();
    j["match"] = m.match;
    j["stage"] = m.stage;
    j["length"] = std::round(m.length * 100) / 100;
    j["reason"] = m.reason;
    j["rank"] = m.rank;
    j["complete"] = m.complete;
    j["score"] = m.score;
    j["maxLevel"] = m.maxLevel;
    j["ate"] = Json::object();
    for (auto& [kind, n] : m.ate) j["ate"][kind] = n;
    j["coins"] = m.coins;
    j["damage"] = m.damage;
    j["death"] = m.death.empty() ? Json() : Json(m.death);
    j["leaderboard"] = Json::array();
    for (auto& [name, score] : m.leaderboard)
        j["leaderboard"].push_back({{"name", name}, {"score", score}});
    j["wall"] = std::round(m.wall * 10000) / 10000;
    j["rssKB"] = m.rssKB;
    j["scoreOverTime"] = Json::array();
    for (auto& [t, s] : m.scoreOverTime) j["scoreOverTime"].push_back({t, s});
    j["pilot"] = m.pilot;
    j["rankOverTime"] = Json::array();
    for (auto& [t, r] : m.rankOverTime) j["rankOverTime"].push_back({t, r});
    j["leadChanges"] = m.leadChanges;
    j["unlocked"] = m.unlocked;
    j["price"] = m.price > 0 ? Json(m.price) : Json();
    j["rivalSpeed"] = std::round(m.rivalSpeed * 100) / 100;
    j["rivalBaseSpeed"] = std::round(m.rivalBaseSpeed * 100) / 100;
    j["rivalAteRival"] = m.rivalAteRival;
    // Indent -1 keeps the object on one line, and the replace handler puts a substitute character
    // for invalid UTF-8 in a name, where the default handler would throw.
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    out.flush();
}

MatchSeries::MatchSeries(Engine& e, SeriesOptions o, Feed feed)
    : e_(e), o_(std::move(o)), feed_(std::move(feed)) {
    tally_ = e_.system<EatTally>();
    if (!tally_) tally_ = e_.addSystem(std::make_unique<EatTally>());
    loads_ = e_.addSystem(std::make_unique<SceneLoads>());
}

MatchSeries::~MatchSeries() = default;

double MatchSeries::now() const {
    return e_.time().unscaledTime;
}

void MatchSeries::stuck(const std::string& where) {
    if (problem_.empty())
        problem_ = "the series is stuck " + where + " (match " + std::to_string(played_ + 1) +
                   ", scene \"" + e_.sceneName() + "\")";
}

// ---- Taps -----------------------------------------------------------------------------

// Presses the button on screen bound to that action (and argument, and component when
// given) with a tap at its centre; false when no such button is on screen.
bool MatchSeries::press(const std::string& action, std::optional<int> arg,
                        const std::string& component) {
    const GameObject* found = nullptr;
    e_.forEachOfType<Button>([&](Button& b) {
        if (found || !b.interactable || !b.gameObject().activeInHierarchy() || !b.enabled()) return;
        for (const ActionBinding& a : b.onClick)
            if (a.action == action && (!arg || a.argument == arg) &&
                (component.empty() || a.component == component))
                found = &b.gameObject();
    });
    if (!found) return false;
    // Nothing is pressed yet: the tap is queued in tap_, and beforeFrame feeds it from the next
    // frame on, finding the button again by its path.
    InputStep step;
    step.at = now();
    step.kind = InputStep::Kind::Tap;
    step.target = pathOf(*found);
    tap_ = std::make_unique<InputScript>(std::vector<InputStep>{step});
    tapping_ = action;
    e_.log().debug("Series: pressing " + action + " at " + step.target);
    return true;
}

// A house ad over the game takes every touch: close it once its close button shows, and
// press nothing under it until then. True while an ad is up.
bool MatchSeries::closeAd() {
    bool up = false;
    for (GameObject* root : e_.roots())
        if (root->activeInHierarchy() && root->getComponent("HouseAdView")) up = true;
    return press("close", std::nullopt, "HouseAdView") || up;
}

void MatchSeries::beforeFrame(float dt) {
    if (!tap_) return;
    int before = tap_->failures();
    feed_(*tap_, dt);
    // Tested before done(), so a failed tap never clears the failure count. The tap is dropped and
    // decide() chooses afresh after the pause; three failures without a completed tap between them
    // stop the series.
    if (tap_->failures() > before) {
        if (++failedTaps_ >= 3) stuck("pressing " + tapping_ + ": its button is not on screen");
        tap_.reset();
        nextTapAt_ = now() + o_.secondsBeforeTap;
        return;
    }
    if (tap_->done()) {
        tap_.reset();
        failedTaps_ = 0;
        nextTapAt_ = now() + o_.secondsBeforeTap;
    }
}

// ---- The flow -------------------------------------------------------------------------

void MatchSeries::afterFrame() {
    if (!problem_.empty() || finished()) return;
    // A reload of the same scene leaves the name unchanged and shows only in the count. Any change
    // restarts the progress timer and the tap pause, and drops the state of the last match.
    if (loads_->count != seenLoads_ || e_.sceneName() != scene_) {
        seenLoads_ = loads_->count;
        scene_ = e_.sceneName();
        progressAt_ = now();
        nextTapAt_ = now() + o_.secondsBeforeTap;
        inMatch_ = matchDone_ = false;
        if (scene_ == "game") startMatch();
    }
    if (inMatch_ && !matchDone_) observeMatch();
    if (!problem_.empty() || finished()) return;

    double budget = o_.stuckAfter;
    // During a match progressAt_ stands still, so the match's own time is added: with stuckAfter
    // 60 and timeGame 90 it may take 150 unscaled seconds.
    if (inMatch_ && !matchDone_)
        if (MatchManager* gm = findManager(e_)) budget += gm->timeGame;
    if (now() - progressAt_ > budget) {
        stuck(inMatch_ && !matchDone_ ? "in a match that does not end"
                                      : "on a screen it cannot leave");
        return;
    }
    if (!tap_ && now() >= nextTapAt_) decide();
}

// Returns the lowest index that is locked and affordable, not the cheapest; coins equal to the
// price are enough. -1 means there is nothing to buy, no store, or no shopper.
int MatchSeries::affordableLocked() const {
    if (!o_.shopper || !e_.hasStore()) return -1;
    Store& s = e_.store();
    int32_t coins = Progress(s).coins();
    for (int i = 0; i < 8; ++i)
        if (!unlocked(s, i) && coins >= Shop::kPrices[i]) return i;
    return -1;
}

// Runs each frame once the pause is over, until a press queues a tap. A press that finds no button
// is tried again next frame.
void MatchSeries::decide() {
    if (closeAd()) return;
    const std::string& scene = scene_;
    if (scene == "main") {
        if (affordableLocked() >= 0 && !leftShopEmptyHanded_)
            press("PressShop");
        else
            press("btnStart");
        return;
    }
    if (scene == "Shop" || scene == "shop") {
        shop();
        return;
    }
    if (scene == "game" && inMatch_ && matchDone_) {
        const MatchRecord& last = lastRecord_;
        std::string next = wantShop_ ? "btnMain" : last.complete ? "btnNext" : "btnRestart";
        // Without a results screen (none should be missing) the pause overlay has the same
        // buttons.
        if (!press(next)) press("pauseBtn");
    }
    // The splash moves on by itself; anything else waits for the stuck check.
}

// In the shop: page the carousel to the character to buy, buy it, then go Back.
void MatchSeries::shop() {
    // Worked out again on each call from the saved coins and unlocks, so it leaves once nothing
    // more is affordable.
    int want = affordableLocked();
    leftShopEmptyHanded_ = false;
    if (want < 0) {
        press("PressBack");
        return;
    }
    const GameObject* buy = nullptr;
    e_.forEachOfType<Button>([&](Button& b) {
        for (const ActionBinding& a : b.onClick)
            if (a.action == "PressBuyPlayerByIndex" && a.argument == want &&
                b.gameObject().activeInHierarchy())
                buy = &b.gameObject();
    });
    const GameObject* view = nullptr;
    bool gliding = false;
    e_.forEachOfType<Carousel>([&](Carousel& s) {
        if (!s.gameObject().activeInHierarchy()) return;
        view = &s.gameObject();
        gliding = s.lerp;
    });
    if (!buy || !view) {
        // Nothing to press for it: leave, and do not come back before the next match.
        leftShopEmptyHanded_ = true;
        press("PressBack");
        return;
    }
    // While the carousel glides the button's position is still changing; waiting queues no tap, so
    // the next frame looks again.
    if (gliding) return;
    Vec4 b = rectOf(e_, *buy), v = rectOf(e_, *view);
    // Compares the button's centre with the view's edges. With a view from 100 to 500, a button at
    // 520 that is 200 wide has its centre at 620 and needs NextPage; at 250 the centre is 350 and
    // it is bought.
    float cx = b.x + b.z / 2;
    if (cx < v.x)
        press("PreviousPage");
    else if (cx > v.x + v.z)
        press("NextPage");
    else
        press("PressBuyPlayerByIndex", want);
}

// ---- One match ------------------------------------------------------------------------

void MatchSeries::startMatch() {
    MatchManager* gm = findManager(e_);
    if (!gm) return;
    inMatch_ = true;
    cur_ = MatchRecord{};
    cur_.match = played_ + 1;
    cur_.stage = e_.hasStore() ? Progress(e_.store()).stage() : 0;
    coinsAtStart_ = e_.hasStore() ? Progress(e_.store()).coins() : 0;
    auto* pc = gm->player ? gm->player->getComponent<Player>() : nullptr;
    lastHP_ = pc ? pc->currentHP : 0;
    startedAt_ = e_.time().time;
    nextSample_ = startedAt_;
    wallStart_ = std::chrono::steady_clock::now();
    tally_->ate.clear();
    tally_->rivalsEatenByRivals = 0;
    cur_.pilot = !e_.hasFlag("autopilot") ? "idle"
                 : e_.hasFlag("careless") ? "careless"
                                          : "autopilot";
    leader_ = nullptr;
    rivalSpeedSum_ = rivalBaseSum_ = 0;
    rivalSamples_ = 0;
}

// The player's place on the board (from 1, 0 when it is empty) and who leads it.
static std::pair<int, const void*> boardPlace(const MatchManager& gm) {
    // The leader is given as an address used only for comparison: the rival's object, or the
    // manager itself standing for the player, who has index -1 and no entry in the rival list.
    int rank = 0;
    const void* leader = nullptr;
    for (size_t i = 0; i < gm.listScores.size(); ++i) {
        int index = gm.listScores[i].Index();
        const void* who = &gm;  // the player
        if (index >= 0 && size_t(index) < gm.listEnemyRealtimes.size())
            who = gm.listEnemyRealtimes[size_t(index)].get();
        if (i == 0) leader = who;
        if (index == -1) rank = int(i) + 1;
    }
    return {rank, leader};
}

void MatchSeries::observeMatch() {
    MatchManager* gm = findManager(e_);
    if (!gm) return;
    auto* pc = gm->player ? gm->player->getComponent<Player>() : nullptr;
    if (pc) {
        cur_.maxLevel = std::max(cur_.maxLevel, pc->scoreLevel);
        // Only drops are added up, so healing does not cancel damage: health going 100, 80, 90, 70
        // gives 20 + 20 = 40.
        if (pc->currentHP < lastHP_) cur_.damage += double(lastHP_) - double(pc->currentHP);
        lastHP_ = pc->currentHP;
        if (e_.time().time >= nextSample_) {
            double t = std::round((e_.time().time - startedAt_) * 10) / 10;
            cur_.scoreOverTime.emplace_back(t, pc->score);
            cur_.rankOverTime.emplace_back(t, boardPlace(*gm).first);
            sampleRivals();
            // Advances by a fixed second from the due time, not from now, so late frames do not
            // make the samples drift.
            nextSample_ += 1.0;
        }
    }
    // The first leader seen is stored without counting as a change, and a null one is ignored.
    if (const void* leader = boardPlace(*gm).second; leader && leader != leader_) {
        if (leader_) ++cur_.leadChanges;
        leader_ = leader;
    }
    if (gm->isEndGame) endMatch(*gm, pc);
}

// One sample of the rivals on the field: the means of their running and base speeds.
void MatchSeries::sampleRivals() {
    double run = 0, base = 0;
    int n = 0;
    e_.forEachOfType<Rival>([&](Rival& r) {
        if (!r.gameObject().activeInHierarchy()) return;
        run += r.runningSpeed();
        base += r.speed;
        ++n;
    });
    // With no rivals there is no sample, which avoids dividing by zero. Each sample has equal
    // weight: means of 4 and 6 average to 5 however many rivals each one covered.
    if (n == 0) return;
    rivalSpeedSum_ += run / n;
    rivalBaseSum_ += base / n;
    ++rivalSamples_;
}

void MatchSeries::endMatch(MatchManager& gm, Player* pc) {
    // Cleared only by a scene change, so a match is closed once although isEndGame may stay true.
    matchDone_ = true;
    MatchRecord& m = cur_;
    m.length = std::chrono::duration<double>(e_.clock().now() - gm.lastTime).count();
    m.reason = reasonName(gm.currentTYPEGAMEOVER);
    m.score = pc ? pc->score : 0;
    if (pc)
        m.scoreOverTime.emplace_back(std::round((e_.time().time - startedAt_) * 10) / 10,
                                     pc->score);
    std::string you = e_.hasStore() ? Progress(e_.store()).playerName() : "";
    if (you.empty()) you = "You";
    for (size_t i = 0; i < gm.listScores.size(); ++i) {
        const RankEntry& r = gm.listScores[i];
        std::string name = "Enemy";
        // Index -1 is the player. Any other negative index turns into a huge size_t and fails the
        // range test below, so the name stays "Enemy".
        if (r.Index() == -1) {
            name = you;
            m.rank = int(i) + 1;
        } else if (size_t(r.Index()) < gm.listEnemyRealtimes.size()) {
            if (GameObject* o = gm.listEnemyRealtimes[size_t(r.Index())].get())
                if (auto* en = o->getComponent<Rival>()) name = en->enemyName;
        }
        m.leaderboard.emplace_back(name, r.Score());
    }
    m.complete = gm.levelComplete();
    if (pc && pc->died) {
        // Indexed by the number of deathCause, so the order must follow that enum.
        static const char* const kDeaths[] = {"", "rival", "gunfire", "bomb"};
        m.death = kDeaths[int(pc->deathCause)];
    }
    m.ate = tally_->ate;
    m.rivalAteRival = tally_->rivalsEatenByRivals;
    if (rivalSamples_ > 0) {
        m.rivalSpeed = rivalSpeedSum_ / rivalSamples_;
        m.rivalBaseSpeed = rivalBaseSum_ / rivalSamples_;
    }
    if (e_.hasStore())
        for (int i = 0; i < 8; ++i) {
            // Ends with the cheapest locked price, 0 meaning none found yet: locked prices 500,
            // 200, 300 leave 200.
            if (unlocked(e_.store(), i))
                m.unlocked.push_back(i);
            else if (m.price == 0 || Shop::kPrices[i] < m.price)
                m.price = Shop::kPrices[i];
        }
    m.coins = (e_.hasStore() ? Progress(e_.store()).coins() : 0) - coinsAtStart_;
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    m.rssKB = residentKB();
    // From here finished() can be true. Restarting the progress timer gives the results screen its
    // own full wait.
    ++played_;
    progressAt_ = now();
    wantShop_ = affordableLocked() >= 0;
    e_.log().info("Match " + std::to_string(m.match) + ": stage " + std::to_string(m.stage + 1) +
                  ", " + m.reason + ", rank " + std::to_string(m.rank) + ", score " +
                  std::to_string(m.score) + ", resident " + std::to_string(m.rssKB) + " KiB");
    if (o_.report) writeMatchLine(*o_.report, o_.seed, m);
    lastRecord_ = m;
    if (!o_.report) records_.push_back(m);
}

}  // namespace chomp

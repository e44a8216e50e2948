// The player's creature: growth, scoring, pop-ups, sounds, name label, contacts, damage,
// death, and the steering, camera and autopilot around it.
#include "player/player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/harness.hpp"
#include "arena/edible.hpp"
#include "match/match_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"
#include "player/camera_follow.hpp"
#include "player/game_sounds.hpp"
#include "player/name_label.hpp"
#include "player/player_steering.hpp"
#include "rivals/rival.hpp"
#include "state_of.hpp"

namespace chomp {
namespace {

// The timed tests count frames in this step, so 50 frames are one second and changing the value
// shifts every window checked below.
constexpr float kDt = 0.02f;  // one physics step per frame

using test::stateOf;

// Compares the whole text and the level, not a part of the line, so counting "Die" does not pick
// up longer messages that contain the word.
int countLog(const Log& log, LogLevel level, const std::string& text) {
    int n = 0;
    for (auto& l : log.lines())
        if (l.level == level && l.text == text) ++n;
    return n;
}

// Looks only at objects without a parent. An effect attached to the player is not counted, which
// is how the tests tell "left in the world" from "follows the player".
int countRoots(Engine& e, const std::string& name) {
    int n = 0;
    for (GameObject* o : e.roots())
        if (o->name() == name) ++n;
    return n;
}

HarnessOptions fixtureAssets() {
    HarnessOptions o;
    o.assetsDir = std::string(CHOMP_TEST_DATA) + "/game/player_assets";
    return o;
}

// The raw pointers belong to the harness's engine and are null until start() has run. They are
// good only while this Arena and its scene live, so a test that needs a clean world builds a new
// Arena rather than loading again.
struct Arena {
    Harness h{fixtureAssets()};
    GameObject* playerObj = nullptr;
    Player* pc = nullptr;
    MatchManager* gm = nullptr;
    GameSounds* sr = nullptr;
    Camera* camera = nullptr;

    // Loads the arena and runs the first frame (the set-ups), handing the player the
    // manager's level table first, as the match set-up does.
    void start() {
        h.loadScene("player_arena");
        playerObj = h.engine.findWithTag("Player");
        pc = playerObj->getComponent<Player>();
        GameObject* m = h.engine.findWithTag("gameManage");
        gm = m->getComponent<MatchManager>();
        sr = m->getComponent<GameSounds>();
        camera = h.engine.findWithTag("MainCamera")->getComponent<Camera>();
        // These assignments share the manager's tables instead of copying their values. They come
        // before the first frame so that the player's set-up already finds them in place.
        pc->scoreAddCount = gm->scoreAddCount;
        pc->scoreAddEnemyCount = gm->scoreAddEnemyCount;
        pc->scoreLevelCount = gm->scoreLevelCount;
        pc->cameraField = gm->cameraField;
        pc->scaleNum = gm->scaleNum;
        h.frames(1, kDt);
    }

    // The template is itself a child of the canvas named PopUp, so the name alone is not enough.
    // The player's set-up switches the template off, and the active check then leaves only the
    // pop-ups on show.
    std::vector<GameObject*> popUps() {
        std::vector<GameObject*> out;
        GameObject* canvas = h.engine.find("Canvas");
        for (GameObject* c : canvas->children())
            if (c->name() == "PopUp" && c->activeSelf()) out.push_back(c);
        return out;
    }
    GameObject* label() { return h.engine.find("name"); }
    // Looked up on each call because the source does not exist until the first sound plays. The
    // result is null before that, and tests use the null to show that nothing has sounded.
    AudioSource* source() { return sr->gameObject().getComponent<AudioSource>(); }
    float size() const { return playerObj->localScale().x; }

    // A rival body that only the player's handler acts on (its own behaviour is off).
    GameObject* rivalAt(Vec3 at, float sizeAcross, int level) {
        GameObject* r =
            h.engine.instantiate(h.engine.loadTemplate("player_rival"), at, identityQuat());
        r->setLocalScale(Vec3(sizeAcross));
        r->getComponent<Rival>()->scoreLevel = level;
        return r;
    }
};

// GoogleTest builds a fresh fixture for each test, so levels, logs and destroyed objects do not
// carry over from one test to the next.
struct PlayerScene : ::testing::Test, Arena {
    void SetUp() override { start(); }
};

// ---- Set-up ---------------------------------------------------------------------------

TEST_F(PlayerScene, SetUpFindsItsPartsAndLeavesViewAndSizeAlone) {
    EXPECT_FLOAT_EQ(pc->currentHP, 100.0f);
    // Inner state is looked up by a name held in a string, so renaming the field in Player means
    // changing the string here as well.
    EXPECT_FLOAT_EQ(stateOf<float>(*pc, "scaleNumTemp"), 1.0f);
    // A reference to another object reads back as that object's name, so these two lines check
    // which objects the player linked itself to.
    EXPECT_EQ(stateOf<std::string>(*pc, "sr"), "Manager");
    EXPECT_EQ(stateOf<std::string>(*pc, "camera"), "Camera");
    EXPECT_FALSE(h.engine.find("Canvas/PopUp")->activeSelf());  // only a template now
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(size(), 1.0f);
    // The level table is the manager's own, not a copy.
    EXPECT_EQ(pc->scaleNum.get(), gm->scaleNum.get());
}

TEST(PlayerLabel, ShowsTheSavedNameAndHidesTheLevelLine) {
    for (std::string saved : {"Shark", ""}) {
        Harness h{fixtureAssets()};
        // The name has to be in the store before the scene loads, because the label's text is
        // checked after a single frame.
        if (!saved.empty()) h.store().setString("yourName", saved);
        h.loadScene("player_arena");
        h.frames(1, kDt);
        GameObject* label = h.engine.find("name");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->findChild("nameText")->getComponent<Text3D>()->text, saved);
        EXPECT_FALSE(label->child(1)->activeSelf());
        EXPECT_EQ(label->getComponent<NameLabel>()->parentObj.get(),
                  h.engine.findWithTag("Player"));
        Color c = label->findChild("nameText")->getComponent<Text3D>()->color;
        auto& list = label->getComponent<NameLabel>()->colorList;
        EXPECT_NE(std::find(list.begin(), list.end(), c), list.end());
    }
}

// ---- Scoring and levels ---------------------------------------------------------------

TEST_F(PlayerScene, LevelRisesOnlyAboveTheThresholdAndOneStepPerEvent) {
    // Thresholds 10, 30, 60, ..., 280 (last index 6); an object of level k is worth k + 1.
    struct Case {
        // Worked through: 9 + 1 = 10 is not above 10, so the level stays. 25 + 7 = 32 is above
        // both 10 and 30, yet the level goes from 0 to 1 only. 301 is above 280, but 6 is the last
        // index.
        int score, level, objLevel;
        int wantScore, wantLevel;
        const char* what;
    } cases[] = {
        {9, 0, 0, 10, 0, "equal to the threshold: no rise"},
        {10, 0, 0, 11, 1, "one above: rise"},
        {25, 0, 6, 32, 1, "past two thresholds: one rise"},
        {300, 6, 0, 301, 6, "above the last threshold: stays last"},
    };
    for (auto& c : cases) {
        pc->score = c.score;
        pc->scoreLevel = c.level;
        pc->objLevel = c.objLevel;
        // Without this wait, a growth or zoom flag still up from the case before would be read as
        // the result of this one.
        h.frames(200, kDt);  // let earlier smoothings settle
        pc->scoreAdd();
        EXPECT_EQ(pc->score, c.wantScore) << c.what;
        EXPECT_EQ(pc->scoreLevel, c.wantLevel) << c.what;
        // At the last level the level number cannot rise, yet passing the threshold still starts
        // growth and zoom again, so level 6 counts as a rise for the flags.
        bool rose = c.wantLevel != c.level || c.level == 6;
        EXPECT_EQ(stateOf<bool>(*pc, "scaleChangeDO"), rose) << c.what;
        EXPECT_EQ(stateOf<bool>(*pc, "cameraChangeDO"), rose) << c.what;
    }
    // The next event tests the next threshold with the total.
    pc->score = 32;
    // Here 32 + 1 = 33 is tested against the threshold for level 1, which is 30, and the level
    // goes to 2. This is how a score that passed two thresholds at once catches up on its next
    // event.
    pc->scoreLevel = 1;
    pc->objLevel = 0;
    pc->scoreAdd();
    EXPECT_EQ(pc->scoreLevel, 2);
}

TEST_F(PlayerScene, ScoreLabelAndLevelLabel) {
    pc->score = 117;
    pc->scoreLevel = 3;
    pc->objLevel = 2;
    pc->scoreAdd();
    // The score text is already right when scoreAdd returns. The level text is checked one frame
    // later. 117 + 3 = 120 also lifts the level from 3 to 4, and the label shows that number as it
    // stands.
    EXPECT_EQ(gm->scoreText->text, "Score:120");
    h.frames(1, kDt);
    EXPECT_EQ(h.engine.find("Canvas/Level")->getComponent<Text>()->text, "Lv.4");
}

TEST_F(PlayerScene, HeightIsHeldAtZero) {
    // Only the height is put back. The x and z given here must survive the frame, and no key is
    // down, so steering adds nothing.
    playerObj->setPosition({2, 3, 4});
    h.frames(1, kDt);
    EXPECT_EQ(playerObj->position(), Vec3(2, 0, 4));
}

// ---- Growth and zoom ------------------------------------------------------------------

TEST_F(PlayerScene, GrowthAndZoomStopShortOfTheTargetAndStay) {
    pc->score = 10;
    pc->scoreAdd();  // level 1: size 1.5, view 64
    ASSERT_EQ(pc->scoreLevel, 1);
    float lastSize = size(), lastView = camera->fieldOfView;
    int frames = 0;
    // Growth and zoom each drop their own flag when close enough, so the loop waits for both. The
    // cap of 1000 frames turns a flag that never drops into a failed assertion instead of a hang.
    while ((stateOf<bool>(*pc, "scaleChangeDO") || stateOf<bool>(*pc, "cameraChangeDO")) &&
           frames < 1000) {
        h.frames(1, kDt);
        ++frames;
        EXPECT_GE(size(), lastSize);  // toward the target, never past it
        EXPECT_LE(size(), 1.5f);
        EXPECT_GE(camera->fieldOfView, lastView);
        EXPECT_LE(camera->fieldOfView, 64.0f);
        lastSize = size();
        lastView = camera->fieldOfView;
    }
    ASSERT_LT(frames, 1000);
    // Smoothing ends once the gap to the target is under 0.1, and the last value is kept. The size
    // therefore rests between 1.4 and 1.5 and the view between 63.9 and 64.
    EXPECT_LT(std::fabs(size() - 1.5f), 0.1f);
    EXPECT_LT(size(), 1.5f);  // not snapped
    EXPECT_LT(std::fabs(camera->fieldOfView - 64.0f), 0.1f);
    EXPECT_LT(camera->fieldOfView, 64.0f);
    EXPECT_FLOAT_EQ(playerObj->localScale().z, size());  // uniform

    // With both flags down nothing may write size or view any more, so the comparison after 100
    // frames is exact rather than approximate.
    float settledSize = size(), settledView = camera->fieldOfView;
    h.frames(100, kDt);
    EXPECT_EQ(size(), settledSize);
    EXPECT_EQ(camera->fieldOfView, settledView);
}

TEST_F(PlayerScene, RescoringAtTheLastLevelTakesOneMoreStepAndStops) {
    pc->scoreLevel = 6;
    pc->score = 300;
    pc->scoreAdd();
    h.frames(300, kDt);
    ASSERT_FALSE(stateOf<bool>(*pc, "scaleChangeDO"));
    float before = size();
    // The size is already within 0.1 of its target, so the flag raised by this event lasts one
    // frame: one smoothing step is taken, then the closeness test ends it. Each further event
    // moves the size a little nearer to 4 without passing it.
    pc->scoreAdd();
    EXPECT_EQ(pc->scoreLevel, 6);
    h.frames(1, kDt);
    EXPECT_GT(size(), before);
    EXPECT_LE(size(), 4.0f);
    EXPECT_FALSE(stateOf<bool>(*pc, "scaleChangeDO"));
    EXPECT_FALSE(stateOf<bool>(*pc, "cameraChangeDO"));
    float after = size();
    h.frames(10, kDt);
    EXPECT_EQ(size(), after);
}

TEST_F(PlayerScene, LevelUpDuringGrowthMovesTheTarget) {
    pc->score = 10;
    pc->scoreAdd();  // level 1
    // Five frames leave the first growth unfinished. The second event, 30 + 1 = 31, must then
    // replace the target of 1.5 with 2 while the smoothing is still running.
    h.frames(5, kDt);
    pc->score = 30;
    pc->scoreAdd();  // level 2: size 2
    ASSERT_EQ(pc->scoreLevel, 2);
    h.frames(300, kDt);
    EXPECT_LT(std::fabs(size() - 2.0f), 0.1f);
}

// ---- Pop-ups --------------------------------------------------------------------------

TEST_F(PlayerScene, EachScoringEventShowsItsOwnPopUpForTwoSeconds) {
    pc->objLevel = 2;
    pc->scoreAdd();
    auto first = popUps();
    ASSERT_EQ(first.size(), 1u);  // shown at once, before the level check
    EXPECT_EQ(first[0]->getComponent<Text>()->text, "+3");
    EXPECT_EQ(first[0]->parent(), h.engine.find("Canvas"));
    // Placed as if under the template: its offset from the template is the template's own.
    EXPECT_EQ(first[0]->getComponent<RectLayout>()->anchoredPosition, Vec2(0, 200));

    // The frames add up as follows: the first pop-up is 98 frames old (1.96 s) at the next check
    // and 102 (2.04 s) at the one after. The second started 50 frames later and is 102 frames old
    // at the end. Two frames of slack on each side keep rounding out of it.
    h.frames(50, kDt);  // 1 s
    pc->objLevel = 0;
    pc->scoreAdd();
    EXPECT_EQ(popUps().size(), 2u);

    h.frames(48, kDt);  // 1.96 s after the first
    EXPECT_EQ(popUps().size(), 2u);
    h.frames(4, kDt);  // 2.04 s
    auto left = popUps();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->getComponent<Text>()->text, "+1");
    h.frames(50, kDt);
    EXPECT_TRUE(popUps().empty());
    EXPECT_FALSE(h.engine.find("Canvas/PopUp")->activeSelf());  // the template stays
}

// ---- Bite flag ------------------------------------------------------------------------

TEST_F(PlayerScene, BiteFlagRunsOnePointThreeSecondsFromTheFirstBite) {
    auto* anim = playerObj->getComponent<Animator>();
    pc->SetAnimAttack();
    EXPECT_TRUE(anim->getBool("isAttackNew"));
    h.frames(50, kDt);
    // Measured from the first bite, the checks fall at 62 frames (1.24 s) and 67 frames (1.34 s),
    // on either side of 1.3 s. Had this call restarted the window, the flag would still be up at
    // the second check.
    pc->SetAnimAttack();  // 1 s later: does not restart the window
    h.frames(12, kDt);    // 1.24 s
    EXPECT_TRUE(anim->getBool("isAttackNew"));
    h.frames(5, kDt);  // 1.34 s
    EXPECT_FALSE(anim->getBool("isAttackNew"));
    EXPECT_FALSE(stateOf<bool>(*pc, "isAttackEnemy"));
    // The timer has to return to zero with the flag, or the next bite would start with part of its
    // window already used.
    EXPECT_FLOAT_EQ(stateOf<float>(*pc, "timerWalk"), 0.0f);
}

TEST_F(PlayerScene, NoAnimatorNoBite) {
    pc->anim = nullptr;
    // With no animator the call must leave the attack flag down as well, not just skip the
    // animation.
    pc->SetAnimAttack();
    EXPECT_FALSE(stateOf<bool>(*pc, "isAttackEnemy"));
}

// ---- Sounds ---------------------------------------------------------------------------

TEST_F(PlayerScene, OneSourceServesAllSounds) {
    EXPECT_EQ(source(), nullptr);
    sr->play("kill");  // 1 s long
    ASSERT_NE(source(), nullptr);
    EXPECT_TRUE(source()->isPlaying());
    EXPECT_EQ(sr->clip->path, "sounds/kill");

    h.frames(10, kDt);
    // The source's assigned clip and the clip being heard are separate things here. The request
    // changes the first only, and it is not queued: once "kill" ends, nothing plays until play()
    // is called again.
    sr->play("Coin");  // while "kill" plays: the clip changes, nothing starts
    EXPECT_EQ(source()->clip()->path, "sounds/Coin");
    ASSERT_NE(source()->playingClip(), nullptr);
    EXPECT_EQ(source()->playingClip()->path, "sounds/kill");

    h.frames(50, kDt);  // kill is over
    EXPECT_FALSE(source()->isPlaying());
    sr->play("Coin");
    EXPECT_EQ(source()->playingClip()->path, "sounds/Coin");
    // Two components were on the object from the start, and the first play() added one source. A
    // second source would make this count 4.
    EXPECT_EQ(sr->gameObject().components().size(), 2u + 1u);  // still one source
}

TEST_F(PlayerScene, AMissingSoundLogsOneAndPlaysNothing) {
    sr->play("nothing");
    // The failed lookup leaves the clip null and ends the call before a source is created, so the
    // object gains no component from a missing sound.
    EXPECT_EQ(sr->clip, nullptr);
    EXPECT_EQ(countLog(h.log, LogLevel::Error, "1"), 1);
    EXPECT_EQ(source(), nullptr);
}

TEST_F(PlayerScene, EatingAnObjectPlaysCoin) {
    pc->scoreAdd();
    ASSERT_NE(source(), nullptr);
    EXPECT_EQ(source()->playingClip()->path, "sounds/Coin");
}

// ---- Name label -----------------------------------------------------------------------

TEST_F(PlayerScene, LabelStandsHalfTheOwnersDepthBehindIt) {
    // The offset comes from the z scale: 5 - 2 / 2 = 4. The x scale is kept at 1 so that an offset
    // taken from the width would give 4.5 and fail.
    playerObj->setPosition({3, 0, 5});
    playerObj->setLocalScale({1, 1, 2});
    h.frames(1, kDt);
    EXPECT_EQ(label()->position(), Vec3(3, 0, 4));
}

TEST_F(PlayerScene, LabelColoursAreDrawnFromTheWholeList) {
    // Three colours in the fixture: every one of them comes up, the last one included.
    std::set<std::tuple<float, float, float>> seen;
    // If the draws are even, the chance that 40 of them miss one given colour is (2/3)^40, about
    // one in ten million, so a failure here points at the range of the draw and not at bad luck.
    for (int i = 0; i < 40; ++i) {
        GameObject* tag =
            h.engine.instantiate(h.engine.loadTemplate("name"), Vec3(0), identityQuat());
        Color c = tag->findChild("nameText")->getComponent<Text3D>()->color;
        seen.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(seen, (std::set<std::tuple<float, float, float>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
}

TEST_F(PlayerScene, LabelGoesTheFrameAfterItsOwner) {
    GameObject* owner = h.engine.createObject("Owner");
    GameObject* tag = h.engine.instantiate(h.engine.loadTemplate("name"), Vec3(0), identityQuat());
    tag->getComponent<NameLabel>()->parentObj = owner;
    // The reference turns false once its object is destroyed, where a raw pointer would be left
    // dangling and could not be tested.
    ObjectRef tagRef = tag;
    h.frames(1, kDt);
    h.engine.destroy(owner);
    h.frames(1, kDt);  // the owner goes at the end of this frame
    h.frames(1, kDt);  // the label sees it gone
    EXPECT_FALSE(tagRef);
}

// ---- Contacts with rivals -------------------------------------------------------------

enum class Outcome { Nothing, Eaten, Died };

TEST_F(PlayerScene, ContactsFollowLevelsAndTheEatingRule) {
    // The player is 1 across at the origin.
    struct Case {
        // Both levels and sizes must agree before anything happens. A body is inside when the
        // distance is less than half the difference in size. Against a rival of 0.4 the limit is
        // (1 - 0.4) / 2 = 0.3, so 0.35 does nothing and 0.2 is eaten. Against one of 2.0 it is
        // 0.5, so 0.6 does nothing and 0.4 kills.
        int playerLevel, rivalLevel;
        float x, rivalSize;
        Outcome want;
        const char* what;
    } cases[] = {
        {1, 1, 0.0f, 0.4f, Outcome::Nothing, "equal levels, fully overlapped"},
        {1, 0, 0.1f, 1.0f, Outcome::Nothing, "higher level, same size"},
        {1, 0, 0.35f, 0.4f, Outcome::Nothing, "smaller rival at the edge"},
        {1, 0, 0.2f, 0.4f, Outcome::Eaten, "smaller rival inside"},
        {2, 3, 0.6f, 2.0f, Outcome::Nothing, "bigger rival, player at its edge"},
        {2, 3, 0.4f, 2.0f, Outcome::Died, "bigger rival, player inside it"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own world, since death is final and the log, score and effects are
        // counted from zero.
        Arena a;
        a.start();
        a.pc->scoreLevel = c.playerLevel;
        ObjectRef rival = a.rivalAt({c.x, 0, 0}, c.rivalSize, c.rivalLevel);
        // Contact goes on for several frames, so the checks below also show that one rival is
        // scored once and one death is reported once.
        a.h.frames(3, kDt);

        bool died = c.want == Outcome::Died, eaten = c.want == Outcome::Eaten;
        EXPECT_EQ(bool(rival), !eaten);
        EXPECT_EQ(a.pc->score, eaten ? 10 : 0);  // scoreAddEnemyCount[0], once
        EXPECT_EQ(a.pc->gameOverDO, died);
        EXPECT_EQ(a.gm->gameOverDO, died);  // gameOver ran
        EXPECT_EQ(a.gm->currentTYPEGAMEOVER, died ? MatchEnd::DIE : MatchEnd::NONE);
        EXPECT_EQ(countLog(a.h.log, LogLevel::Info, "Die"), died ? 1 : 0);
        EXPECT_EQ(countRoots(a.h.engine, "dead_fx"), died ? 1 : 0);
        // The two effects are placed differently: eating hangs its effect on the player, while
        // death leaves its own at the root of the scene.
        GameObject* fx = a.playerObj->findChild("eat_fx");
        EXPECT_EQ(fx != nullptr, eaten);  // follows the player
        if (eaten) {
            ASSERT_EQ(a.popUps().size(), 1u);
            EXPECT_EQ(a.popUps()[0]->getComponent<Text>()->text, "+10");
        }
        bool sounded = died || eaten;
        // An assertion rather than an expectation, because the next check dereferences the source.
        ASSERT_EQ(a.source() != nullptr, sounded);
        if (sounded) {
            EXPECT_EQ(a.source()->playingClip()->path, "sounds/kill");
        }
    }
}

TEST_F(PlayerScene, EatenRivalScoresItsLevelsPoints) {
    pc->scoreLevel = 4;
    // Sizes are 1 and 0.4 at distance 0.1, well inside the limit of 0.3. The points come from the
    // rival's level, 2, not from the player's level, 4.
    rivalAt({0.1f, 0, 0}, 0.4f, 2);
    h.frames(2, kDt);
    EXPECT_EQ(pc->score, 30);
}

TEST_F(PlayerScene, TheSizeOfTheMomentDecides) {
    // One level up but not grown yet: the rival of the same size is not eaten until the
    // player has grown enough to hold it.
    pc->scoreLevel = 0;
    pc->score = 10;
    pc->scoreAdd();  // level 1, growing from 1 to 1.5
    // At distance 0.1 the player must be more than 1.2 across to hold a body of 1.0. Growth stops
    // no lower than 1.4, so it gets there. The rival stands still, so the rule has to be tested
    // again while the two remain in touch, not only when they first meet.
    ObjectRef rival = rivalAt({0.1f, 0, 0}, 1.0f, 0);
    h.frames(1, kDt);
    EXPECT_TRUE(rival);
    h.frames(100, kDt);
    EXPECT_FALSE(rival);
}

TEST_F(PlayerScene, AfterDeathRivalsAreIgnored) {
    pc->TakeDamgePlayer(1000);
    ASSERT_TRUE(pc->gameOverDO);
    // For a living player both contacts would count: the small one is lower in level and inside,
    // and the big one is higher and holds the player. Only the end-of-game flag keeps score and
    // log unchanged.
    pc->scoreLevel = 3;
    ObjectRef small = rivalAt({0.1f, 0, 0}, 0.2f, 0);
    ObjectRef big = rivalAt({0.1f, 0, 0}, 3.0f, 6);
    h.frames(3, kDt);
    EXPECT_TRUE(small);
    EXPECT_TRUE(big);
    EXPECT_EQ(pc->score, 0);
    EXPECT_EQ(countLog(h.log, LogLevel::Info, "Die"), 1);
}

// The test is strict and works in either order of the bodies: the distance must be less than half
// the difference of the sizes. For 1.0 and 0.4 that is 0.3, so 0.29 passes and 0.3 does not. Equal
// sizes give a limit of 0, which no distance is below.
TEST(EatingRule, InsideMeansWhollyWithinTheBiggerBody) {
    struct Case {
        float d, a, b;
        bool inside;
    } cases[] = {
        {0.29f, 1.0f, 0.4f, true}, {0.3f, 1.0f, 0.4f, false},
        {0.29f, 0.4f, 1.0f, true}, {0.0f, 1.0f, 1.0f, false},  // equal sizes never
        {0.0f, 2.0f, 1.0f, true},
    };
    for (auto& c : cases)
        EXPECT_EQ(Player::inside(Vec3(0), c.a, Vec3(c.d, 0, 0), c.b), c.inside)
            << c.d << " " << c.a << " " << c.b;
}

// ---- Damage and death -----------------------------------------------------------------

TEST_F(PlayerScene, AHundredHitsOfOneKillExactlyAndThePlayerDiesOnce) {
    auto* bar = h.engine.find("Canvas/HP")->getComponent<Image>();
    for (int i = 1; i <= 99; ++i) {
        pc->TakeDamgePlayer(1);
        ASSERT_NEAR(bar->fillAmount, (100 - i) / 100.0f, 1e-6f) << i;
    }
    EXPECT_FALSE(pc->gameOverDO);
    EXPECT_EQ(countLog(h.log, LogLevel::Info, "Die"), 0);

    pc->TakeDamgePlayer(1);
    // Health drops in whole numbers, which a float holds exactly, so it lands on 0 with no
    // remainder. Death comes at zero, not below it.
    EXPECT_EQ(pc->currentHP, 0.0f);
    EXPECT_EQ(bar->fillAmount, 0.0f);
    EXPECT_TRUE(pc->gameOverDO);
    EXPECT_TRUE(gm->gameOverDO);
    EXPECT_EQ(gm->currentTYPEGAMEOVER, MatchEnd::DIE);
    EXPECT_EQ(countLog(h.log, LogLevel::Info, "Die"), 1);
    EXPECT_EQ(countRoots(h.engine, "dead_fx"), 1);
    EXPECT_EQ(playerObj->findChild("dead_fx"), nullptr);  // left where it happened
    EXPECT_EQ(source()->playingClip()->path, "sounds/kill");

    // Gunmen keep firing at a dead player: the hits still take health, but the end of the
    // match, the effect, the sound and the log line happen once.
    gm->currentTYPEGAMEOVER = MatchEnd::NONE;
    for (int i = 0; i < 5; ++i) pc->TakeDamgePlayer(1);
    EXPECT_EQ(pc->currentHP, -5.0f);
    // Health has gone to -5, but the bar is held at empty rather than given a negative fill.
    EXPECT_EQ(bar->fillAmount, 0.0f);
    // The type was put back to NONE before these hits, so a second report of the death would show
    // up here as DIE.
    EXPECT_EQ(gm->currentTYPEGAMEOVER, MatchEnd::NONE);
    EXPECT_EQ(countLog(h.log, LogLevel::Info, "Die"), 1);
    EXPECT_EQ(countRoots(h.engine, "dead_fx"), 1);
}

TEST_F(PlayerScene, HealthBarNeverDividesByZeroAndNaNKills) {
    auto* bar = h.engine.find("Canvas/HP")->getComponent<Image>();
    pc->MaxHP = 0;
    pc->currentHP = 0;
    // Negative damage heals, so health becomes 5 with a full health of 0. Dividing the two would
    // give infinity, and the bar must read 0 instead. Health above zero also means the player is
    // not dead.
    pc->TakeDamgePlayer(-5);  // a scene with no full health, healed
    EXPECT_EQ(bar->fillAmount, 0.0f);
    EXPECT_FALSE(pc->gameOverDO);
    // Health turns into NaN, and every ordered comparison with NaN is false. A plain "health <= 0"
    // check would therefore leave the player alive for good, so the death check must also catch a
    // value that is not above zero.
    pc->TakeDamgePlayer(std::nanf(""));
    EXPECT_TRUE(pc->gameOverDO);
    EXPECT_EQ(bar->fillAmount, 0.0f);
}

// ---- A level table that is too short --------------------------------------------------

TEST_F(PlayerScene, LevelsPastAShortTableReadItsLastEntry) {
    // A new table is put in place rather than the old one edited, because the old one is shared
    // with the manager. Its last index is 1, so levels 3 and 4 both read 1.5.
    pc->scaleNum = std::make_shared<std::vector<float>>(std::vector<float>{1.0f, 1.5f});
    pc->scoreLevel = 3;
    pc->score = 101;
    pc->objLevel = 9;  // past scoreAddCount too: worth its last entry, 7
    pc->scoreAdd();
    EXPECT_EQ(pc->score, 108);
    EXPECT_EQ(pc->scoreLevel, 4);
    EXPECT_EQ(popUps()[0]->getComponent<Text>()->text, "+7");
    h.frames(200, kDt);
    EXPECT_LT(std::fabs(size() - 1.5f), 0.1f);
    int warnings = 0;
    for (auto& l : h.log.lines())
        if (l.level == LogLevel::Warning && l.text.find("scaleNum") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);  // said once, not every frame
}

TEST_F(PlayerScene, NoThresholdsNoLevelUps) {
    // An empty table has no last entry to fall back on, so the level check has to stop before it
    // indexes anything. The points are still added: 1000 + 1 = 1001.
    pc->scoreLevelCount = std::make_shared<std::vector<int>>();
    pc->score = 1000;
    pc->scoreAdd();
    EXPECT_EQ(pc->scoreLevel, 0);
    EXPECT_EQ(gm->scoreText->text, "Score:1001");
}

// Level tables are data: points near the 32-bit limit hold the score at the limit.
TEST_F(PlayerScene, ScoresStopAtTheLargest32BitValue) {
    // Signed overflow is undefined in C++, so the sum has to be limited before it is stored in 32
    // bits. For example 2000000000 + 2000000000 is above 2147483647 and is held there; the
    // negative case stops at the lower limit in the same way.
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    constexpr int kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* road;
        int start, points, expected;
    } cases[] = {
        {"object", kMax - 10, 2000000000, kMax},
        {"object", kMax, kMax, kMax},
        {"rival", 2000000000, 2000000000, kMax},
        {"object", -2000000000, -2000000000, kMin},  // a negative table entry
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.road) + " " + std::to_string(c.points));
        pc->score = c.start;
        auto table = std::make_shared<std::vector<int>>(std::vector<int>{c.points});
        // The tables here have a single entry, so both kinds of event must look up index 0 to get
        // the points of the case.
        pc->objLevel = 0;  // and the rival level, untouched, is 0
        if (std::string(c.road) == "object") {
            pc->scoreAddCount = table;
            pc->scoreAdd();
        } else {
            pc->scoreAddEnemyCount = table;
            pc->scoreAddEnemy();
        }
        EXPECT_EQ(pc->score, c.expected);
        EXPECT_EQ(gm->scoreText->text, "Score:" + std::to_string(c.expected));
    }
}

// ---- Steering -------------------------------------------------------------------------

TEST(Steering, StickIsReadRelativeToTheCamera) {
    // The camera's forward is flattened onto the ground and brought to length 1, so a tilt of (0,
    // -0.7, 0.7) still gives a full-length heading. Looking straight down leaves nothing to
    // flatten, and normalising that would give NaN, hence the fixed +z for that case.
    struct Case {
        Vec2 stick;
        Vec3 cameraForward, want;
    } cases[] = {
        {{1, 0}, {0, -0.7f, 0.7f}, {1, 0, 0}},
        {{0, 1}, {0, -0.7f, 0.7f}, {0, 0, 1}},
        {{0, 1}, {1, 0, 0}, {1, 0, 0}},  // camera turned to look along +x
        {{1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1}, {0, -1, 0}, {0, 0, 1}},  // straight down: up the screen is +z
    };
    for (auto& c : cases) {
        Vec3 got = PlayerSteering::worldHeading(c.stick, c.cameraForward);
        EXPECT_NEAR(glm::length(got - c.want), 0.0f, 1e-5f);
    }
}

TEST_F(PlayerScene, KeysMoveAndTurnTheCreature) {
    h.input->keyDown(Key::Right);
    h.frames(20, kDt);
    Vec3 p = playerObj->position();
    // 9 units a second for 0.4 s is 3.6. The tolerance is smaller than one frame's travel of 0.18,
    // so a slow start or a lost frame would fail.
    EXPECT_NEAR(p.x, 9.0f * 20 * kDt, 0.05f);  // full speed at the starting size
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_GT(playerObj->forward().x, 0.95f);  // faces where it goes
    h.input->keyUp(Key::Right);
    h.frames(5, kDt);
    // Compared exactly: once the key is up the creature must stop at once, with no glide.
    EXPECT_EQ(playerObj->position(), p);
}

TEST_F(PlayerScene, BiggerCreaturesRunFaster) {
    auto* steer = playerObj->getComponent<PlayerSteering>();
    EXPECT_FLOAT_EQ(steer->currentSpeed(), 9.0f);
    playerObj->setLocalScale(Vec3(4));
    // Four times the size gives twice the speed, not four times. The speed is worked out from the
    // scale at the moment of the call, so no frame is needed in between.
    EXPECT_FLOAT_EQ(steer->currentSpeed(), 18.0f);
}

TEST_F(PlayerScene, TheDeadDoNotMove) {
    // Sets the flag directly, without damage, so that the test depends on nothing else that death
    // does.
    pc->gameOverDO = true;
    h.input->keyDown(Key::W);
    h.frames(10, kDt);
    EXPECT_EQ(playerObj->position(), Vec3(0));
}

TEST_F(PlayerScene, ArenaBoundsHoldTheCreature) {
    auto* steer = playerObj->getComponent<PlayerSteering>();
    steer->arenaMin = {-1, -1};
    steer->arenaMax = {1, 1};
    h.input->keyDown(Key::A);
    // One second at 9 units a second would reach -9 without the bounds, so the creature has long
    // been pressing against the edge when it is checked.
    h.frames(50, kDt);
    EXPECT_FLOAT_EQ(playerObj->position().x, -1.0f);
}

// ---- Camera ---------------------------------------------------------------------------

TEST_F(PlayerScene, CameraFollowsFromAboveAndBehindSmoothly) {
    GameObject* cam = &camera->gameObject();
    auto lookingAtPlayer = [&] {
        // The camera aims at a point 2 units ahead of the player in z, not at the player itself. A
        // dot product above 0.999 allows an error of about 2.5 degrees.
        Vec3 to = glm::normalize(playerObj->position() + Vec3(0, 0, 2) - cam->position());
        return glm::dot(cam->forward(), to) > 0.999f;
    };
    EXPECT_NEAR(glm::length(cam->position() - Vec3(0, 18, -15)), 0.0f, 1e-3f);
    EXPECT_TRUE(lookingAtPlayer());

    playerObj->setPosition({10, 0, 0});
    h.frames(1, kDt);
    EXPECT_GT(cam->position().x, 0.0f);  // on its way, not there yet
    EXPECT_LT(cam->position().x, 5.0f);
    h.frames(150, kDt);
    EXPECT_NEAR(cam->position().x, 10.0f, 0.01f);
    EXPECT_TRUE(lookingAtPlayer());

    playerObj->setLocalScale(Vec3(4));  // a bigger creature: the camera backs off
    h.frames(150, kDt);
    // At size 4 the height is 36, twice the 18 it has at size 1, so the distance grows more slowly
    // than the creature does.
    EXPECT_NEAR(cam->position().y, 36.0f, 0.05f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);  // the view is the player's business
}

// ---- Autopilot ------------------------------------------------------------------------

struct AutopilotScene : ::testing::Test, Arena {
    void SetUp() override {
        // The flag has to be set before start(), which loads the scene and already runs a frame.
        h.engine.setFlag("autopilot", true);
        start();
    }
    GameObject* food(Vec3 at, int level) {
        GameObject* f =
            h.engine.instantiate(h.engine.loadTemplate("rival_food"), at, identityQuat());
        f->getComponent<Edible>()->objLevel = level;
        return f;
    }
};

TEST_F(AutopilotScene, HeadsForTheNearestThingItMayEat) {
    food({-3, 0, 0}, 5);  // nearer, but above the player's level
    food({10, 0, 0}, 0);
    // 0.6 s allows at most 5.4 units of travel. Going for the nearer piece would give a negative
    // x, so passing 3 shows that it was left out of the choice.
    h.frames(30, kDt);
    EXPECT_GT(playerObj->position().x, 3.0f);
}

TEST_F(AutopilotScene, KeepsAwayFromBiggerRivals) {
    food({10, 0, 0}, 0);
    GameObject* rival = rivalAt({2, 0, 0}, 2.0f, 3);
    // Contact with this rival, higher in level and twice as big, could kill the player and stop it
    // moving. Without a collider only the autopilot's own judgement is tested. The food lies
    // beyond the rival, so a negative x means that the threat outweighs it.
    rival->getComponent<SphereCollider>()->setEnabled(false);  // no contact, just a threat
    h.frames(20, kDt);
    EXPECT_LT(playerObj->position().x, -0.5f);
}

TEST_F(AutopilotScene, ClearsAFieldOfFood) {
    for (int i = 0; i < 8; ++i) {
        // 0.785 is about an eighth of a turn, so the pieces lie on a spiral around the player with
        // radii from 4 to 18. Six of the eight are enough, which leaves room for the route taken.
        float a = float(i) * 0.785f, r = 4.0f + 2.0f * float(i);
        food({r * std::cos(a), 0, r * std::sin(a)}, 0);
    }
    h.run(20.0, kDt);
    EXPECT_GE(pc->score, 6);  // worth 1 each
    // This is the line logged for a sound that cannot be found, so it also checks that eating asks
    // only for sounds the fixture has.
    EXPECT_EQ(countLog(h.log, LogLevel::Error, "1"), 0);
}

// ---- In a whole match ------------------------------------------------------------------

TEST(PlayerInAMatch, PlayerAndRivalsShareTheManagersLevelTable) {
    Harness h{fixtureAssets()};
    h.loadScene("player_match");
    h.frames(2, kDt);
    auto* gm = h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
    auto* pc = h.engine.findWithTag("Player")->getComponent<Player>();
    // Addresses are compared, not contents: equal copies would pass a check by value but would
    // drift apart if one of them were changed.
    EXPECT_EQ(pc->scoreLevelCount.get(), gm->scoreLevelCount.get());
    EXPECT_EQ(pc->scoreAddEnemyCount.get(), gm->scoreAddEnemyCount.get());
    auto rivals = h.engine.findAllWithTag("enemy");
    ASSERT_EQ(rivals.size(), 3u);  // stage 0
    for (GameObject* r : rivals) {
        auto* e = r->getComponent<Rival>();
        EXPECT_EQ(e->scaleNum.get(), gm->scaleNum.get());
        EXPECT_EQ(e->scoreAddCount.get(), gm->scoreAddCount.get());
        EXPECT_FALSE(e->enemyName.empty());
    }
}

TEST(PlayerInAMatch, AnAutopilotedMatchRunsToItsEnd) {
    Harness h{fixtureAssets()};
    h.engine.setFlag("autopilot", true);
    h.loadScene("player_match");
    auto* gm = h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
    auto* pc = h.engine.findWithTag("Player")->getComponent<Player>();
    h.run(46.0, 1.0f / 60);
    EXPECT_TRUE(gm->isEndGame);
    // Any kind of ending is accepted, since the autopilot may die or last to the end. What matters
    // is that one was recorded.
    EXPECT_NE(gm->currentTYPEGAMEOVER, MatchEnd::NONE);
    EXPECT_GT(pc->score, 5);
    EXPECT_EQ(gm->scoreText->text, "Score:" + std::to_string(pc->score));
    // Prints the text of each error line, so a failure names its cause without a second run.
    for (auto& l : h.log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace chomp

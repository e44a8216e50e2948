// Rivals: set-up and starting level, speed, growth, target search, steering, chase, eating
// by contact, rival against rival, bunkers, and the end of the match.
#include "rivals/rival.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "app/harness.hpp"
#include "arena/edible.hpp"
#include "match/match_manager.hpp"
#include "platform/data/json.hpp"
#include "platform/physics/physics.hpp"
#include "platform/store/store.hpp"
#include "platform/ui/ui.hpp"
#include "player/name_label.hpp"
#include "player/player.hpp"
#include "state_of.hpp"

namespace chomp {
namespace {

constexpr float kDt = 0.02f;  // one physics step per frame

using test::stateOf;

// The player, the manager (switched off: these tests drive everything themselves) and the
// level table: thresholds 10, 30, 60, 100, 150, 210, 280; sizes 1, 1.5, ..., 4; the player's
// rival points 10, 20, ..., 70.
struct RivalArena : ::testing::Test {
    Harness h{options()};
    MatchManager* gm = nullptr;
    GameObject* playerObj = nullptr;
    Player* pc = nullptr;

    static HarnessOptions options() {
        HarnessOptions o;
        o.assetsDir = std::string(CHOMP_TEST_DATA) + "/game/player_assets";
        return o;
    }
    void SetUp() override { load(0); }
    void load(int stage) {
        h.store().setInt("CurrentLevel", stage);
        h.loadScene("player_arena");
        gm = h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
        playerObj = h.engine.findWithTag("Player");
        pc = playerObj->getComponent<Player>();
        pc->scoreAddEnemyCount = gm->scoreAddEnemyCount;
        pc->scoreLevelCount = gm->scoreLevelCount;
        pc->scaleNum = gm->scaleNum;
        playerObj->setPosition({100, 0, 100});  // out of the way unless a test brings it
        h.frames(1, kDt);
    }

    // As the match manager makes one: fields filled before its set-up runs.
    Rival* rival(Vec3 at, int indexEnemy = 0, const std::string& who = "Kobe") {
        GameObject* o =
            h.engine.instantiate(h.engine.loadTemplate("rival_enemy"), at, identityQuat());
        auto* e = o->getComponent<Rival>();
        e->scoreAddCount = gm->scoreAddCount;
        e->scoreLevelCount = gm->scoreLevelCount;
        e->scaleNum = gm->scaleNum;
        e->indexEnemy = indexEnemy;
        e->enemyName = who;
        return e;
    }
    // A rival that only steers: its volumes are out of the simulation.
    Rival* ghost(Vec3 at) {
        Rival* e = rival(at);
        e->gameObject().getComponent<SphereCollider>()->setEnabled(false);
        e->gameObject().child(0)->getComponent<SphereCollider>()->setEnabled(false);
        return e;
    }
    GameObject* food(Vec3 at, int level = 0, const std::string& called = "rival_food") {
        GameObject* f =
            h.engine.instantiate(h.engine.loadTemplate("rival_food"), at, identityQuat());
        f->setName(called);
        f->getComponent<Edible>()->objLevel = level;
        return f;
    }
    GameObject* labelOf(Rival* e) {
        for (GameObject* o : h.engine.roots())
            if (auto* n = o->getComponent<NameLabel>(); n && n->parentObj.get() == e->object())
                return o;
        return nullptr;
    }
    std::string targetOf(Rival* e) {
        Json j = saveField(*e->type().field("objToGet"), *e);
        return j.is_null() ? "" : j.get<std::string>();
    }
    // Raises the level once through the eating road (objects of level 6 are worth 7).
    void levelUp(Rival* e) {
        int before = e->scoreLevel;
        while (e->scoreLevel == before) {
            e->objLevel = 6;
            e->scoreAdd();
        }
    }
};

// ---- Set-up and starting level --------------------------------------------------------

TEST_F(RivalArena, StartingLevelsByStageAndMarker) {
    struct Case {
        int stage;
        std::set<int> strong, other;
    } cases[] = {
        {-1, {0}, {0}},       {0, {0}, {0}},        {2, {0}, {0}},         {3, {1, 2}, {1}},
        {5, {1, 2}, {1}},     {6, {2, 3}, {1}},     {8, {2, 3}, {1}},      {9, {4}, {1}},
        {10, {4}, {1}},       {11, {4}, {1}},       {12, {2, 3, 4}, {1}},  {19, {2, 3, 4}, {1}},
        {20, {3, 4, 5}, {1}}, {25, {3, 4, 5}, {1}}, {400, {3, 4, 5}, {1}},
    };
    for (auto& c : cases) {
        std::set<int> strong, other;
        for (int i = 0; i < 300; ++i) {
            strong.insert(Rival::startingLevel(c.stage, true, h.engine.random()));
            other.insert(Rival::startingLevel(c.stage, false, h.engine.random()));
        }
        EXPECT_EQ(strong, c.strong) << "stage " << c.stage;
        EXPECT_EQ(other, c.other) << "stage " << c.stage;
    }
}

TEST_F(RivalArena, SetUpAtStageTen) {
    load(10);
    Rival* strong = rival({0, 0, 0}, 1, "Shine");
    Rival* second = rival({10, 0, 0}, 2);
    Rival* plain = rival({20, 0, 0}, 0);
    strong->speed = 3;  // varied to 2..4: under 4.5
    h.frames(1, kDt);
    EXPECT_EQ(strong->scoreLevel, 4);
    // Its first frame already pays the bonus for the level it started at.
    EXPECT_EQ(stateOf<int>(*strong, "tempScoreLevel"), 4);
    EXPECT_GE(strong->speed, 3.0f);
    EXPECT_LE(strong->speed, 5.0f);
    EXPECT_EQ(second->scoreLevel, 4);
    EXPECT_EQ(plain->scoreLevel, 1);
    // Sized at once from the table, and the smoothing starts from that size.
    EXPECT_EQ(strong->gameObject().localScale(), Vec3(3.0f));
    EXPECT_FLOAT_EQ(stateOf<float>(*strong, "scaleNumTemp"), 3.0f);
    EXPECT_EQ(stateOf<std::string>(*strong, "player"), "Player");
    EXPECT_EQ(stateOf<std::string>(*strong, "gameManage"), "Manager");

    GameObject* label = labelOf(strong);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->findChild("nameText")->getComponent<Text3D>()->text, "Shine");
    EXPECT_EQ(label->child(1)->getComponent<Text3D>()->text, "Lv.4");
    EXPECT_EQ(labelOf(plain)->child(1)->getComponent<Text3D>()->text, "Lv.1");
}

TEST_F(RivalArena, NewRivalAtStageZeroReadsLvZero) {
    Rival* e = rival({0, 0, 0});
    h.frames(1, kDt);
    EXPECT_EQ(e->scoreLevel, 0);
    EXPECT_EQ(labelOf(e)->child(1)->getComponent<Text3D>()->text, "Lv.0");
}

TEST_F(RivalArena, SpeedVariesByAThirdEitherWay) {
    std::vector<Rival*> all;
    for (int i = 0; i < 60; ++i) all.push_back(rival({float(i) * 5, 0, -50}));
    h.frames(1, kDt);
    float lo = 100, hi = 0;
    for (Rival* e : all) {
        EXPECT_GE(e->speed, 4.0f);
        EXPECT_LE(e->speed, 8.0f);
        EXPECT_FLOAT_EQ(stateOf<float>(*e, "speedTemp"), e->speed);
        lo = std::min(lo, e->speed);
        hi = std::max(hi, e->speed);
    }
    EXPECT_LT(lo, 4.6f);  // spread over the whole range
    EXPECT_GT(hi, 7.4f);
}

// ---- Speed bonus ----------------------------------------------------------------------

TEST_F(RivalArena, LevelBonusAddsTheWholeLevelToTheCurrentSpeed) {
    Rival* e = ghost({0, 0, 0});
    e->speed = 3;  // varied to 2..4: under 4.5
    h.frames(1, kDt);
    float v = e->speed;
    levelUp(e);  // level 1
    h.frames(1, kDt);
    EXPECT_FLOAT_EQ(e->speed, v + 0.25f);
    EXPECT_FLOAT_EQ(stateOf<float>(*e, "speedTemp"), v + 0.25f);
    levelUp(e);  // level 2: 2 x 0.25 on top of the raised speed
    h.frames(1, kDt);
    EXPECT_FLOAT_EQ(e->speed, v + 0.75f);
    EXPECT_EQ(stateOf<int>(*e, "tempScoreLevel"), 2);
}

TEST_F(RivalArena, FastRivalsGetTheBonusOnlyOnceSlowedNearATarget) {
    Rival* e = ghost({0, 0, 0});
    e->speed = 30;
    h.frames(1, kDt);
    float v = e->speed;
    levelUp(e);
    h.frames(5, kDt);
    EXPECT_EQ(e->speed, v);  // 4.5 or more: the level change waits
    EXPECT_EQ(stateOf<int>(*e, "tempScoreLevel"), 0);

    food({10, 0, 0});
    int frames = 0;
    while (stateOf<int>(*e, "tempScoreLevel") == 0 && frames++ < 300) h.frames(1, kDt);
    ASSERT_LT(frames, 300);
    // The slowed speed plus the bonus is the new base speed.
    EXPECT_LT(e->speed, 4.5f + 0.25f);
    EXPECT_LT(e->speed, v / 2);
}

// ---- Steering -------------------------------------------------------------------------

TEST_F(RivalArena, RunsAtSpeedPlusTwoAndAHalfThenSlowsWithinFive) {
    Rival* e = ghost({0, 0, 0});
    GameObject* self = &e->gameObject();
    GameObject* target = food({10, 0, 0});
    h.frames(1, kDt);                      // set-up; the search finds the food
    EXPECT_EQ(self->position(), Vec3(0));  // the frame of the search does not move
    ASSERT_EQ(targetOf(e), "rival_food");

    int slowed = 0;
    for (int i = 0; i < 200 && slowed < 3; ++i) {
        float before = self->position().x;
        float speedTemp = stateOf<float>(*e, "speedTemp");
        h.frames(1, kDt);
        float moved = self->position().x - before;
        float d = distance(self->position(), target->position());
        if (d < 1e-3f) break;
        EXPECT_NEAR(moved, (speedTemp + 2.5f) * kDt, 1e-4f);
        if (d < 5) {
            EXPECT_NEAR(stateOf<float>(*e, "speedTemp"), d * e->speed / 6 + 0.5f, 1e-4f);
            ++slowed;
        } else {
            EXPECT_EQ(stateOf<float>(*e, "speedTemp"), e->speed);
        }
    }
    EXPECT_EQ(slowed, 3);
    EXPECT_GT(self->forward().x, 0.5f);  // turning toward it
}

TEST_F(RivalArena, AimsAtTheGroundUnderItsTarget) {
    Rival* e = ghost({0, 0, 0});
    food({3, 8, 0});
    h.frames(400, kDt);
    EXPECT_NEAR(glm::length(e->gameObject().position() - Vec3(3, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(RivalArena, ATargetThatIsNoLongerEdibleIsDropped) {
    Rival* e = ghost({0, 0, 0});
    GameObject* f = food({10, 0, 0});
    h.frames(2, kDt);
    ASSERT_EQ(targetOf(e), "rival_food");
    f->setTag("Untagged");
    h.frames(1, kDt);
    EXPECT_EQ(targetOf(e), "");
}

// ---- Target search --------------------------------------------------------------------

struct SearchCase {
    const char* what;
    std::vector<std::tuple<Vec3, int, std::string>> foods;  // in creation order
    int rivalLevel;
    std::string want;  // name of the object found, "" for none
};

TEST_F(RivalArena, TargetSearch) {
    SearchCase cases[] = {
        {"nearest wins", {{{5, 0, 0}, 0, "far"}, {{2, 0, 0}, 0, "near"}}, 0, "near"},
        {"a tie goes to the first found",
         {{{3, 0, 0}, 0, "first"}, {{-3, 0, 0}, 0, "second"}},
         0,
         "first"},
        {"a tie goes to the first found, reversed",
         {{{-3, 0, 0}, 0, "second"}, {{3, 0, 0}, 0, "first"}},
         0,
         "second"},
        {"a tie goes to the first created, wherever the others lie",
         {{{-40, 0, 0}, 0, "first"},
          {{40, 0, 0}, 0, "second"},
          {{0, 0, 40}, 0, "third"},
          {{0, 0, -40}, 0, "fourth"},
          {{1, 0, 1}, 3, "nearer but too big"}},
         0,
         "first"},
        {"above the rival's level", {{{1, 0, 0}, 2, "big"}, {{6, 0, 0}, 1, "fits"}}, 1, "fits"},
        {"its own level is fine", {{{1, 0, 0}, 1, "same"}}, 1, "same"},
        {"bunkers and their gunmen are never targets",
         {{{1, 0, 0}, 0, "ObjectLoCot_2"},
          {{1.5f, 0, 0}, 0, "stickmanLoCotEnemy"},
          {{2, 0, 0}, 0, "towerLoCot"},
          {{9, 0, 0}, 0, "stickmanEnemy (3)"}},
         0,
         "stickmanEnemy (3)"},
        {"nothing qualifies", {{{1, 0, 0}, 3, "big"}}, 0, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(0);
        gm->isEndGame = true;  // rivals stand still: the search is called by hand
        Rival* e = ghost({0, 0, 0});
        h.frames(1, kDt);
        e->scoreLevel = c.rivalLevel;
        for (auto& [at, level, called] : c.foods) food(at, level, called);
        GameObject* found = e->FindClosestEnemy();
        EXPECT_EQ(found ? found->name() : "", c.want);
    }
}

TEST_F(RivalArena, KeepsTheLastFindWhileItExistsThenStandsStill) {
    Rival* e = ghost({0, 0, 0});
    GameObject* a = food({6, 0, 0});
    h.frames(2, kDt);
    ASSERT_EQ(targetOf(e), "rival_food");
    a->setActive(false);  // eaten and hidden, like a stickman: nothing else qualifies
    Vec3 at = e->gameObject().position();
    h.frames(10, kDt);
    EXPECT_EQ(e->FindClosestEnemy(), a);  // the last find, though it is switched off
    EXPECT_EQ(e->gameObject().position(), at);
    a->setActive(true);
    h.frames(5, kDt);
    EXPECT_GT(e->gameObject().position().x, at.x);  // after it again
    h.engine.destroy(a);
    h.frames(1, kDt);
    at = e->gameObject().position();
    h.frames(10, kDt);
    EXPECT_EQ(e->FindClosestEnemy(), nullptr);
    EXPECT_EQ(e->gameObject().position(), at);
}

// ---- Eating by contact ----------------------------------------------------------------

// A rival 3 across (body radius 1.5, eating volume radius 0.3) at the origin; the food's
// body reaches the rival's but not its eating volume.
struct ContactArena : RivalArena {
    Rival* e = nullptr;
    void SetUp() override {
        RivalArena::SetUp();
        e = rival({0, 0, 0});
        h.frames(1, kDt);
        e->gameObject().setLocalScale(Vec3(3));
    }
};

TEST_F(ContactArena, EatsObjectsWithinOnePointFiveOfItsCentre) {
    struct Case {
        float x, y;
        int level;
        bool eaten;
    } cases[] = {
        {1.49f, 0, 0, true},
        {1.5f, 0, 0, false},
        {1.2f, 0.6f, 0, true},  // measured to the ground point under it
        {1.0f, 0, 1, false},    // above the rival's level
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.x);
        SetUp();
        ObjectRef f = food({c.x, c.y, 0}, c.level);
        h.frames(1, kDt);
        EXPECT_EQ(bool(f), !c.eaten);
        // The player's rival table pays, not the object table; no level-up by itself.
        EXPECT_EQ(e->score, c.eaten ? 10 : 0);
        EXPECT_EQ(e->scoreLevel, 0);
    }
}

TEST_F(ContactArena, ScoresStopAtTheLargest32BitValue) {
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    // Its own table (scoreAdd), then the player's rival table (an object eaten by contact).
    e->scoreAddCount = std::make_shared<std::vector<int>>(std::vector<int>{kMax});
    pc->scoreAddEnemyCount = e->scoreAddCount;
    e->score = 5;
    e->objLevel = 0;
    e->scoreAdd();
    EXPECT_EQ(e->score, kMax);
    ObjectRef f = food({1.0f, 0, 0});
    h.frames(1, kDt);
    EXPECT_FALSE(f);
    EXPECT_EQ(e->score, kMax);
}

TEST_F(ContactArena, SpeedComesBackASecondAfterAnEat) {
    e->gameObject().setLocalScale(Vec3(1));
    e->gameObject().child(0)->getComponent<SphereCollider>()->setEnabled(false);
    ObjectRef f = food({4, 0, 0});
    int frames = 0;
    while (f && frames++ < 200) h.frames(1, kDt);
    ASSERT_FALSE(f);
    EXPECT_LT(stateOf<float>(*e, "speedTemp"), e->speed);  // slowed on the way in
    h.frames(45, kDt);
    EXPECT_LT(stateOf<float>(*e, "speedTemp"), e->speed);
    h.frames(10, kDt);
    EXPECT_EQ(stateOf<float>(*e, "speedTemp"), e->speed);
}

TEST_F(ContactArena, BunkersGoAtAnyLevelAndDistance) {
    ObjectRef bunker = food({1.9f, 0, 0}, 6, "ObjectLoCot_1");
    h.frames(2, kDt);
    EXPECT_FALSE(bunker);
    EXPECT_EQ(e->score, 70);
    EXPECT_TRUE(h.log.contains("ObjectLoCot"));
}

TEST_F(ContactArena, ThingsTaggedObjWithoutALevelAreLeftStanding) {
    // A scene error: the handler stops at them, whatever their name.
    for (const char* called : {"ObjectLoCot_9", "crate"}) {
        SCOPED_TRACE(called);
        SetUp();
        GameObject* o = h.engine.createObject(called);
        o->setTag("obj");
        o->setPosition({0.5f, 0, 0});
        o->addComponent<SphereCollider>();
        ObjectRef ref = o;
        h.frames(2, kDt);
        EXPECT_TRUE(ref);
        EXPECT_EQ(e->score, 0);
    }
}

// ---- Rival against rival --------------------------------------------------------------

TEST_F(RivalArena, RivalAgainstRival) {
    struct Case {
        int bigLevel, smallLevel;
        float x, smallSize;
        bool eaten;
        const char* what;
    } cases[] = {
        {2, 1, 0.5f, 1.0f, true, "inside the bigger one"},
        {6, 5, 0.5f, 1.0f, true, "five points whatever the level"},
        {2, 1, 1.2f, 1.0f, false, "only at the edge"},
        {2, 2, 0.0f, 1.0f, false, "equal levels"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(0);
        Rival* big = ghost({0, 0, 0});
        Rival* small = ghost({c.x, 0, 0});
        h.frames(1, kDt);
        for (Rival* r : {big, small})
            r->gameObject().getComponent<SphereCollider>()->setEnabled(true);
        big->gameObject().setLocalScale(Vec3(3));
        small->gameObject().setLocalScale(Vec3(c.smallSize));
        big->scoreLevel = c.bigLevel;
        small->scoreLevel = c.smallLevel;
        ObjectRef smallRef = &small->gameObject();
        GameObject* label = labelOf(small);
        ObjectRef labelRef = label;
        h.frames(2, kDt);
        EXPECT_EQ(bool(smallRef), !c.eaten);
        EXPECT_EQ(big->score, c.eaten ? 5 : 0);
        EXPECT_EQ(big->gameObject().findChild("eat_fx") != nullptr, c.eaten);
        h.frames(1, kDt);
        EXPECT_EQ(bool(labelRef), !c.eaten);  // the label goes with its owner
    }
}

TEST_F(RivalArena, TheSmallerRemovesItselfEvenIfTheBiggerDoesNotAct) {
    Rival* big = rival({0, 0, 0});
    Rival* small = rival({0.5f, 0, 0});
    h.frames(1, kDt);
    big->gameObject().setLocalScale(Vec3(3));
    big->scoreLevel = 2;
    big->setEnabled(false);
    ObjectRef smallRef = &small->gameObject();
    h.frames(2, kDt);
    EXPECT_FALSE(smallRef);
    EXPECT_EQ(big->score, 0);
}

TEST_F(RivalArena, TouchingThePlayerChangesNothingByItself) {
    pc->gameOverDO = true;  // the player's own handler is out of it
    playerObj->setPosition({0, 0, 0});
    Rival* e = rival({0.1f, 0, 0});
    h.frames(1, kDt);
    e->gameObject().setLocalScale(Vec3(4));
    e->scoreLevel = 6;
    h.frames(5, kDt);
    EXPECT_TRUE(h.engine.findWithTag("Player"));
    EXPECT_EQ(e->score, 0);
    EXPECT_EQ(pc->score, 0);
}

// ---- Growth and the chase -------------------------------------------------------------

TEST_F(RivalArena, ScoringRaisesTheLevelOnlyAboveTheThreshold) {
    Rival* e = ghost({0, 0, 0});
    h.frames(1, kDt);
    e->score = 9;
    e->objLevel = 0;
    e->scoreAdd();  // 10: equal
    EXPECT_EQ(e->scoreLevel, 0);
    EXPECT_FALSE(stateOf<bool>(*e, "scaleChangeDO"));
    e->scoreAdd();  // 11
    EXPECT_EQ(e->scoreLevel, 1);
    EXPECT_TRUE(stateOf<bool>(*e, "scaleChangeDO"));
    EXPECT_EQ(labelOf(e)->child(1)->getComponent<Text3D>()->text, "Lv.1");
}

TEST_F(RivalArena, FirstGrowthStartsFromTheSetUpSize) {
    load(10);
    Rival* e = rival({0, 0, 0}, 1);
    h.frames(1, kDt);
    ASSERT_EQ(e->scoreLevel, 4);
    e->score = 150;
    e->objLevel = 0;
    e->scoreAdd();
    ASSERT_EQ(e->scoreLevel, 5);
    // Started at level 4's size (3): it grows on from there, never dropping back to the
    // template's size (1) on the way to 3.5.
    float s = e->gameObject().localScale().x;
    for (int f = 0; f < 300; ++f) {
        h.frames(1, kDt);
        float now = e->gameObject().localScale().x;
        ASSERT_GE(now, s) << f;
        s = now;
    }
    s = e->gameObject().localScale().x;
    EXPECT_LT(std::fabs(s - 3.5f), 0.1f);
    EXPECT_LT(s, 3.5f);
    EXPECT_FALSE(stateOf<bool>(*e, "scaleChangeDO"));
}

TEST_F(RivalArena, TheChaseFlagFollowsLevelUpsAgainstThePlayer) {
    Rival* e = ghost({0, 0, 0});
    h.frames(1, kDt);
    pc->scoreLevel = 1;
    levelUp(e);  // 1: not above the player
    EXPECT_FALSE(stateOf<bool>(*e, "eatPlayerDO"));
    levelUp(e);  // 2: above
    EXPECT_TRUE(stateOf<bool>(*e, "eatPlayerDO"));
    pc->scoreLevel = 3;
    levelUp(e);  // 3: level with the player again
    EXPECT_FALSE(stateOf<bool>(*e, "eatPlayerDO"));
}

TEST_F(RivalArena, AChaseLastsOneSecondOnceThePlayerIsNear) {
    Rival* e = ghost({0, 0, 0});
    h.frames(1, kDt);
    levelUp(e);  // above the player's level 0
    h.frames(30, kDt);
    EXPECT_TRUE(stateOf<bool>(*e, "eatPlayerDO"));  // the player is far: waits
    EXPECT_EQ(targetOf(e), "");

    playerObj->setPosition({15, 0, 0});
    h.frames(1, kDt);
    EXPECT_EQ(targetOf(e), "Player");
    h.frames(20, kDt);
    EXPECT_GT(e->gameObject().position().x, 0.5f);  // heading for the player
    h.frames(35, kDt);                              // past 1 s
    EXPECT_FALSE(stateOf<bool>(*e, "eatPlayerDO"));
    EXPECT_EQ(targetOf(e), "");
}

// ---- End of the match -----------------------------------------------------------------

TEST_F(RivalArena, RivalsFreezeOnceTheMatchIsOver) {
    Rival* hunter = ghost({0, 0, 0});
    Rival* big = rival({30, 0, 0});
    Rival* small = rival({30.5f, 0, 0});
    food({10, 0, 0});
    h.frames(3, kDt);
    big->gameObject().setLocalScale(Vec3(3));
    big->scoreLevel = 2;
    levelUp(hunter);
    gm->isEndGame = true;
    Vec3 at = hunter->gameObject().position();
    ObjectRef smallRef = &small->gameObject();
    float size = hunter->gameObject().localScale().x;
    h.frames(20, kDt);
    EXPECT_EQ(hunter->gameObject().position(), at);
    EXPECT_EQ(hunter->gameObject().localScale().x, size);
    EXPECT_TRUE(smallRef);
    EXPECT_EQ(big->score, 0);
}

}  // namespace
}  // namespace chomp

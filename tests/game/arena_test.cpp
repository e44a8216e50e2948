// Edible objects: what their creation does to each kind, how crowd stickmen wander, and what
// happens when an eating volume first touches one (who scores, how the object leaves, which
// effect and coin appear). Most cases call the contact handler with a real eating volume;
// the last ones go through the physics.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/harness.hpp"
#include "arena/edible.hpp"
#include "platform/data/json.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "player/player.hpp"
#include "rivals/rival.hpp"

namespace chomp {
namespace {

std::string fixtureDir(const std::string& name) {
    return std::string(CHOMP_TEST_DATA) + "/game/" + name;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Points for an object of each level in the fixture's table.
const int kPoints[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};

struct Arena : ::testing::Test {
    std::unique_ptr<Harness> h;

    void open(const std::string& assets = "arena_fixture") {
        HarnessOptions o;
        o.assetsDir = fixtureDir(assets);
        h = std::make_unique<Harness>(o);
        h->loadJson(readFile(fixtureDir("arena_fixture") + "/arena.json"), "arena.json");
        h->frames(1);
    }
    void SetUp() override { open(); }

    Engine& engine() { return h->engine; }
    GameObject* object(const std::string& path) {
        GameObject* o = engine().find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    GameObject* edible(const std::string& name) { return object("Edibles/" + name); }
    Edible& edibleOf(GameObject* o) { return *o->getComponent<Edible>(); }
    Collider& eatZone(const std::string& owner) {
        return *object(owner + "/EatZone")->getComponent<SphereCollider>();
    }
    // What the physics would call when the volume first touches the object.
    void touch(GameObject* o, Collider& volume) { edibleOf(o).onContactBegin(volume); }
    Player& player() { return *object("Player")->getComponent<Player>(); }
    Rival& rival() { return *object("Rival")->getComponent<Rival>(); }
    Animator& bite() { return *object("Player")->getComponent<Animator>(); }

    std::vector<GameObject*> roots(const std::string& name) {
        std::vector<GameObject*> out;
        for (auto* r : engine().roots())
            if (r->name() == name) out.push_back(r);
        return out;
    }
    // Steps frames until `seconds` of game time have passed.
    void wait(double seconds) { h->run(seconds); }
};

TEST_F(Arena, CreationTagsEveryKindAndLocksOnlyWhatStands) {
    struct Row {
        const char* name;
        bool wanders;
        bool hasBody;
        float mass;   // after creation
        bool frozen;  // all six axes
    };
    const Row rows[] = {
        {"Bench", false, true, 20, true},
        {"BuildingTower", false, true, 90, true},
        {"stickmanEnemy_0-1", true, true, 3, false},  // the template's body, untouched
        {"stickmanGunEnemy_2", true, true, 2, false},
        {"stickmanLoCotEnemy_3", false, true, 10, true},  // a gunman in a bunker stands
        {"ObjectLoCot_4", false, true, 30, true},
        {"Lamp", false, false, 0, false},  // no body: only the tag
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        GameObject* o = edible(r.name);
        EXPECT_EQ(o->tag(), "obj");
        auto* body = o->getComponent<Rigidbody>();
        ASSERT_EQ(body != nullptr, r.hasBody);
        if (body) {
            EXPECT_FLOAT_EQ(body->mass, r.mass);
            for (bool f : std::initializer_list<bool>{body->freezePositionX, body->freezePositionY,
                                                      body->freezePositionZ, body->freezeRotationX,
                                                      body->freezeRotationY, body->freezeRotationZ})
                EXPECT_EQ(f, r.frozen);
        }
        EXPECT_EQ(Edible::isWanderer(o->name()), r.wanders);
        auto& s = edibleOf(o);
        if (!r.wanders) {
            EXPECT_EQ(s.posStart, Vec3(0));
            EXPECT_EQ(s.endStart, Vec3(0));
        }
    }
}

// The wander area lies on the ground: x within 10 either side of the start, z from the
// start up to 10 ahead, y that of the start.
void expectInArea(const Edible& s, Vec3 p) {
    EXPECT_LE(std::fabs(p.x - s.posStart.x), 10.0f + 1e-4f);
    EXPECT_GE(p.z - s.posStart.z, -1e-4f);
    EXPECT_LE(p.z - s.posStart.z, 10.0f + 1e-4f);
    EXPECT_NEAR(p.y, s.posStart.y, 1e-4f);
}

TEST_F(Arena, StickmenWanderAFixedTenthPerFrameInsideTheirArea) {
    for (float dt : {1.0f / 60, 1.0f / 10}) {
        SCOPED_TRACE(dt);
        open();
        const std::pair<const char*, float> wanderers[] = {{"stickmanEnemy_0-1", 100.0f},
                                                           {"stickmanGunEnemy_2", 150.0f}};
        for (auto [n, x] : wanderers) {
            SCOPED_TRACE(n);
            GameObject* o = edible(n);
            auto& s = edibleOf(o);
            EXPECT_EQ(s.posStart, Vec3(x, 0, 100));  // where it was placed
            expectInArea(s, s.endStart);
            int newTargets = 0;
            for (int f = 0; f < 400; ++f) {
                Vec3 before = o->position(), target = s.endStart;
                h->frames(1, dt);
                Vec3 after = o->position();
                // Straight toward the target, 0.1 at most whatever the frame time.
                float step = distance(before, after);
                EXPECT_NEAR(step, std::min(0.1f, distance(before, target)), 1e-4f);
                if (s.endStart != target) {
                    ++newTargets;
                    EXPECT_LT(distance(after, target), 0.1f);
                }
                expectInArea(s, after);
                expectInArea(s, s.endStart);
            }
            EXPECT_GT(newTargets, 2);
        }
        // The gunman in a bunker never moves.
        EXPECT_EQ(edible("stickmanLoCotEnemy_3")->position(), Vec3(200, 0, 100));
    }
}

TEST_F(Arena, AStickmanStartsWhereItIsCopiedWithTheNextTwoDraws) {
    // Across first, then ahead: a copy made now takes its start and first target at once.
    Random next = engine().random();
    float a = next.rangeFloat(-10.0f, 10.0f), b = next.rangeFloat(0.0f, 10.0f);
    Vec3 at(7, 0.5f, -3);
    GameObject* copy = engine().instantiate(edible("stickmanEnemy_0-1"), at, identityQuat());
    auto& s = edibleOf(copy);
    EXPECT_EQ(s.posStart, at);
    EXPECT_NEAR(distance(s.endStart, at + Vec3(a, 0, b)), 0.0f, 1e-5f);
}

TEST_F(Arena, ATargetWithinATenthIsReachedAndReplacedInTheSameFrame) {
    GameObject* o = edible("stickmanEnemy_0-1");
    auto& s = edibleOf(o);
    Vec3 target = o->position() + Vec3(0.05f, 0, 0.02f);
    s.endStart = target;
    h->frames(1);
    EXPECT_NEAR(distance(o->position(), target), 0.0f, 1e-5f);
    EXPECT_NE(s.endStart, target);
    expectInArea(s, s.endStart);
}

bool unturned(const GameObject* o) {
    return std::fabs(dot(o->rotation(), identityQuat())) > 1 - 1e-6f;
}

TEST_F(Arena, PlayerEatsAPropWithBiteCoinEffectAndScore) {
    GameObject* bench = edible("Bench");  // turned 30 degrees: the copies are not
    ObjectRef ref = bench;
    size_t logLines = h->log.lines().size();
    // The coin's offset is the next two real draws: across first, then up.
    Random next = engine().random();
    float c = next.rangeFloat(-2.0f, 2.0f), d = next.rangeFloat(0.5f, 1.0f);
    touch(bench, eatZone("Player"));

    EXPECT_TRUE(bite().getBool("isAttackNew"));
    auto coins = roots("Coin");
    ASSERT_EQ(coins.size(), 1u);
    Vec3 off = coins[0]->position() - Vec3(0, 0, 100);
    EXPECT_GE(off.x, -2.0f);
    EXPECT_LE(off.x, 2.0f);
    EXPECT_GE(off.y, 0.5f);
    EXPECT_LE(off.y, 1.0f);
    EXPECT_NEAR(distance(off, Vec3(c, d, 0)), 0.0f, 1e-5f);
    EXPECT_TRUE(unturned(coins[0]));
    auto splash = roots("Splash");
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_EQ(splash[0]->position(), Vec3(0, 0, 100));
    EXPECT_TRUE(unturned(splash[0]));
    EXPECT_EQ(player().objLevel, 2);
    EXPECT_EQ(player().score, kPoints[2]);
    EXPECT_EQ(h->log.lines().size(), logLines);  // the object logs nothing

    // Gone 0.05 s later, not before.
    h->frames(2);
    EXPECT_TRUE(ref);
    wait(0.05);
    EXPECT_FALSE(ref);
}

TEST_F(Arena, AnObjectOnItsWayOutIsEatenAgainInFull) {
    GameObject* bench = edible("Bench");
    touch(bench, eatZone("Player"));
    h->frames(1);
    ASSERT_TRUE(ObjectRef(bench));
    touch(bench, eatZone("Player"));
    EXPECT_EQ(player().score, 2 * kPoints[2]);
    EXPECT_EQ(roots("Coin").size(), 2u);
}

TEST_F(Arena, PlayerBlowsABuildingAwayWithExplosionCoinAndScore) {
    GameObject* tower = edible("BuildingTower");
    ObjectRef ref = tower;
    auto* body = tower->getComponent<Rigidbody>();
    touch(tower, eatZone("Player"));

    auto blast = roots("EffectExplosionBuilding");
    ASSERT_EQ(blast.size(), 1u);
    EXPECT_EQ(blast[0]->position(), Vec3(50, 0, 100));
    EXPECT_TRUE(unturned(blast[0]));  // the tower stands turned 45 degrees
    EXPECT_EQ(roots("Coin").size(), 1u);
    EXPECT_EQ(player().score, kPoints[9]);
    EXPECT_FALSE(body->freezePositionX || body->freezePositionY || body->freezePositionZ ||
                 body->freezeRotationX || body->freezeRotationY || body->freezeRotationZ);

    // One push along (20000, 30000, 20000): it flies up and away.
    h->frames(3);
    Vec3 v = body->velocity();
    EXPECT_GT(v.y, 1.0f);
    EXPECT_GT(v.x, 0.5f);
    EXPECT_GT(v.z, 0.5f);
    EXPECT_NEAR(v.x / v.y, 2.0f / 3.0f, 0.05f);
    EXPECT_GT(tower->position().y, 0.0f);

    wait(0.8);
    EXPECT_TRUE(ref);
    wait(0.25);
    EXPECT_FALSE(ref);
}

TEST_F(Arena, RivalEatsQuietly) {
    GameObject* tower = edible("BuildingTower");
    GameObject* bench = edible("Bench");
    ObjectRef towerRef = tower, benchRef = bench;
    touch(tower, eatZone("Rival"));
    EXPECT_EQ(rival().objLevel, 9);
    EXPECT_EQ(rival().score, kPoints[9]);
    touch(bench, eatZone("Rival"));
    EXPECT_EQ(rival().objLevel, 2);
    EXPECT_EQ(rival().score, kPoints[9] + kPoints[2]);

    // No blast, no push, no coin, no effect, no bite; both gone after 0.05 s.
    EXPECT_TRUE(roots("EffectExplosionBuilding").empty());
    EXPECT_TRUE(roots("Coin").empty());
    EXPECT_TRUE(roots("Splash").empty());
    EXPECT_FALSE(bite().getBool("isAttackNew"));
    EXPECT_TRUE(tower->getComponent<Rigidbody>()->freezePositionY);
    EXPECT_EQ(player().score, 0);
    wait(0.07);
    EXPECT_FALSE(towerRef);
    EXPECT_FALSE(benchRef);
}

TEST_F(Arena, StickmenAndBunkersAreSwitchedOffAndKeepEverything) {
    struct Row {
        const char* name;
        int level;
    };
    const Row rows[] = {{"stickmanEnemy_0-1", 0},
                        {"stickmanGunEnemy_2", 1},
                        {"stickmanLoCotEnemy_3", 1},
                        {"ObjectLoCot_4", 3}};
    for (const char* eater : {"Player", "Rival"}) {
        open();
        int expected = 0;
        for (auto& r : rows) {
            SCOPED_TRACE(std::string(eater) + " eats " + r.name);
            GameObject* o = edible(r.name);
            ObjectRef ref = o;
            Vec3 start = edibleOf(o).posStart, target = edibleOf(o).endStart;
            touch(o, eatZone(eater));
            expected += kPoints[r.level];
            wait(0.1);
            ASSERT_TRUE(ref);
            EXPECT_FALSE(o->activeSelf());
            EXPECT_EQ(o->tag(), "obj");
            EXPECT_EQ(edibleOf(o).objLevel, r.level);
            EXPECT_EQ(edibleOf(o).posStart, start);
            EXPECT_EQ(edibleOf(o).endStart, target);
        }
        bool byPlayer = std::string(eater) == "Player";
        EXPECT_EQ(byPlayer ? player().score : rival().score, expected);
        EXPECT_EQ(roots("Coin").size(), byPlayer ? 4u : 0u);
    }
}

TEST_F(Arena, ASwitchedOnStickmanWalksOnWithoutStartingAgain) {
    GameObject* o = edible("stickmanEnemy_0-1");
    auto& s = edibleOf(o);
    h->frames(30);
    Vec3 start = s.posStart, target = s.endStart, at = o->position();
    touch(o, eatZone("Player"));
    h->frames(30);
    EXPECT_EQ(o->position(), at);
    o->setActive(true);
    h->frames(1);
    EXPECT_EQ(s.posStart, start);
    EXPECT_NEAR(distance(o->position(), at), std::min(0.1f, distance(at, target)), 1e-4f);
}

TEST_F(Arena, NoLevelTestAndNoLookAtTheMatch) {
    // A level-0 player whose match is over still eats a level-9 building; a level-0 rival
    // eats a level-3 bunker.
    player().gameOverDO = true;
    touch(edible("BuildingTower"), eatZone("Player"));
    EXPECT_EQ(player().score, kPoints[9]);
    touch(edible("ObjectLoCot_4"), eatZone("Rival"));
    EXPECT_EQ(rival().score, kPoints[3]);
    EXPECT_EQ(player().scoreLevel, 0);
    EXPECT_EQ(rival().scoreLevel, 0);
}

TEST_F(Arena, OnlyAnEatingVolumeEatsAndOnlyAPlayerOrRivalScores) {
    GameObject* bench = edible("Bench");
    ObjectRef benchRef = bench;
    // The player's body is not an eating volume.
    touch(bench, *object("Player")->getComponent<SphereCollider>());
    wait(0.1);
    EXPECT_TRUE(benchRef);
    EXPECT_TRUE(bench->activeSelf());
    EXPECT_EQ(player().score, 0);

    // An eating volume under something that is no creature, or under nothing at all: the
    // object goes by the usual rule and nobody scores.
    touch(bench, eatZone("Stray"));
    GameObject* stick = edible("stickmanEnemy_0-1");
    touch(stick, *object("LooseEatZone")->getComponent<SphereCollider>());
    wait(0.1);
    EXPECT_FALSE(benchRef);
    EXPECT_FALSE(stick->activeSelf());
    EXPECT_EQ(player().score, 0);
    EXPECT_EQ(rival().score, 0);
    EXPECT_TRUE(roots("Coin").empty());
    EXPECT_TRUE(roots("Splash").empty());
}

TEST_F(Arena, MissingCoinAndExplosionCostTheEatNothing) {
    open("arena_bare");
    size_t logLines = h->log.lines().size();
    GameObject* tower = edible("BuildingTower");
    ObjectRef ref = tower;
    touch(tower, eatZone("Player"));
    EXPECT_EQ(player().score, kPoints[9]);
    EXPECT_FALSE(tower->getComponent<Rigidbody>()->freezePositionY);
    touch(edible("Bench"), eatZone("Player"));
    EXPECT_EQ(player().score, kPoints[9] + kPoints[2]);
    EXPECT_EQ(roots("Splash").size(), 1u);
    EXPECT_EQ(h->log.lines().size(), logLines);
    wait(1.05);
    EXPECT_FALSE(ref);
}

TEST_F(Arena, ThroughThePhysicsTheFirstTouchEatsOnce) {
    GameObject* me = object("Player");
    GameObject* bench = edible("Bench");
    ObjectRef benchRef = bench;
    // Both the body and the eating volume of the player overlap the bench; only the eating
    // volume eats, once, although the contact lasts several physics steps until it goes.
    me->setPosition(bench->position());
    h->frames(3);
    EXPECT_EQ(player().score, kPoints[2]);
    EXPECT_EQ(roots("Coin").size(), 1u);
    wait(0.1);
    EXPECT_FALSE(benchRef);

    // A stickman switched back on where it was eaten is a new first contact.
    GameObject* stick = edible("stickmanGunEnemy_2");
    me->setPosition(stick->position());
    h->frames(3);
    ASSERT_FALSE(stick->activeSelf());
    EXPECT_EQ(player().score, kPoints[2] + kPoints[1]);
    me->setPosition(stick->position());
    stick->setActive(true);
    h->frames(3);
    EXPECT_FALSE(stick->activeSelf());
    EXPECT_EQ(player().score, kPoints[2] + 2 * kPoints[1]);
}

}  // namespace
}  // namespace chomp

// Crowd and gunman spawners: what they place at the start of a match (how many, where, under
// which spawn point, named how), and the periodic check that switches eaten stickmen and
// gunmen back on with their state.
#include <gtest/gtest.h>

#include <optional>

#include "app/harness.hpp"
#include "arena/crowd_spawner.hpp"
#include "arena/edible.hpp"
#include "arena/gunman.hpp"
#include "arena/gunman_spawner.hpp"
#include "platform/physics/physics.hpp"
#include "read_file.hpp"
#include "state_of.hpp"

namespace chomp {
namespace {

using test::stateOf;

const std::string& kDir = test::kThreatsDir;
using test::readFile;

struct Spawners {
    std::unique_ptr<Harness> h;

    // Loads the fixture with the saved stage (none: the key is absent) and runs the first
    // frame, whose set-up places everything.
    explicit Spawners(std::optional<int> stage = std::nullopt, float dt = 1.0f / 60) {
        HarnessOptions o;
        o.assetsDir = kDir;
        h = std::make_unique<Harness>(o);
        if (stage) h->store().setInt("CurrentLevel", *stage);
        h->loadJson(readFile(kDir + "/spawners.json"), "spawners.json");
        h->frames(1, dt);
    }
    GameObject* find(const std::string& path) {
        GameObject* o = h->engine.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // The copies under each spawn point of one parent.
    std::vector<std::vector<GameObject*>> placed(const std::string& points) {
        std::vector<std::vector<GameObject*>> out;
        for (GameObject* p : find(points)->children()) out.push_back(p->children());
        return out;
    }
    Collider& mouth() { return *find("Stray/EatZone")->getComponent<SphereCollider>(); }
    void eat(GameObject* o) { o->getComponent<Edible>()->onContactBegin(mouth()); }
};

TEST(Spawner, ThreeCrowdStickmenPerPointNamedByPointAndCopy) {
    Spawners s;
    auto under = s.placed("CrowdPoints");
    ASSERT_EQ(under.size(), 3u);
    int total = 0;
    for (size_t k = 0; k < under.size(); ++k) {
        GameObject* point = s.find("CrowdPoints")->child(k);
        std::vector<GameObject*> copies;
        for (GameObject* c : under[k])
            if (c->name() != "Bench") copies.push_back(c);
        ASSERT_EQ(copies.size(), 3u) << k;
        for (size_t i = 0; i < copies.size(); ++i) {
            SCOPED_TRACE(copies[i]->name());
            EXPECT_EQ(copies[i]->name(),
                      "stickmanEnemy_" + std::to_string(k) + "-" + std::to_string(i));
            EXPECT_TRUE(copies[i]->activeSelf());
            EXPECT_EQ(copies[i]->tag(), "obj");
            // Copied where the point stands, unturned, then wandering from there.
            EXPECT_EQ(copies[i]->getComponent<Edible>()->posStart, point->position());
            EXPECT_FLOAT_EQ(std::fabs(dot(copies[i]->rotation(), identityQuat())), 1.0f);
            ++total;
        }
    }
    EXPECT_EQ(total, 9);
}

TEST(Spawner, GunmenByTheSavedStage) {
    struct Case {
        std::optional<int> stage;
        int gunmen;
    } cases[] = {{std::nullopt, 5}, {-3, 5}, {2, 5},   {3, 10},  {4, 10}, {5, 20},
                 {6, 20},           {7, 30}, {11, 30}, {12, 40}, {99, 40}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.stage ? std::to_string(*c.stage) : "no saved stage");
        Spawners s(c.stage);
        auto* spawner = s.find("Guns")->getComponent<GunmanSpawner>();
        EXPECT_EQ(spawner->numberGunEnemy, c.gunmen);
        auto under = s.placed("GunPoints");
        for (size_t k = 0; k < under.size(); ++k) {
            ASSERT_EQ(under[k].size(), k < size_t(c.gunmen) ? 1u : 0u) << k;
            if (under[k].empty()) continue;
            GameObject* g = under[k][0];
            EXPECT_EQ(g->name(), "stickmanGunEnemy_");  // the name it was made with
            EXPECT_EQ(g->getComponent<Edible>()->posStart, g->parent()->position());
            EXPECT_NE(g->getComponent<Gunman>(), nullptr);
        }
        // Three spawn points for that many gunmen: the three are filled and that is all.
        for (auto& one : s.placed("FewGunPoints")) EXPECT_EQ(one.size(), 1u);
    }
}

TEST(Spawner, BunkerModePlacesTenBunkersAtHeightEightAndNeverBringsThemBack) {
    Spawners s(12);
    auto under = s.placed("BunkerPoints");
    ASSERT_EQ(under.size(), 12u);
    for (size_t k = 0; k < under.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(under[k].size(), k < 10 ? 1u : 0u);
        if (k >= 10) continue;
        Vec3 p = s.find("BunkerPoints")->child(k)->position();
        EXPECT_EQ(under[k][0]->name(), "ObjectLoCot_");
        EXPECT_EQ(under[k][0]->position(), Vec3(p.x, 8, p.z));
    }
    // numberGunEnemy plays no part in bunker mode.
    EXPECT_EQ(s.find("Bunkers")->getComponent<GunmanSpawner>()->numberGunEnemy, 20);

    GameObject* bunker = under[0][0];
    s.eat(bunker);
    s.h->run(25);
    EXPECT_FALSE(bunker->activeSelf());
    EXPECT_EQ(stateOf<float>(*s.find("Bunkers")->getComponent<GunmanSpawner>(), "timer"), 0.0f);
}

// Frames after which each check runs when frames of dt are summed into a float the way the
// spawner sums them, starting again from 0 after each check.
std::vector<int> checkFrames(float dt, float period, int count) {
    std::vector<int> out;
    float sum = 0;
    for (int f = 1; int(out.size()) < count; ++f) {
        sum += dt;
        if (sum >= period) {
            out.push_back(f);
            sum = 0;
        }
    }
    return out;
}

TEST(Spawner, TheCheckRunsOnTheFrameThatReachesThePeriodAndDriftsByTheOvershoot) {
    struct Case {
        const char* points;
        float dt;
        float period;
    } cases[] = {
        {"CrowdPoints", 0.1f, 6.5f},  // 65 frames: lands on the period (or just past it)
        {"CrowdPoints", 0.3f, 6.5f},  // 22 frames of 0.3: 6.6, 0.1 dropped each time
        {"GunPoints", 0.25f, 10.0f},  // 40 frames
        {"GunPoints", 0.35f, 10.0f},  // 29 frames: 10.15
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.points) + " " + std::to_string(c.dt));
        Spawners s(std::nullopt, c.dt);  // the first frame counts toward the first check
        GameObject* eaten = s.find(c.points)->child(0)->children().back();
        auto expected = checkFrames(c.dt, c.period, 2);
        ASSERT_GT(expected[1] - expected[0], expected[0] - 1);
        int frame = 1;
        std::vector<int> seen;
        eaten->setActive(false);
        while (seen.size() < 2 && frame < 200) {
            s.h->frames(1, c.dt);
            ++frame;
            if (eaten->activeSelf()) {
                seen.push_back(frame);
                eaten->setActive(false);
            }
        }
        EXPECT_EQ(seen, expected);
        // The drift: two periods of 6.5 s at 0.3 s a frame take 13.2 s, not 13.
        if (c.dt == 0.3f) {
            EXPECT_EQ(seen[1], 44);
        }
    }
}

TEST(Spawner, TheCheckSwitchesOnEveryChildOfAPointButNoGrandchild) {
    Spawners s(std::nullopt, 0.5f);
    GameObject* bench = s.find("CrowdPoints/C1/Bench");
    ASSERT_FALSE(bench->activeSelf());
    s.h->frames(13, 0.5f);  // 7 s
    EXPECT_TRUE(bench->activeSelf());
    EXPECT_FALSE(s.find("CrowdPoints/C1/Bench/Leg")->activeSelf());
}

TEST(Spawner, EatenStickmenAndGunmenComeBackWhereTheyWereWithTheirState) {
    Spawners s;
    GameObject* walker = s.find("CrowdPoints")->child(2)->child(1);
    GameObject* gunman = s.find("GunPoints")->child(3)->child(0);
    auto* gun = gunman->getComponent<Gunman>();
    // Time in range before it was eaten: the player stands beside the gunman for 1.5 s.
    GameObject* me = s.find("Player");
    s.h->frames(30);
    for (int f = 0; f < 90; ++f) {
        me->setPosition(gunman->position() + Vec3(5, 0, 0));
        s.h->frames(1);
    }
    me->setPosition(Vec3(0, 0, -1000));
    float timerFire = stateOf<float>(*gun, "timerFire");
    EXPECT_NEAR(timerFire, 1.5f, 0.02f);

    struct Kept {
        GameObject* o;
        Vec3 at, posStart, endStart;
    };
    std::vector<Kept> kept;
    for (GameObject* o : {walker, gunman}) {
        auto* e = o->getComponent<Edible>();
        kept.push_back({o, o->position(), e->posStart, e->endStart});
        s.eat(o);
        EXPECT_FALSE(o->activeSelf());
    }
    // The next checks (6.5 s and 10 s of game time from the start) bring each back where
    // it was eaten, walking on toward the target it had.
    for (int f = 0; f < 700 && !(walker->activeSelf() && gunman->activeSelf()); ++f) {
        s.h->frames(1);
        for (auto& k : kept) {
            if (!k.o->activeSelf() || k.at == Vec3(1e9f)) continue;
            SCOPED_TRACE(k.o->name());
            auto* e = k.o->getComponent<Edible>();
            EXPECT_EQ(e->posStart, k.posStart);
            EXPECT_EQ(e->endStart, k.endStart);
            EXPECT_NEAR(distance(k.o->position(), k.at), 0.1f, 1e-4f);
            EXPECT_LT(distance(k.o->position(), k.endStart), distance(k.at, k.endStart));
            EXPECT_EQ(k.o->tag(), "obj");
            k.at = Vec3(1e9f);  // checked
        }
    }
    for (auto& k : kept) EXPECT_EQ(k.at, Vec3(1e9f)) << k.o->name() << " never came back";
    EXPECT_FLOAT_EQ(stateOf<float>(*gun, "timerFire"), timerFire);
}

}  // namespace
}  // namespace chomp

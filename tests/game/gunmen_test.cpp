// Gunmen, their bullets and the shared gunshot: when a gunman fires (a full interval spent
// in range, summed across visits), how it aims, what its bullet does to the player and to
// everything else, and that many shots together make one sound.
#include <gtest/gtest.h>

#include <cmath>

#include "app/harness.hpp"
#include "arena/gunman.hpp"
#include "arena/gunman_bullet.hpp"
#include "arena/gunshot_sound.hpp"
#include "player/player.hpp"
#include "read_file.hpp"
#include "state_of.hpp"

namespace chomp {
namespace {

using test::stateOf;

constexpr float kDt = 0.02f;  // one physics step per frame
const std::string& kDir = test::kThreatsDir;
using test::readFile;

struct Gunmen : ::testing::Test {
    std::unique_ptr<Harness> h;
    void SetUp() override {
        HarnessOptions o;
        o.assetsDir = kDir;
        h = std::make_unique<Harness>(o);
        h->loadJson(readFile(kDir + "/gunmen.json"), "gunmen.json");
        h->frames(1, kDt);
    }
    GameObject* find(const std::string& path) {
        GameObject* o = h->engine.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    Gunman& gun(const std::string& name) { return *find(name)->getComponent<Gunman>(); }
    Player& player() { return *find("Player")->getComponent<Player>(); }
    // The player stands this far from the gunman, along x.
    void standBeside(const std::string& gunman, float d) {
        find("Player")->setPosition(find(gunman)->position() + Vec3(d, 0, 0));
    }
    std::vector<GameObject*> bullets() {
        std::vector<GameObject*> out;
        for (GameObject* r : h->engine.roots())
            if (r->name() == "Bullet") out.push_back(r);
        return out;
    }
    // Steps frames until a bullet more than `had` exists; returns the frames stepped.
    int framesToShot(size_t had, int limit = 1000) {
        for (int f = 1; f <= limit; ++f) {
            h->frames(1, kDt);
            if (bullets().size() > had) return f;
        }
        return -1;
    }
    // A bullet made by hand, flying from `at` toward the player's placement.
    ObjectRef shoot(Vec3 at, float speed, float xOffset, float yOffset) {
        TemplateRef t = h->engine.loadTemplate("gun/Bullet");
        GameObject* b = h->engine.instantiate(t, at, identityQuat());
        auto* c = b->getComponent<GunmanBullet>();
        c->target = find("Player");
        c->speedBullet = speed;
        c->xOffset = xOffset;
        c->yOffset = yOffset;
        return b;
    }
};

// Frames of kDt until a float sum, counted as a gunman counts, reaches `limit`.
int framesToReach(float limit, float start = 0) {
    float sum = start;
    int f = 0;
    while (sum < limit) {
        sum += kDt;
        ++f;
    }
    return f;
}

float angleBetween(Vec3 a, Vec3 b) {
    float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return glm::degrees(std::acos(std::min(1.0f, c)));
}

TEST_F(Gunmen, FirstShotAfterAFullIntervalInRangeWithFlashAndBullet) {
    struct Case {
        const char* gunman;
        float interval, range;
    } cases[] = {{"Shooter", 2, 15}, {"BunkerShooter", 4, 16}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.gunman);
        SetUp();
        Gunman& g = gun(c.gunman);
        EXPECT_EQ(stateOf<float>(g, "currentMaxTimer"), c.interval);
        EXPECT_EQ(stateOf<float>(g, "currentDistaneShooter"), c.range);
        EXPECT_EQ(stateOf<std::string>(g, "player"), "Player");
        GameObject* flash = find(std::string(c.gunman) + "/Flash");
        standBeside(c.gunman, c.range - 1);

        ASSERT_EQ(framesToShot(0), framesToReach(c.interval));
        auto shot = bullets();
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(stateOf<float>(g, "timerFire"), 0.0f);
        EXPECT_TRUE(stateOf<bool>(g, "isShowMuzzleFlash"));
        EXPECT_TRUE(flash->activeSelf());

        // From the muzzle, turned as it is, toward a point near the player.
        GameObject* muzzle = find(std::string(c.gunman) + "/Muzzle");
        EXPECT_NEAR(distance(shot[0]->position(), muzzle->position()), 0.0f, 1e-4f);
        EXPECT_GT(std::fabs(dot(shot[0]->rotation(), muzzle->rotation())), 1 - 1e-5f);
        auto* b = shot[0]->getComponent<GunmanBullet>();
        EXPECT_EQ(stateOf<std::string>(*b, "target"), "Player");
        EXPECT_EQ(b->speedBullet, 100.0f);
        EXPECT_LE(std::fabs(b->xOffset), 2.0f);
        EXPECT_LE(std::fabs(b->yOffset), 2.0f);
        EXPECT_NE(b->xOffset, b->yOffset);

        // The flash counts from the frame of the shot and goes after a second.
        int off = framesToReach(1.0f) - 1;
        h->frames(off - 1, kDt);
        EXPECT_TRUE(flash->activeSelf());
        h->frames(1, kDt);
        EXPECT_FALSE(flash->activeSelf());
        EXPECT_FALSE(stateOf<bool>(g, "isShowMuzzleFlash"));
        EXPECT_EQ(stateOf<float>(g, "timerMuzzleFlash"), 0.0f);
    }
}

TEST_F(Gunmen, TimeInRangeAddsUpAcrossVisits) {
    Gunman& g = gun("Shooter");
    standBeside("Shooter", 10);
    h->frames(75, kDt);  // 1.5 s in range
    float kept = stateOf<float>(g, "timerFire");
    EXPECT_NEAR(kept, 1.5f, 1e-4f);
    standBeside("Shooter", 40);
    h->frames(500, kDt);  // out of range: neither grows nor resets
    EXPECT_EQ(stateOf<float>(g, "timerFire"), kept);
    EXPECT_TRUE(bullets().empty());
    standBeside("Shooter", 10);
    EXPECT_EQ(framesToShot(0), framesToReach(2.0f, kept));  // 0.5 s after re-entry
}

TEST_F(Gunmen, RangeIsStrictlyLessThanTheDistance) {
    struct Case {
        const char* gunman;
        float d;
        bool inRange;
    } cases[] = {{"Shooter", 14.99f, true},
                 {"Shooter", 15, false},
                 {"Shooter", -15, false},
                 {"BunkerShooter", 15.5f, true},
                 {"BunkerShooter", 16, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.gunman) + " " + std::to_string(c.d));
        SetUp();
        standBeside(c.gunman, c.d);
        h->frames(10, kDt);
        EXPECT_EQ(stateOf<float>(gun(c.gunman), "timerFire") > 0, c.inRange);
    }
}

TEST_F(Gunmen, AGunmanFacesThePlayerWithAJitterThatNeverPilesUp) {
    standBeside("Sniper", 8);
    find("Player")->setPosition(find("Player")->position() + Vec3(0, 0, 5));
    for (const char* name : {"Shooter", "Sniper"}) {
        SCOPED_TRACE(name);
        bool sniper = std::string(name) == "Sniper";
        GameObject* g = find(name);
        float widest = 0;
        for (int f = 0; f < 200; ++f) {
            h->frames(1, kDt);
            float a = angleBetween(g->forward(), find("Player")->position() - g->position());
            widest = std::max(widest, a);
            EXPECT_GT(g->up().y, 0.99f);  // world up stays up
        }
        if (sniper) {
            EXPECT_LT(widest, 0.05f);  // no jitter with an offPrecision of 0
        } else {
            EXPECT_LE(widest, 2.0f * std::sqrt(2.0f) + 0.01f);  // pitch and yaw within 2
            EXPECT_GT(widest, 0.5f);
        }
    }
}

TEST_F(Gunmen, ShotsWithinTheClipsLengthSoundOnce) {
    // Three gunmen whose shots fall within 0.4 s; the clip lasts 0.5 s.
    auto* source = find("Sound")->getComponent<AudioSource>();
    ASSERT_EQ(GunshotSound::instance, find("Sound")->getComponent<GunshotSound>());
    standBeside("Trio0", 5);
    find("Player/EatZone")->setActive(false);  // bullets live out their 2 s: easy to count
    int first = framesToShot(0);
    EXPECT_EQ(first, framesToReach(2.0f, 0.4f));
    EXPECT_TRUE(source->isPlaying());
    int second = framesToReach(2.0f, 0.2f), third = framesToReach(2.0f);
    EXPECT_EQ(framesToShot(1), second - first);  // the other two, 0.2 s apart
    EXPECT_EQ(framesToShot(2), third - second);
    EXPECT_EQ(bullets().size(), 3u);
    EXPECT_TRUE(source->isPlaying());
    // Not restarted by the later shots: silent 0.5 s after the first.
    h->frames(first + 26 - third, kDt);
    EXPECT_FALSE(source->isPlaying());
    // The next round starts it again.
    framesToShot(3);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(Gunmen, OneHitTakesOneHealthAndTheBullet) {
    standBeside("Sniper", 10);  // no jitter: every bullet reaches the eating volume
    ASSERT_EQ(player().currentHP, 100.0f);
    framesToShot(0);
    ObjectRef bullet = bullets()[0];
    int f = 0;
    while (bullet && f++ < 50) h->frames(1, kDt);
    EXPECT_FALSE(bullet);
    EXPECT_EQ(player().currentHP, 99.0f);
    h->frames(5, kDt);
    EXPECT_EQ(player().currentHP, 99.0f);
}

TEST_F(Gunmen, BulletsFlyThroughEverythingButThePlayersEatingVolume) {
    // From behind a wall and a rival's body and eating volume, straight at the player.
    ObjectRef b = shoot(Vec3(0, 0.5f, -60), 100, 0, 0.5f);
    bool pastWall = false, pastRival = false;
    int f = 0;
    while (b && f++ < 100) {
        h->frames(1, kDt);
        if (b) {
            pastWall = pastWall || b->position().z > -29;
            pastRival = pastRival || b->position().z > -39;
        }
    }
    EXPECT_TRUE(pastRival);
    EXPECT_TRUE(pastWall);
    EXPECT_FALSE(b);
    EXPECT_EQ(player().currentHP, 99.0f);  // the body it crossed too took nothing
}

TEST_F(Gunmen, AMissIsGoneTwoSecondsAfterItWasFired) {
    ObjectRef miss = shoot(Vec3(0, 0.5f, -30), 100, 0, 6);  // well above the player
    h->run(1.98, kDt);
    EXPECT_TRUE(miss);
    h->run(0.04, kDt);
    EXPECT_FALSE(miss);
    EXPECT_EQ(player().currentHP, 100.0f);
}

int countLog(const Log& log, const std::string& text) {
    int n = 0;
    for (auto& l : log.lines())
        if (l.text == text) ++n;
    return n;
}

TEST_F(Gunmen, GunmenKeepFiringAfterTheEndAndAPlayerDiesOnce) {
    struct Case {
        bool matchOver;
        int dies;
    } cases[] = {{false, 1}, {true, 1}};
    for (auto& c : cases) {
        // Whether the clock ran out first or not, the player dies once (the match manager
        // ends the match once, whoever asks).
        SCOPED_TRACE(c.matchOver ? "match over" : "killed by the gunman");
        SetUp();
        player().currentHP = 2;
        player().gameOverDO = c.matchOver;
        standBeside("Sniper", 10);
        h->run(9, kDt);  // four shots
        EXPECT_EQ(player().currentHP, -2.0f);
        EXPECT_TRUE(player().gameOverDO);
        EXPECT_EQ(countLog(h->log, "Die"), c.dies);
    }
}

}  // namespace
}  // namespace chomp

// Bombs, coins and timed props: who sets a bomb off, who collects a coin and what the saved
// coin total does, how coins spin, and how long timed props and effects last.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "app/harness.hpp"
#include "arena/bomb.hpp"
#include "arena/coin_pickup.hpp"
#include "platform/physics/physics.hpp"
#include "player/player.hpp"
#include "read_file.hpp"

namespace chomp {
namespace {

constexpr float kDt = 0.02f;  // one physics step per frame
constexpr int32_t kMaxCoins = std::numeric_limits<int32_t>::max();

struct Props : ::testing::Test {
    std::unique_ptr<Harness> h;
    void SetUp() override {
        HarnessOptions o;
        o.assetsDir = test::kThreatsDir;
        h = std::make_unique<Harness>(o);
        h->loadJson(test::readFile(test::kThreatsDir + "/props.json"), "props.json");
        h->frames(1, kDt);
    }
    GameObject* find(const std::string& path) {
        GameObject* o = h->engine.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    Player& player() { return *find("Player")->getComponent<Player>(); }
    GameObject* copy(const std::string& resource, Vec3 at) {
        return h->engine.instantiate(h->engine.loadTemplate(resource), at, identityQuat());
    }
    // Puts only this shape of a creature at `at`: its other shape is moved well away.
    void bring(const std::string& shape, Vec3 at) {
        GameObject* s = find(shape);
        GameObject* creature = s->parent() ? s->parent() : s;
        GameObject* zone = creature->findChild("EatZone");
        if (s == creature) {
            creature->setPosition(at);
            zone->setLocalPosition(Vec3(0, 0, 50));
        } else {
            creature->setPosition(at + Vec3(0, 0, 50));
            zone->setPosition(at);
        }
    }
    int32_t coins() { return h->store().getInt("CoinGame", 0); }
};

TEST_F(Props, TheBombGoesOffForThePlayerOnly) {
    struct Case {
        const char* shape;
        bool goesOff;
    } cases[] = {{"Player/EatZone", true},
                 {"Player", true},  // the body
                 {"Rival/EatZone", false},
                 {"Rival", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.shape);
        SetUp();
        ObjectRef bomb = find("Bomb");
        bring(c.shape, bomb->position());
        h->frames(1, kDt);
        // A death, and the removal, in the same physics step.
        EXPECT_EQ(player().gameOverDO, c.goesOff);
        EXPECT_EQ(player().died, c.goesOff);
        EXPECT_EQ(player().deathCause, c.goesOff ? Player::Death::Bomb : Player::Death::None);
        EXPECT_EQ(bool(bomb), !c.goesOff);
        h->frames(20, kDt);
        EXPECT_EQ(bool(bomb), !c.goesOff);
        EXPECT_EQ(player().gameOverDO, c.goesOff);
        if (!c.goesOff) {
            EXPECT_EQ(bomb->position(), Vec3(0, 0, 200));
        }
    }
}

TEST_F(Props, AnyEatingVolumeCollectsACoinForTheSavedTotal) {
    struct Case {
        const char* shape;
        int32_t before;
        bool collected;
        int32_t after;
    } cases[] = {
        {"Player/EatZone", 0, true, 1},
        {"Rival/EatZone", 41, true, 42},  // a rival's collection counts for the player
        {"Player", 7, false, 7},          // the body is no eating volume
        {"Player/EatZone", kMaxCoins - 1, true, kMaxCoins},
        {"Rival/EatZone", kMaxCoins, true, kMaxCoins},  // a full purse does not wrap
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.before));
        SetUp();
        if (c.before) h->store().setInt("CoinGame", c.before);
        ObjectRef coin = copy("Coin", Vec3(0, 0, 300));
        bring(c.shape, coin->position() - Vec3(0, 0.5f, 0));
        h->frames(1, kDt);  // collected in the first step of the contact
        EXPECT_EQ(bool(coin), !c.collected);
        EXPECT_EQ(coins(), c.after);
    }
}

TEST_F(Props, ACoinBetweenTwoEatingVolumesCountsOnce) {
    ObjectRef coin = copy("Coin", Vec3(0, 0, 300));
    find("Player")->setPosition(Vec3(0, -0.5f, 300));
    find("Rival")->setPosition(Vec3(0, -0.5f, 300.3f));
    h->frames(3, kDt);
    EXPECT_FALSE(coin);
    EXPECT_EQ(coins(), 1);
}

TEST_F(Props, CoinsAtOneSpotSpinAtTheirOwnSpeeds) {
    Random next = h->engine.random();
    std::vector<GameObject*> spun;
    for (int i = 0; i < 40; ++i) spun.push_back(copy("Coin", Vec3(0, 0, 300)));
    int negative = 0;
    std::set<float> speeds;
    for (GameObject* c : spun) {
        float s = c->getComponent<CoinPickup>()->speedRotate;
        EXPECT_EQ(s, next.rangeFloat(-90, 180));  // one draw each, as each appears
        EXPECT_GE(s, -90.0f);
        EXPECT_LE(s, 180.0f);
        negative += s < 0;
        speeds.insert(s);
    }
    EXPECT_EQ(speeds.size(), spun.size());
    EXPECT_GT(negative, 0);
    // About the coin's own vertical axis, speed x frame time each frame: a coin laid on its
    // side turns about its own up, not the world's.
    GameObject* tilted = spun[0];
    Quat start = eulerToQuat(Vec3(0, 0, 90));
    tilted->setRotation(start);
    float s = tilted->getComponent<CoinPickup>()->speedRotate;
    h->frames(25, kDt);
    Quat want = start * eulerToQuat(Vec3(0, s * 25 * kDt, 0));
    EXPECT_GT(std::fabs(dot(tilted->rotation(), want)), 1 - 1e-5f);
}

TEST_F(Props, TimedPropsAndEffectsLiveTheirLifetime) {
    struct Case {
        const char* resource;
        double lifetime;
    } cases[] = {{"props/Debris", 2.0}, {"props/Flare", 0.5}, {"effect/Smoke", 3.0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.resource);
        ObjectRef o = copy(c.resource, Vec3(0, 0, 500));
        h->run(c.lifetime - 0.03, kDt);
        EXPECT_TRUE(o);
        h->run(0.05, kDt);
        EXPECT_FALSE(o);
    }
}

}  // namespace
}  // namespace chomp

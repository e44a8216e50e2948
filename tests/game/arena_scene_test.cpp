// The game scene's threats and rewards as the arena places them (gunmen with their bullets,
// bunkers on their towers, bombs, the crowd's skins, coins, lights, the see-through camera),
// and the player's cues: the rings under the rivals, the level-up and hurt sounds, the
// explosion of a bomb and the coin label.
#include <gtest/gtest.h>

#include "app/harness.hpp"
#include "arena/bomb.hpp"
#include "arena/coin_pickup.hpp"
#include "arena/edible.hpp"
#include "arena/gunman.hpp"
#include "arena/gunman_bullet.hpp"
#include "arena/gunshot_sound.hpp"
#include "arena/random_light_colour.hpp"
#include "arena/random_skin.hpp"
#include "arena/see_through_camera.hpp"
#include "game/house_ads.hpp"
#include "match/match_manager.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/drawn_shape.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"
#include "player/player.hpp"
#include "player/player_cues.hpp"
#include "player/player_steering.hpp"
#include "rivals/rival.hpp"

namespace chomp {
namespace {

// The walk starts at the parent, so an object is not below itself. A root object gives false, and
// so does a null ancestor.
bool below(const GameObject* o, const GameObject* ancestor) {
    for (const GameObject* p = o->parent(); p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

// Depth first, each parent before its children. The list is added to and not cleared, so a caller
// can gather several roots into one.
void collect(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (GameObject* c : o->children()) collect(c, out);
}

struct ArenaScene : ::testing::Test {
    Harness h;
    // The stage is saved before the scene is loaded, so that the arena comes up for it. The one
    // frame lets the scene run before a test looks at it.
    void load(int stage) {
        h.store().setInt("CurrentLevel", stage);
        h.loadScene("game");
        h.frames(1);
    }
    // Gives the grandchildren of the path: its children are spawn points, and what stands under
    // them is wanted. An empty point adds nothing, which is how 40 gun points can yield 30 gunmen.
    // A wrong path fails the test but still returns an empty list, so callers assert the size
    // before they use front().
    std::vector<GameObject*> under(const std::string& path) {
        GameObject* p = h.engine.find(path);
        EXPECT_NE(p, nullptr) << path;
        std::vector<GameObject*> out;
        if (p)
            for (GameObject* point : p->children())
                for (GameObject* c : point->children()) out.push_back(c);
        return out;
    }
    bool triggerShape(GameObject& o) {
        // The cast gives null for components that are not colliders, and the test after the
        // semicolon passes over those. One trigger among several colliders is enough.
        for (auto& c : o.components())
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isTrigger) return true;
        return false;
    }
};

TEST_F(ArenaScene, GunmenCarryAMuzzleAHiddenFlashAndABulletThatReportsTriggers) {
    load(7);
    auto gunmen = under("Arena/GunPoints");
    ASSERT_EQ(gunmen.size(), 30u);
    EXPECT_EQ(h.engine.find("Arena/GunPoints")->children().size(), 40u);
    for (GameObject* g : gunmen) {
        SCOPED_TRACE(g->path());
        EXPECT_NE(g->name().find("stickmanGunEnemy"), std::string::npos);
        auto* gun = g->getComponent<Gunman>();
        ASSERT_NE(gun, nullptr);
        EXPECT_FALSE(gun->IsLoCotEnemy);
        // Asserted, not expected, because the lines below go through these references.
        ASSERT_TRUE(gun->PointShooter.get() && gun->EffectMuzzleFlash.get() && gun->BulletGunEnemy);
        EXPECT_TRUE(below(gun->PointShooter.get(), g));
        EXPECT_FALSE(gun->EffectMuzzleFlash->activeSelf()) << "until the first shot";
        GameObject* bullet = gun->BulletGunEnemy.get();
        EXPECT_NE(bullet->getComponent<GunmanBullet>(), nullptr);
        EXPECT_TRUE(triggerShape(*bullet));
    }
    // No gunman starts where the shark does.
    for (GameObject* p : h.engine.find("Arena/GunPoints")->children())
        EXPECT_GT(glm::length(Vec3(p->position().x, 0, p->position().z)), 20.0f) << p->name();
    int managers = 0;
    for (GameObject* r : h.engine.roots())
        if (auto* am = r->getComponent<GunshotSound>()) {
            ++managers;
            ASSERT_TRUE(am->SoundGunEnemy.get());
            EXPECT_EQ(am->SoundGunEnemy->clipPath.path, "sounds/gunshot");
        }
    EXPECT_EQ(managers, 1);
}

TEST_F(ArenaScene, AGunmanInRangeShowsItsAimFromTheMuzzleToTheSharkBrighterAsTheShotNears) {
    load(7);
    GameObject* g = under("Arena/GunPoints").front();
    auto* gun = g->getComponent<Gunman>();
    GameObject* line = gun->AimLine.get();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->activeSelf()) << "hidden while the shark is away";
    GameObject* player = h.engine.findWithTag("Player");
    // Steering is off so that it cannot move the shark from where the test puts it.
    player->getComponent<PlayerSteering>()->setEnabled(false);
    // Five units inside the range, along x alone so that the distance is plain. The last step puts
    // the shark five units outside it in the same way.
    player->setPosition(g->position() + Vec3(Gunman::kRange - 5, 0, 0));
    h.frames(2);
    ASSERT_TRUE(line->activeSelf());
    auto* mesh = line->getComponent<MeshRenderer>();
    // Taken soon after the shark came into range, as the base that the later brightness is
    // compared with.
    const float early = mesh->color.a;
    // It joins the muzzle to the shark: its middle half-way, its length the distance.
    Vec3 from = gun->PointShooter->position(), to = player->position();
    EXPECT_LT(distance(line->position(), (from + to) * 0.5f), 0.05f);
    // The z scale is compared with the distance itself, so the line's mesh has to be one unit long
    // in z.
    EXPECT_NEAR(line->lossyScale().z, distance(from, to), 0.05f);
    // The dot of two unit vectors is the cosine of the angle between them: 0.999 allows about 2.6
    // degrees, and a line pointing back at the gunman would give -1.
    EXPECT_GT(glm::dot(line->forward(), glm::normalize(to - from)), 0.999f);
    h.run(1.5);
    EXPECT_GT(mesh->color.a, early + 0.2f) << "brighter as the shot comes";
    player->setPosition(g->position() + Vec3(Gunman::kRange + 5, 0, 0));
    h.frames(2);
    EXPECT_FALSE(line->activeSelf()) << "gone once the shark is out of range";
}

TEST_F(ArenaScene, TenBunkersStandOnTowersDownToTheGroundWithAGunmanInEach) {
    load(0);
    auto bunkers = under("Arena/BunkerPoints");
    ASSERT_EQ(bunkers.size(), 10u);
    for (GameObject* b : bunkers) {
        SCOPED_TRACE(b->path());
        EXPECT_NE(b->name().find("ObjectLoCot"), std::string::npos);
        EXPECT_FLOAT_EQ(b->position().y, 8.0f);
        // Starts far above any leg, so the first one replaces it. A bunker without legs keeps 1e9
        // and fails the check below.
        float lowest = 1e9f;
        for (GameObject* c : b->children())
            if (c->name().starts_with("leg"))
                lowest = std::min(lowest, c->position().y - c->localScale().y / 2);
        EXPECT_NEAR(lowest, 0.0f, 0.05f) << "the legs stand on the street";
        GameObject* man = nullptr;
        for (GameObject* c : b->children())
            if (c->name().find("stickmanLoCotEnemy") != std::string::npos) man = c;
        ASSERT_NE(man, nullptr);
        ASSERT_NE(man->getComponent<Gunman>(), nullptr);
        EXPECT_TRUE(man->getComponent<Gunman>()->IsLoCotEnemy);
    }
}

TEST_F(ArenaScene, BombsCoinsSkinsLightsAndTheSeeThroughCameraAreInPlace) {
    load(0);
    int bombs = 0;
    for (GameObject* b : h.engine.find("Arena/Bombs")->children()) {
        SCOPED_TRACE(b->path());
        EXPECT_NE(b->getComponent<Bomb>(), nullptr);
        EXPECT_TRUE(triggerShape(*b));
        EXPECT_NEAR(b->position().y, 0.0f, 1e-4f) << "on the street";
        ++bombs;
    }
    EXPECT_GE(bombs, 3);
    EXPECT_NE(h.engine.loadTemplate("Coin").get()->getComponent<CoinPickup>(), nullptr);

    auto blocks = under("Arena/CrowdPoints/Blocks"),
         pavements = under("Arena/CrowdPoints/Pavements");
    EXPECT_GE(blocks.size(), 60u);
    EXPECT_GE(pavements.size(), 15u);
    GameObject* crowd = pavements.front();
    auto* skin = crowd->getComponent<RandomSkin>();
    ASSERT_NE(skin, nullptr);
    EXPECT_GE(skin->listMaterials.size(), 4u);
    ASSERT_TRUE(skin->skinned.get());
    // The skin must belong to this same stickman; a reference into another one would recolour the
    // wrong body.
    EXPECT_TRUE(below(&skin->skinned->gameObject(), crowd));
    auto* walk = crowd->getComponent<Animator>();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->parameter, "isWalking");
    EXPECT_EQ(walk->parts.size(), 4u);

    int coloured = 0;
    std::vector<GameObject*> all;
    // What hangs under the resource root is left out, so the count is of lights in the scene
    // itself.
    for (GameObject* r : h.engine.roots())
        if (r != h.engine.resourceRoot()) collect(r, all);
    for (GameObject* o : all)
        if (auto* rc = o->getComponent<RandomLightColour>()) {
            EXPECT_TRUE(rc->light.get());
            EXPECT_GE(rc->colorList.size(), 3u);
            ++coloured;
        }
    EXPECT_GE(coloured, 2);
    GameObject* cam = h.engine.findWithTag("MainCamera");
    EXPECT_NE(cam->getComponent<SeeThroughCamera>(), nullptr);
    for (const char* m : {"touming", "toumingOff"})
        EXPECT_FALSE(h.engine.resourceFile(m, {".material.json"}).empty()) << m;
}

// A stickman wanders from where it was placed to anywhere up to 10 either side and 10 ahead:
// from every crowd and gunman spawn point (all 40 gunmen are out at stage 12) that whole area
// is street, square or lawn, never a building's body.
TEST_F(ArenaScene, StickmenNeverWanderIntoABuilding) {
    load(12);
    // Takes the renderer on each building's own object, not those on its children, so it is the
    // main body that is tested below.
    std::vector<MeshRenderer*> bodies;
    for (GameObject* b : h.engine.find("Arena/Buildings")->children())
        if (auto* m = b->getComponent<MeshRenderer>()) bodies.push_back(m);
    ASSERT_GE(bodies.size(), 40u);
    int stickmen = 0;
    for (GameObject* o : h.engine.findAllWithTag("obj")) {
        // Things that do not wander carry the same tag; they are passed over and not counted.
        if (!Edible::isWanderer(o->name())) continue;
        ++stickmen;
        // The stored start is used and not the present position, since the stickman may have moved
        // during the frame that load runs.
        Vec3 start = o->getComponent<Edible>()->posStart;
        std::vector<MeshRenderer*> near;
        // Keeps the work down. The furthest sample is about 14.5 from the start, so a building
        // left out here would have to reach more than 25 from its own position to be missed.
        for (MeshRenderer* m : bodies)
            if (distance(m->gameObject().position(), start) < 40) near.push_back(m);
        int inside = 0;
        // Samples the area every half unit, with a quarter unit to spare at each edge: 42 by 22
        // points, half a unit above the start. Quarters and halves are exact in a float, so the
        // last step lands on 10.25 and is included.
        for (float a = -10.25f; a <= 10.25f; a += 0.5f)
            for (float b = -0.25f; b <= 10.25f; b += 0.5f)
                for (MeshRenderer* m : near)
                    inside += drawnShapeHolds(*m, start + Vec3(a, 0.5f, b));
        EXPECT_EQ(inside, 0) << o->path() << " from " << start.x << ", " << start.z;
    }
    // Without this the loop would also pass in a scene that had no stickmen.
    EXPECT_GE(stickmen, 150);
}

// Degrees between two rotations.
float angleBetween(Quat a, Quat b) {
    // A quaternion and its negative are the same rotation, so the sign is dropped. Rounding can
    // lift the dot a little over 1, where acos gives not a number, hence the cap. The dot is the
    // cosine of half the angle: 0.7071 gives 45 degrees, doubled to 90.
    float d = std::min(1.0f, std::fabs(dot(a, b)));
    return glm::degrees(2 * std::acos(d));
}

struct Cues : ArenaScene {
    GameObject* player = nullptr;
    Player* pc = nullptr;
    PlayerCues* cues = nullptr;
    // One test also calls this by hand to begin a second match. It loads the scene again and looks
    // the three pointers up anew, because they point into the loaded scene and must not be kept
    // across a load.
    void SetUp() override {
        load(0);
        player = h.engine.findWithTag("Player");
        pc = player->getComponent<Player>();
        cues = player->getComponent<PlayerCues>();
        ASSERT_NE(cues, nullptr);
        player->getComponent<PlayerSteering>()->setEnabled(false);
        player->setPosition({0, 0, -150});  // outside the walls, away from everything
    }
};

TEST_F(Cues, ARingUnderEachRivalSaysWhoCanEatWhom) {
    GameObject* rival = h.engine.findWithTag("enemy");
    auto* e = rival->getComponent<Rival>();
    GameObject* ring = rival->findChild("ThreatRing");
    ASSERT_NE(ring, nullptr);
    struct Case {
        int rival, player;
        bool shown;
        Color colour;
    };
    // The higher level eats the lower. Equal levels hide the ring, and the empty colour in that
    // case is not compared.
    for (auto c : {Case{3, 1, true, cues->canEatYou}, Case{1, 3, true, cues->youCanEat},
                   Case{2, 2, false, {}}}) {
        SCOPED_TRACE(std::to_string(c.rival) + " against " + std::to_string(c.player));
        e->scoreLevel = c.rival;
        pc->scoreLevel = c.player;
        // Two refresh intervals, so that at least one refresh falls after the levels were set.
        h.run(PlayerCues::kRingsEvery * 2);
        EXPECT_EQ(ring->activeSelf(), c.shown);
        if (c.shown) {
            EXPECT_EQ(ring->getComponent<MeshRenderer>()->color, c.colour);
        }
    }
}

TEST_F(Cues, ALevelUpAndAHitEachPlayTheirSound) {
    EXPECT_FALSE(cues->levelUpSound->isPlaying());
    // Only the player's own field changes; the sound has to come from the cues noticing it in the
    // next frame.
    pc->scoreLevel += 1;
    h.frames(1);
    EXPECT_TRUE(cues->levelUpSound->isPlaying());
    // The level-up alone must not set off the hurt sound, and this has to be checked before the
    // hit.
    EXPECT_FALSE(cues->hurtSound->isPlaying());
    pc->TakeDamgePlayer(1);
    h.frames(1);
    EXPECT_TRUE(cues->hurtSound->isPlaying());
    EXPECT_EQ(cues->hitsTaken, 1);
}

TEST_F(Cues, AHitFlashesTheScreensEdgesRedAndShakesTheViewBriefly) {
    Image* flash = cues->hitFlash.get();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->color.a, 0) << "clear until a hit";
    GameObject* cam = h.engine.findWithTag("MainCamera");
    h.run(4);  // the camera settles behind the shark
    const Quat steady = cam->rotation();
    // If the view still drifted here, the turn measured after the hit could be the camera's own
    // following and not the shake.
    h.frames(1);
    ASSERT_LT(angleBetween(steady, cam->rotation()), 0.01f) << "the view holds still";
    pc->TakeDamgePlayer(1);
    h.frames(2);
    EXPECT_GT(flash->color.a, 0.5f);
    EXPECT_GT(angleBetween(steady, cam->rotation()), 0.2f) << "a shudder";
    // A tenth of a second past the flash's length, so the fade is over. The alpha is then compared
    // exactly: it must end at 0, not just near it.
    h.run(PlayerCues::kFlashSeconds + 0.1);
    EXPECT_EQ(flash->color.a, 0) << "gone within half a second";
    EXPECT_LT(angleBetween(steady, cam->rotation()), 0.01f) << "and the view is steady again";
}

TEST_F(Cues, EachEatCrunchesHigherForSnacksAndDeeperForBigFood) {
    auto* audio = h.engine.system<AudioSystem>();
    struct Case {
        int level;
        const char* clip;
    };
    // Levels 8 and 30 share a clip: past a certain level the choice no longer changes.
    for (Case c : {Case{0, "sounds/eat0"}, Case{3, "sounds/eat1"}, Case{8, "sounds/eat4"},
                   Case{30, "sounds/eat4"}}) {
        SCOPED_TRACE(c.level);
        // Starts are counted because the last two cases use the same clip, and the earlier play
        // could still be sounding when the next begins.
        const int before = audio->started(c.clip);
        // Both fields are set before the frame runs: the rise in score sets off the sound, and
        // objLevel picks the clip.
        pc->objLevel = c.level;
        pc->score += 1;  // as an eat adds its points
        h.frames(1);
        EXPECT_EQ(audio->started(c.clip), before + 1);
    }
}

TEST_F(Cues, TheCoinLabelFollowsTheSavedTotal) {
    h.store().setInt("CoinGame", 41);
    // The label is refreshed at intervals and not at once, so two of them are run through.
    h.run(PlayerCues::kCoinsEvery * 2);
    EXPECT_EQ(cues->coinText->text, "41");
}

// A bomb ends the match as a death does: the results screen, "Level Failed", and the
// explosion where it stood.
TEST_F(Cues, ABombThatEndsTheMatchGoesOffWhereTheSharkIs) {
    // Noted before the shark arrives, since the blast is looked for at this place after the bomb
    // has gone off.
    Vec3 at = h.engine.find("Arena/Bombs")->children().front()->position();
    player->setPosition(at);
    h.frames(3);
    EXPECT_TRUE(pc->gameOverDO);
    auto* gm = h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
    EXPECT_EQ(gm->currentTYPEGAMEOVER, MatchEnd::DIE);
    EXPECT_TRUE(gm->gameOverUI->activeInHierarchy());
    EXPECT_EQ(h.engine.find("Canvas/GameOverUI/Panel/Title")->getComponent<Text>()->text,
              "Level Failed");
    // Exactly one is wanted: contact that lasts over several frames must not set off a second
    // blast.
    int blasts = 0;
    for (GameObject* r : h.engine.roots())
        if (r->name() == "EffectExplosionBuilding" && distance(r->position(), at) < 1.0f) ++blasts;
    EXPECT_EQ(blasts, 1);
}

TEST_F(Cues, ADeathByGunfireSetsOffNoExplosion) {
    // The whole of MaxHP in one hit ends the match, with no bomb involved.
    pc->TakeDamgePlayer(pc->MaxHP);
    h.frames(2);
    EXPECT_TRUE(pc->gameOverDO);
    for (GameObject* r : h.engine.roots()) EXPECT_NE(r->name(), "EffectExplosionBuilding");
}

// The results card says whether the score is a new best and what the match brought in, and
// agrees with the HUD: a bite or a coin that lands after the end counts on both.
TEST_F(Cues, TheResultsCardShowsANewBestAndTheCoinsAsTheHudDoes) {
    // Finds the label afresh on each call, since the scene is loaded again for the second case.
    auto text = [&](const char* path) { return h.engine.find(path)->getComponent<Text>()->text; };
    // The final score is a little over 40, which beats a best of 10 but not one of 100, so the
    // badge shows in the first case only.
    for (int best : {10, 100}) {
        SCOPED_TRACE(best);
        h.store().setInt("bestScore", best);
        // The match starts with 20 coins, and the gain on the card is counted from there: 30 at
        // the end reads "+10 (30 in all)". Both values are stored before SetUp loads the scene.
        h.store().setInt("CoinGame", 20);
        SetUp();
        pc->ateObject(1);  // scores and lifts the HUD's score
        int score = pc->score;
        ASSERT_GT(score, 0);
        // A fixed score, so that the outcome does not hang on what the first bite was worth.
        pc->score = score = 40;
        // 29 at the death and 30 after it: a card that froze at the end would read "+9 (29 in
        // all)".
        h.store().setInt("CoinGame", 29);
        pc->TakeDamgePlayer(pc->MaxHP);
        h.frames(2);
        pc->ateObject(1);  // a bite that lands after the end
        h.store().setInt("CoinGame", 30);
        h.run(PlayerCues::kCoinsEvery * 2);
        // Makes sure the late bite did score; otherwise a card that stopped updating would pass
        // the checks below.
        ASSERT_GT(pc->score, 40);
        EXPECT_EQ(text("Canvas/HUD/Score"), "Score:" + std::to_string(pc->score));
        EXPECT_EQ(text("Canvas/GameOverUI/Panel/ScoreRow/Value"), std::to_string(pc->score));
        EXPECT_EQ(h.engine.find("Canvas/GameOverUI/Panel/BestRow/NewBest")->activeSelf(),
                  best < 40);
        EXPECT_EQ(text("Canvas/GameOverUI/Panel/CoinsRow/Value"), "+10 (30 in all)");
        EXPECT_EQ(cues->coinText->text, "30");
    }
}

// Pausing stops the game but not the match clock, and the pause screen says so.
TEST_F(Cues, ThePauseScreenShowsTheClockRunningOn) {
    auto* gm = h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
    gm->pauseBtn();
    h.frames(1);
    Text* note = h.engine.find("Canvas/PauseUI/Panel/ClockNote")->getComponent<Text>();
    EXPECT_TRUE(note->gameObject().activeInHierarchy());
    std::string before = note->text;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix. The seconds after it are left open.
    EXPECT_EQ(before.rfind("The clock keeps running: 0:", 0), 0u) << before;
    // Moves the harness's clock on by ten seconds while the game's time scale is 0, so a note that
    // followed game time would not change.
    h.clock.advance(10);
    h.frames(1);
    EXPECT_NE(note->text, before);
    EXPECT_EQ(h.engine.time().timeScale, 0.0f);
}

// In a match Back pauses; under the pause screen's ad it closes the ad first, and only the
// next Back resumes.
TEST_F(ArenaScene, BackInAMatchClosesTheAdBeforeItResumes) {
    // The ads are made ready before the match is loaded, so that pausing has one to show.
    ASSERT_NE(test::loadedAds(h), nullptr);
    load(0);
    auto* gm = h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
    test::pressBack(h);
    ASSERT_TRUE(gm->pauseUI->activeSelf());
    ASSERT_NE(test::fullScreenAd(h.engine), nullptr) << "pausing shows an interstitial";
    test::pressBack(h);
    EXPECT_TRUE(gm->pauseUI->activeSelf()) << "the ad takes Back before its close shows";
    // The ad can be closed only after a while. These two seconds count for it even though the
    // game's time scale is 0.
    h.run(2);
    test::pressBack(h);
    EXPECT_EQ(test::fullScreenAd(h.engine), nullptr);
    EXPECT_TRUE(gm->pauseUI->activeSelf()) << "still paused under it";
    EXPECT_EQ(h.engine.time().timeScale, 0.0f);
    // With the ad gone, this press reaches the pause screen and sets the time scale back to 1.
    test::pressBack(h);
    EXPECT_FALSE(gm->pauseUI->activeSelf());
    EXPECT_EQ(h.engine.time().timeScale, 1.0f);
}

}  // namespace
}  // namespace chomp

// The real game scene and every template it uses: they load, and they hold what the match,
// the player, the rivals and the edible objects rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/harness.hpp"
#include "arena/edible.hpp"
#include "arena/fading_effect.hpp"
#include "arena/rising_text.hpp"
#include "frontend/best_score_label.hpp"
#include "game/progress.hpp"
#include "match/leaderboard_row.hpp"
#include "match/match_manager.hpp"
#include "match/results_board.hpp"
#include "platform/input/joystick.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"
#include "player/camera_follow.hpp"
#include "player/game_sounds.hpp"
#include "player/name_label.hpp"
#include "player/player.hpp"
#include "player/player_steering.hpp"
#include "rivals/rival.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;

std::string problems(const Log& log) {
    std::string out;
    for (auto& l : log.lines())
        if (l.level == LogLevel::Error || l.level == LogLevel::Warning) out += l.text + "\n";
    return out;
}

// Every object below (and including) o.
void collect(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (auto* c : o->children()) collect(c, out);
}
std::vector<GameObject*> everything(Engine& e) {
    std::vector<GameObject*> out;
    for (auto* r : e.roots())
        if (r != e.resourceRoot()) collect(r, out);
    return out;
}

struct GameScene : ::testing::Test {
    Harness h;
    void SetUp() override { h.loadScene("game"); }
    GameObject* tagged(const std::string& tag) {
        GameObject* o = h.engine.findWithTag(tag);
        EXPECT_NE(o, nullptr) << tag;
        return o;
    }
    MatchManager& match() { return *tagged("gameManage")->getComponent<MatchManager>(); }
};

TEST(GameSceneFiles, EveryTemplateLoads) {
    Harness h;
    fs::path res = fs::path(CHOMP_SOURCE_ASSETS) / "resources";
    int loaded = 0;
    for (auto& entry : fs::recursive_directory_iterator(res)) {
        std::string file = entry.path().string();
        if (entry.path().extension() != ".json" || file.ends_with(".material.json") ||
            file.ends_with(".slice.json"))
            continue;
        std::string path = fs::relative(entry.path(), res).replace_extension().generic_string();
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(h.engine.loadTemplate(path));
        ++loaded;
    }
    EXPECT_GT(loaded, 40);
    EXPECT_EQ(problems(h.log), "");
}

TEST_F(GameScene, AMatchPlaysWithoutAWarning) {
    h.engine.setFlag("autopilot", true);
    h.loadScene("game");
    h.frames(1);  // the spawners place the crowd and the gunmen at set-up
    size_t edible = h.engine.countWithTag("obj");
    std::vector<std::pair<ObjectRef, Vec3>> standing;
    for (auto* o : h.engine.findAllWithTag("obj"))
        if (!Edible::isWanderer(o->name())) standing.push_back({o, o->position()});
    h.run(4.0);
    EXPECT_EQ(problems(h.log), "");
    auto* player = tagged("Player")->getComponent<Player>();
    EXPECT_GT(player->score, 0);
    EXPECT_LT(h.engine.countWithTag("obj"), edible);
    EXPECT_EQ(h.engine.countWithTag("enemy"), size_t(match().enemyCount));
    EXPECT_FALSE(match().listObjectRanks.empty());
    // Locked in place: nothing still locked (all but buildings being blown away) has
    // fallen, slid or been pushed by the creatures.
    int moved = 0;
    for (auto& [ref, at] : standing)
        if (ref && ref->getComponent<Rigidbody>()->freezePositionY &&
            distance(ref->position(), at) > 1e-3f)
            ++moved;
    EXPECT_EQ(moved, 0);
}

TEST_F(GameScene, ArenaHasSpawnPointsWallsAndHundredsOfEdibleThings) {
    // Counted before the first frame: the set-up untags the spawn points it uses. Enough
    // for the largest field of rivals, with some left for respawns.
    EXPECT_GE(h.engine.countWithTag("enemyCreatPoint"), 12u);
    h.frames(1);  // the spawners place the crowd, the gunmen and the bunkers at set-up
    auto edibles = h.engine.findAllWithTag("obj");
    EXPECT_GE(edibles.size(), 300u);
    std::map<int, int> byLevel;
    int buildings = 0, crowd = 0, gunmen = 0, bunkers = 0;
    for (auto* o : edibles) {
        SCOPED_TRACE(o->path());
        auto* s = o->getComponent<Edible>();
        ASSERT_NE(s, nullptr);
        ++byLevel[s->objLevel];
        bool solid = false;
        for (auto& c : o->components())
            if (auto* col = dynamic_cast<Collider*>(c.get())) solid = solid || !col->isTrigger;
        EXPECT_TRUE(solid);
        EXPECT_NE(o->getComponent<Rigidbody>(), nullptr);
        if (Edible::isBuilding(o->name())) {
            ++buildings;
            EXPECT_GE(s->objLevel, 3);
            EXPECT_NE(o->getComponent<MeshRenderer>(), nullptr);  // for the see-through view
        } else if (o->name().find("stickmanEnemy") != std::string::npos) {
            ++crowd;
        } else if (o->name().find("stickmanGunEnemy") != std::string::npos) {
            ++gunmen;
            EXPECT_EQ(s->objLevel, 2);  // out of the smallest mouths' reach
        } else if (o->name().find("LoCot") != std::string::npos) {
            bunkers += o->name().find("ObjectLoCot") != std::string::npos;
            EXPECT_GT(s->objLevel, 2);
        } else {
            EXPECT_LE(s->objLevel, 2);
        }
    }
    for (int level = 0; level <= 2; ++level) EXPECT_GE(byLevel[level], 30) << level;
    EXPECT_GE(buildings, 40);
    EXPECT_GE(crowd, 90);
    EXPECT_EQ(gunmen, 5);  // no saved stage
    EXPECT_EQ(bunkers, 10);
    // Walls on four sides, solid.
    int walls = 0;
    for (auto* o : everything(h.engine))
        if (o->name().starts_with("Wall"))
            if (auto* b = o->getComponent<BoxCollider>(); b && !b->isTrigger) ++walls;
    EXPECT_EQ(walls, 4);
}

TEST_F(GameScene, LevelTableCoversEveryLevelAndEveryObject) {
    MatchManager& m = match();
    ASSERT_TRUE(m.scoreAddCount && m.scoreAddEnemyCount && m.scoreLevelCount && m.cameraField &&
                m.scaleNum);
    const size_t levels = m.scoreLevelCount->size();
    EXPECT_GE(levels, 12u);
    EXPECT_EQ(m.scaleNum->size(), levels);
    EXPECT_EQ(m.cameraField->size(), levels);
    EXPECT_EQ(m.scoreAddEnemyCount->size(), levels);  // every rival level
    int topObject = 0;
    for (auto* o : h.engine.findAllWithTag("obj"))
        topObject = std::max(topObject, o->getComponent<Edible>()->objLevel);
    EXPECT_GT(m.scoreAddCount->size(), size_t(topObject));
    EXPECT_GT(m.scoreAddEnemyCount->size(), size_t(topObject));  // rivals eat by contact too
    float gap = 0;
    for (size_t i = 1; i < levels; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT((*m.scoreLevelCount)[i], (*m.scoreLevelCount)[i - 1]);
        EXPECT_GE((*m.cameraField)[i], (*m.cameraField)[i - 1]);
        // Neighbouring sizes far enough apart for the eating rule, more so as they grow.
        float g = ((*m.scaleNum)[i] - (*m.scaleNum)[i - 1]) / 2;
        EXPECT_GE(g, 0.25f);
        EXPECT_GE(g, gap - 1e-4f);
        gap = g;
    }
    for (size_t i = 0; i < m.scoreAddCount->size(); ++i) EXPECT_GT((*m.scoreAddCount)[i], 0);
    // The player starts at the table's first size, and so do the rival templates.
    EXPECT_FLOAT_EQ(tagged("Player")->localScale().x, (*m.scaleNum)[0]);
    EXPECT_FLOAT_EQ(h.engine.findComponent<Camera>()->fieldOfView, (*m.cameraField)[0]);
}

// Eating has no level test, so the level of an object is in its shape: a mouth of its own
// level reaches it, even grown only to within 0.1 of its size and with the object on a
// block's raised ground; a mouth of the full size one level smaller passes under it. One
// object of every kind and level is copied outside the walls onto the player or a rival,
// held still at a size set by hand.
TEST_F(GameScene, AMouthReachesObjectsOfItsLevelAndPassesUnderBiggerOnes) {
    h.frames(1);
    MatchManager& m = match();
    GameObject* me = tagged("Player");
    auto* pc = me->getComponent<Player>();
    GameObject* rival = tagged("enemy");
    auto* rc = rival->getComponent<Rival>();
    // No steering, growing or creature contacts: only the edible objects act.
    for (Component* c :
         {(Component*)me->getComponent<PlayerSteering>(), (Component*)pc, (Component*)rc})
        c->setEnabled(false);
    const Vec3 park[] = {{0, 0, -300}, {300, 0, -300}};
    me->setPosition(park[0]);
    rival->setPosition(park[1]);

    std::map<std::pair<std::string, int>, GameObject*> kinds;
    float raised = 0;  // the highest ground an edible object stands on
    for (auto* o : h.engine.findAllWithTag("obj")) {
        int level = o->getComponent<Edible>()->objLevel;
        // Bunkers stand on their own towers.
        if (!Edible::isWanderer(o->name()) && o->name().find("LoCot") == std::string::npos)
            raised = std::max(raised, o->position().y);
        if (level > 0 && !Edible::isSwitchedOffWhenEaten(o->name()))
            kinds.try_emplace({o->name().substr(0, o->name().find('_')), level}, o);
    }
    ASSERT_GE(kinds.size(), 15u);
    EXPECT_GT(raised, 0.1f);
    const Vec3 spot(0, 0, -150);
    for (auto& [kind, source] : kinds)
        for (int e = 0; e < 2; ++e)
            for (bool own : {false, true}) {
                GameObject* eater = e == 0 ? me : rival;
                int level = own ? kind.second : kind.second - 1;
                SCOPED_TRACE(kind.first + " of level " + std::to_string(kind.second) + " under " +
                             eater->name() + " of level " + std::to_string(level));
                float size = (*m.scaleNum)[size_t(level)] - (own ? 0.099f : 0.0f);
                eater->setLocalScale(Vec3(size));
                eater->setRotation(identityQuat());
                eater->setPosition(spot);
                Vec3 at = spot + Vec3(0, own ? raised : 0.0f, 0);
                GameObject* copy = h.engine.instantiate(source, at, source->rotation());
                int before = e == 0 ? pc->score : rc->score;
                h.frames(3);
                EXPECT_EQ((e == 0 ? pc->score : rc->score) > before, own);
                h.engine.destroy(copy);
                eater->setPosition(park[e]);
                h.frames(1);
            }
}

// A crowd stickman wanders on the ground: the smallest mouth eats it wherever it walks.
TEST_F(GameScene, AWanderingCrowdStickmanIsEatenByTheSmallestMouth) {
    h.frames(1);
    GameObject* me = tagged("Player");
    me->getComponent<PlayerSteering>()->setEnabled(false);
    auto* pc = me->getComponent<Player>();
    GameObject* stick = nullptr;
    for (auto* o : h.engine.findAllWithTag("obj"))
        if (o->name().find("stickmanEnemy") != std::string::npos) stick = o;
    ASSERT_NE(stick, nullptr);
    const Vec3 spot(0, 0, -150);
    auto* s = stick->getComponent<Edible>();
    s->posStart = spot;
    s->endStart = spot + Vec3(8, 0, 8);
    stick->setPosition(spot + Vec3(6, 0, 6));
    me->setPosition(spot + Vec3(6, 0, 6));
    h.frames(3);
    EXPECT_FALSE(stick->activeSelf());
    EXPECT_EQ(pc->scoreLevel, 0);
    EXPECT_EQ(pc->score, (*match().scoreAddCount)[0]);
}

TEST_F(GameScene, PlayerCameraAndManagerAreWiredUp) {
    GameObject* p = tagged("Player");
    auto* pc = p->getComponent<Player>();
    ASSERT_NE(pc, nullptr);
    EXPECT_NE(p->getComponent<PlayerSteering>(), nullptr);
    EXPECT_TRUE(pc->Level_Txt && pc->CurrentHP_Img && pc->anim);
    EXPECT_NE(p->findChild("jaw"), nullptr);
    GameObject* eat = nullptr;
    for (auto* c : p->children())
        if (c->tag() == "score") eat = c;
    ASSERT_NE(eat, nullptr);
    ASSERT_NE(eat->getComponent<SphereCollider>(), nullptr);
    EXPECT_TRUE(eat->getComponent<SphereCollider>()->isTrigger);
    ASSERT_NE(p->getComponent<SphereCollider>(), nullptr);
    EXPECT_TRUE(p->getComponent<SphereCollider>()->isTrigger);

    GameObject* cam = tagged("MainCamera");
    EXPECT_NE(cam->getComponent<Camera>(), nullptr);
    EXPECT_NE(cam->getComponent<CameraFollow>(), nullptr);
    bool sun = false;
    for (auto* o : everything(h.engine))
        if (auto* l = o->getComponent<Light>()) sun = sun || l->kind == int(LightKind::Directional);
    EXPECT_TRUE(sun);

    GameObject* mo = tagged("gameManage");
    EXPECT_NE(mo->getComponent<BestScoreLabel>(), nullptr);
    EXPECT_NE(mo->getComponent<GameSounds>(), nullptr);
    MatchManager& m = match();
    EXPECT_TRUE(m.scoreText && m.Coin_Txt && m.timeShowText && m.Level_Txt);
    EXPECT_GT(m.createEnemyAgainCD, 0);

    // Eight characters, the first shown, the others waiting.
    ASSERT_EQ(m.listPlayers.size(), 8u);
    std::set<GameObject*> distinct;
    for (size_t i = 0; i < m.listPlayers.size(); ++i) {
        ASSERT_TRUE(m.listPlayers[i]);
        EXPECT_TRUE(m.listPlayers[i]->isDescendantOf(p));
        EXPECT_EQ(m.listPlayers[i]->activeSelf(), i == 0);
        distinct.insert(m.listPlayers[i].get());
    }
    EXPECT_EQ(distinct.size(), 8u);
}

TEST_F(GameScene, HudScreensAndButtonsAreInPlace) {
    MatchManager& m = match();
    ASSERT_TRUE(m.timeLastUI);
    EXPECT_FALSE(m.timeLastUI->activeSelf());
    GameObject* last = m.timeLastUI->findChild("timeLastText");
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last->getComponent<Text>(), nullptr);
    ASSERT_TRUE(m.pauseUI && m.gameOverUI && m.parentRank);
    EXPECT_FALSE(m.pauseUI->activeSelf());
    EXPECT_FALSE(m.gameOverUI->activeSelf());
    EXPECT_NE(m.parentRank->getComponent<LayoutGroup>(), nullptr);

    // The row template and the results screen's own.
    ASSERT_TRUE(m.ScorePanelItem);
    std::vector<ResultsBoard*> results;
    m.gameOverUI->getComponentsInChildren(results, true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0]->Next_Btn && results[0]->LevelComplete_Txt);
    EXPECT_NE(results[0]->gameObject().getComponent<LayoutGroup>(), nullptr);
    for (GameObject* row : {m.ScorePanelItem.get(), results[0]->ScorePanelItem.get()}) {
        ASSERT_NE(row, nullptr);
        auto* panel = row->getComponent<LeaderboardRow>();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->STT_Txt && panel->Name_Txt && panel->Score_Txt && panel->Flag);
        EXPECT_NE(panel->Top1Color, panel->PlayerColor);
    }
    auto* best = tagged("gameManage")->getComponent<BestScoreLabel>();
    EXPECT_TRUE(best->scoreText && best->bestScoreText);

    GameObject* pop = tagged("scoreAddText");
    EXPECT_NE(pop->getComponent<Text>(), nullptr);
    EXPECT_NE(h.engine.findComponent<Joystick>(), nullptr);

    // Every match button is bound to the match manager, and every binding is one of them;
    // the sound switch of the pause overlay is the one button of its own.
    std::set<std::string> actions;
    for (auto* o : everything(h.engine))
        if (auto* b = o->getComponent<Button>())
            for (auto& a : b->onClick) {
                if (a.component == "SoundToggle" && a.target.get() == o) continue;
                EXPECT_EQ(a.component, "gameManage");
                EXPECT_EQ(a.target.get(), tagged("gameManage"));
                actions.insert(a.action);
            }
    for (const char* a :
         {"btnRestart", "btnNext", "btnMain", "pauseBtn", "resumPauseBtn", "shopBtn"})
        EXPECT_TRUE(actions.count(a)) << a;
}

TEST_F(GameScene, ScorePopUpsRiseAndFade) {
    h.frames(1);
    auto* player = tagged("Player")->getComponent<Player>();
    player->objLevel = 1;
    player->scoreAdd();
    GameObject* pop = nullptr;
    for (auto* o : everything(h.engine))
        if (o->name() == "ScoreAddText" && o->activeSelf()) pop = o;
    ASSERT_NE(pop, nullptr);
    ObjectRef ref = pop;
    auto* text = pop->getComponent<Text>();
    auto* rect = pop->getComponent<RectLayout>();
    EXPECT_EQ(text->text, "+" + std::to_string((*match().scoreAddCount)[1]));
    float y0 = rect->anchoredPosition.y, a0 = text->color.a;
    h.run(0.5);
    EXPECT_GT(rect->anchoredPosition.y, y0 + 40);
    EXPECT_FLOAT_EQ(text->color.a, a0);
    h.run(1.2);
    EXPECT_LT(text->color.a, a0 * 0.5f);
    h.run(0.4);
    EXPECT_FALSE(ref);

    auto shown = [&] {
        std::vector<GameObject*> out;
        for (auto* o : everything(h.engine))
            if (o->name() == "ScoreAddText" && o->activeSelf() &&
                !o->getComponent<RisingText>()->merged())
                out.push_back(o);
        return out;
    };
    // A burst of eats makes one figure rather than a heap: the amounts add up.
    const int points = (*match().scoreAddCount)[1];
    for (int i = 0; i < 3; ++i) {
        player->scoreAdd();
        h.frames(2);
    }
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0]->getComponent<Text>()->text, "+" + std::to_string(3 * points));
    h.run(2.2);
    EXPECT_TRUE(shown().empty());

    // Eats further apart keep pop-ups of their own, fanned out sideways.
    for (int i = 0; i < 3; ++i) {
        player->scoreAdd();
        h.run(0.4);
    }
    std::vector<float> xs;
    for (GameObject* o : shown()) xs.push_back(o->getComponent<RectLayout>()->anchoredPosition.x);
    ASSERT_EQ(xs.size(), 3u);
    std::sort(xs.begin(), xs.end());
    EXPECT_GT(xs[1] - xs[0], 50);
    EXPECT_GT(xs[2] - xs[1], 50);
}

TEST_F(GameScene, TheFirstMatchTeachesUntilThePlayerHasSteeredAndEatenThenNeverAgain) {
    h.frames(1);
    GameObject* hint = h.engine.find("Canvas/HUD/Hint");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->activeInHierarchy()) << "a fresh install's first match";
    GameObject* shark = tagged("Player");
    shark->getComponent<PlayerSteering>()->setEnabled(false);
    auto* player = shark->getComponent<Player>();
    const Vec3 start = shark->position();
    // Eating alone, then steering back to the start, teaches nothing yet.
    player->objLevel = 0;
    player->scoreAdd();
    h.run(1);
    EXPECT_TRUE(hint->activeInHierarchy()) << "eaten, not steered";
    shark->setPosition(start + Vec3(1, 0, 0));
    h.run(1);
    EXPECT_TRUE(hint->activeInHierarchy()) << "hardly moved";
    shark->setPosition(start + Vec3(6, 0, 4));
    h.run(1);
    EXPECT_FALSE(hint->activeInHierarchy()) << "steered and eaten: the card fades away";
    EXPECT_TRUE(Progress(h.store()).firstMatchHintDone());
    // The next match starts without it.
    h.loadScene("game");
    h.frames(2);
    EXPECT_FALSE(h.engine.find("Canvas/HUD/Hint")->activeInHierarchy());
}

TEST_F(GameScene, RivalTemplatesAreFiveCreaturesWithBodyAndMouth) {
    std::set<std::string> looks;
    for (int k = 0; k < 5; ++k) {
        std::string path = "enemy" + std::to_string(k);
        SCOPED_TRACE(path);
        GameObject* t = h.engine.loadTemplate(path).get();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->tag(), "enemy");
        auto* e = t->getComponent<Rival>();
        ASSERT_NE(e, nullptr);
        EXPECT_GT(e->speed, 0);
        auto* body = t->getComponent<SphereCollider>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isTrigger);
        GameObject* mouth = nullptr;
        for (auto* c : t->children())
            if (c->tag() == "score") mouth = c;
        ASSERT_NE(mouth, nullptr);
        auto* eat = mouth->getComponent<SphereCollider>();
        ASSERT_NE(eat, nullptr);
        EXPECT_TRUE(eat->isTrigger);
        EXPECT_LT(eat->radius, body->radius);  // the body touches first
        std::vector<MeshRenderer*> meshes;
        t->getComponentsInChildren(meshes, true);
        EXPECT_GE(meshes.size(), 5u);
        std::string look;
        for (auto* r : meshes) look += r->mesh + std::to_string(r->color.r + r->color.g) + ";";
        looks.insert(look);
    }
    EXPECT_EQ(looks.size(), 5u);
}

TEST_F(GameScene, LabelCoinEffectsSoundsAndFlagsExist) {
    GameObject* label = h.engine.loadTemplate("name").get();
    ASSERT_NE(label->getComponent<NameLabel>(), nullptr);
    ASSERT_NE(label->findChild("nameText"), nullptr);
    EXPECT_NE(label->findChild("nameText")->getComponent<Text3D>(), nullptr);
    ASSERT_NE(label->child(1), nullptr);
    EXPECT_NE(label->child(1)->getComponent<Text3D>(), nullptr);

    GameObject* coin = h.engine.loadTemplate("Coin").get();
    ASSERT_NE(coin->getComponent<SphereCollider>(), nullptr);
    EXPECT_TRUE(coin->getComponent<SphereCollider>()->isTrigger);

    // Effects remove themselves.
    for (const char* fx : {"eat_fx", "dead_fx", "effect/EffectExplosionBuilding"}) {
        GameObject* t = h.engine.loadTemplate(fx).get();
        auto* f = t->getComponent<FadingEffect>();
        ASSERT_NE(f, nullptr) << fx;
        EXPECT_GT(f->lifetime, 0) << fx;
        EXPECT_LE(f->lifetime, 3) << fx;
        GameObject* copy = h.engine.instantiate(h.engine.loadTemplate(fx), Vec3(0), identityQuat());
        ObjectRef ref = copy;
        h.run(f->lifetime + 0.1);
        EXPECT_FALSE(ref) << fx;
    }
    for (const char* s : {"sounds/Coin", "sounds/kill"})
        EXPECT_FALSE(h.engine.resourceFile(s, {".wav"}).empty()) << s;
    EXPECT_FALSE(h.engine.resourceFile("Flags/iconPlayer", {".png"}).empty());
    for (int f = 0; f < 10; ++f)
        EXPECT_FALSE(h.engine.resourceFile("Flags/" + std::to_string(f), {".png"}).empty()) << f;
}

}  // namespace
}  // namespace chomp

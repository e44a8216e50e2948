/*
 * Drives the computer-controlled eaters through a match. The set-up fixes speed, starting level,
 * size and name label; after that a frame pays a due speed bonus, grows the body, looks for a
 * target or moves toward the one it has, and last decides on chasing the player. Eating objects
 * and smaller rivals happens in the physics contacts, apart from the frame. Both paths share
 * objToGet, the target, and speedTemp, the current speed, which steering lowers and a delayed
 * routine restores.
 */
#include "rivals/rival.hpp"

#include <cmath>
#include <string_view>

#include "arena/edible.hpp"
#include "platform/data/fields.hpp"
#include "platform/store/store.hpp"
#include "platform/ui/ui.hpp"
#include "player/name_label.hpp"
#include "player/player.hpp"

namespace chomp {

static bool contains(std::string_view s, std::string_view word) {
    return s.find(word) != std::string_view::npos;
}

void Rival::describe(TypeBuilder<Rival>& t) {
    t.copiesInPlay({"name", "eat_fx"});
    t.field("scoreAddCount", &Rival::scoreAddCount)
        .field("scoreLevelCount", &Rival::scoreLevelCount)
        .field("scaleNum", &Rival::scaleNum)
        .field("objLevel", &Rival::objLevel)
        .field("indexFlag", &Rival::indexFlag)
        .field("score", &Rival::score)
        .field("enemyName", &Rival::enemyName)
        .field("speed", &Rival::speed)
        .field("veclityScale", &Rival::veclityScale)
        .field("indexEnemy", &Rival::indexEnemy)
        .field("enemyObj", &Rival::enemyObj)
        .field("scaleNumTemp", &Rival::scaleNumTemp)
        .field("scaleChangeDO", &Rival::scaleChangeDO)
        .field("scoreLevel", &Rival::scoreLevel)
        .field("objToGet", &Rival::objToGet)
        .field("speedTemp", &Rival::speedTemp)
        .field("player", &Rival::player)
        .field("eatPlayerDO", &Rival::eatPlayerDO)
        .field("nameObj", &Rival::nameObj)
        .field("gameManage", &Rival::gameManage)
        .field("tempScoreLevel", &Rival::tempScoreLevel)
        .field("spaceEeat", &Rival::spaceEeat)
        .field("closest", &Rival::closest);
}

// Each test relies on the ones above it, so the stage bands join without gaps. A strong rival at
// stage 7 gets past the tests for 2 and 5 and draws 2 or 3; stages 9 to 11 give it 4 without a
// draw.
int Rival::startingLevel(int stage, bool strong, Random& random) {
    // random a to b, both ends included
    auto between = [&](int a, int b) { return random.rangeInt(a, b + 1); };
    if (stage <= 2) return 0;
    if (!strong) return 1;
    if (stage <= 5) return between(1, 2);
    if (stage <= 8) return between(2, 3);
    if (stage <= 11) return 4;
    if (stage <= 19) return between(2, 4);
    return between(3, 5);
}

void Rival::onSetUp() {
    GameObject& self = gameObject();
    scoreLevel = 0;
    scaleNumTemp = self.localScale().x;
    // Spreads the speed by up to a third either way: a base of 6 ends between 4 and 8.
    speed = speed + random().rangeFloat(-speed / 3, speed / 3);
    enemyObj = &self;
    speedTemp = speed;
    player = engine().findWithTag("Player");

    if (TemplateRef t = engine().tryLoadTemplate("name")) {
        GameObject* label = engine().instantiate(t, self.position(), identityQuat());
        nameObj = label;
        if (auto* n = label->getComponent<NameLabel>()) n->parentObj = &self;
        if (GameObject* text = label->findChild("nameText"))
            if (auto* t3 = text->getComponent<Text3D>()) t3->text = enemyName;
    }

    // Kept only if the object carries an EaterMatch. With gameManage empty, matchOver() answers
    // false and the rival plays on.
    if (GameObject* m = engine().findWithTag("gameManage"))
        if (EaterMatch::on(m)) gameManage = m;

    int stage = engine().hasStore() ? store().getInt("CurrentLevel", 0) : 0;
    scoreLevel = startingLevel(stage, indexEnemy == 1 || indexEnemy == 2, random());
    // A level table shorter than the starting level: start at its last level instead, so
    // that every later level-up reads a real row and never lowers the level.
    int levels = tableLength(scoreLevelCount);
    // With 3 entries the last level is 2, so a drawn 4 becomes 2. An empty table leaves the drawn
    // level as it is.
    if (levels > 0 && scoreLevel > levels - 1) {
        log().warning("enemy on \"" + self.name() + "\": starting level " +
                      std::to_string(scoreLevel) + " is past scoreLevelCount (" +
                      std::to_string(levels) + " entries): starting at " +
                      std::to_string(levels - 1));
        scoreLevel = levels - 1;
    }

    self.setLocalScale(Vec3(table_.at(*this, scaleNum, scoreLevel, "scaleNum")));
    // Growth starts from the size it was set up with, not from the template's.
    scaleNumTemp = self.localScale().x;
    // Needs both the label and the final level, so it comes after them.
    SetScoreLevelTxt();
}

void Rival::SetScoreLevelTxt() {
    GameObject* label = nameObj.get();
    GameObject* levelText = label ? label->child(1) : nullptr;
    if (!levelText) return;
    if (auto* t3 = levelText->getComponent<Text3D>()) t3->text = "Lv." + std::to_string(scoreLevel);
}

// Raises the level by at most one per call, and only when the score is above the current level's
// threshold: with a threshold of 10, a score of 10 changes nothing and 11 raises it. Points from
// contacts go straight into score, so they count toward a level at the next call here.
void Rival::scoreAdd() {
    score = saturatingAdd(score, table_.at(*this, scoreAddCount, objLevel, "scoreAddCount"));
    int levels = tableLength(scoreLevelCount);
    if (levels == 0) return;  // no thresholds: the level cannot rise
    if (score <= table_.at(*this, scoreLevelCount, scoreLevel, "scoreLevelCount")) return;
    scoreLevel += 1;
    // At the top the level stays put, but the label, the growth flag and the chase permission
    // below are still renewed.
    if (scoreLevel >= levels) scoreLevel = levels - 1;
    SetScoreLevelTxt();
    scaleChangeDO = true;
    Eater* p = Eater::on(player.get());
    eatPlayerDO = p && scoreLevel > p->level();
}

bool Rival::matchOver() const {
    EaterMatch* m = EaterMatch::on(gameManage.get());
    return m && m->matchOver();
}

int Rival::playerLevel() const {
    Eater* p = Eater::on(player.get());
    return p ? p->level() : 0;
}

int Rival::rivalPointsFor(int level) {
    // Rivals score objects from the player's rival table.
    auto* p = player ? player->getComponent<Player>() : nullptr;
    return p ? table_.at(*this, p->scoreAddEnemyCount, level, "scoreAddEnemyCount") : 0;
}

void Rival::onFrame() {
    if (matchOver()) return;
    float dt = time().deltaTime;

    // Pays the speed bonus once per level change: at level 2, a speedTemp of 4 becomes 4.5 and is
    // also the new base speed. While speedTemp is 4.5 or more the change stays pending, because
    // tempScoreLevel is not updated.
    if (speedTemp < kBonusBelow && tempScoreLevel != scoreLevel) {
        speedTemp = speedTemp + float(scoreLevel) * kBonusPerLevel;
        speed = speedTemp;
        tempScoreLevel = scoreLevel;
    }

    if (scaleChangeDO)
        growStep(table_.at(*this, scaleNum, scoreLevel, "scaleNum"), scaleNumTemp, veclityScale,
                 scaleChangeDO, enemyObj.get(), dt);

    GameObject* target = objToGet.get();
    // A frame that has to search does not move; steering starts in the next one.
    if (!target || !target->activeInHierarchy()) {
        if (GameObject* found = FindClosestEnemy()) objToGet = found;
    } else {
        steer(dt);
    }

    chase();
}

// Moves one frame's step toward objToGet, which must not be empty: onFrame() tests it first.
void Rival::steer(float dt) {
    GameObject& self = gameObject();
    GameObject& target = *objToGet;
    Vec3 actual = target.position();
    // The target's height is dropped, so the rival heads for the point at height 0 below or above
    // it.
    Vec3 aim(actual.x, 0.0f, actual.z);
    Vec3 pos = self.position();
    // Standing on the aim point there is no direction to look along: keep the facing.
    if (sqrLength(aim - pos) > 1e-12f)
        self.setRotation(slerp(self.rotation(), lookRotation(aim - pos), kTurnRate * dt));
    Vec3 moved = moveTowards(pos, aim, (speedTemp + kRunExtra) * dt);
    self.setPosition(moved);
    float d = distance(moved, actual);
    // Slows the next frame's step near the target: at distance 3 with speed 6, speedTemp becomes 3
    // * 6 / 6 + 0.5 = 3.5. The distance includes the target's height.
    if (d < kSlowRadius) speedTemp = d * speed / 6 + 0.5f;
    // The player does not carry the tag "obj", so it is dropped after one step and chase(), which
    // runs next, has to choose it again.
    if (target.tag() != "obj") objToGet = nullptr;
}

void Rival::chase() {
    if (!eatPlayerDO) return;
    GameObject* p = player.get();
    if (!p) return;
    float d = distance(gameObject().position(), p->position());
    if (!(objToGet == player)) {
        if (d < spaceEeat) {
            objToGet = player;
            startRoutine(waitStopEatPlayer());
        }
    } else if (d < spaceEeat && playerLevel() >= scoreLevel) {
        eatPlayerDO = false;
        objToGet = nullptr;
    }
}

GameObject* Rival::FindClosestEnemy() {
    // A target that is still active is kept, even if nearer food has appeared.
    if (GameObject* t = objToGet.get(); t && t->activeInHierarchy()) return t;
    // The least squared distance wins; of equally near objects, the first created.
    GameObject* found =
        engine().findNearestWithTag("obj", gameObject().position(), [&](GameObject& o) {
            auto* edible = o.getComponent<Edible>();
            return edible != nullptr  // tagged by hand, without a level: not food
                   && edible->objLevel <= scoreLevel &&
                   !contains(o.name(), "LoCot");  // bunkers and the gunmen inside them
        });
    // When the search finds nothing, the previous result is returned; it can be null, which
    // onFrame() tests for.
    if (found) closest = found;
    return closest.get();
}

// Ends the chase after the wait by clearing both target and permission; chase() then stays idle
// until scoreAdd() grants it again.
Routine Rival::waitStopEatPlayer() {
    co_await Wait{double(random().rangeInt(1, 2))};
    objToGet = nullptr;
    eatPlayerDO = false;
}

// Undoes the slowing done by steer(). The base speed is read after the wait, so a bonus paid
// meanwhile is included.
Routine Rival::waitSpeed() {
    co_await Wait{1.0};
    speedTemp = speed;
}

void Rival::onContactStay(Collider& other) {
    if (matchOver()) return;
    GameObject& self = gameObject();
    GameObject& o = other.gameObject();

    if (o.tag() == "obj") {
        auto* edible = o.getComponent<Edible>();
        if (contains(o.name(), "ObjectLoCot")) {
            // A bunker: no level test, no reach test.
            log().info("ObjectLoCot");
            objToGet = nullptr;
            if (!edible) return;  // not food after all: a scene error, left standing
            score = saturatingAdd(score, rivalPointsFor(edible->objLevel));
            engine().destroy(&o);
            return;
        }
        if (!edible) return;
        int L = edible->objLevel;
        if (L > scoreLevel) return;
        Vec3 at = o.position();
        // Measured to the object's place at height 0: from the origin, an object at (1, 4, 1) is
        // about 1.41 away and within reach despite its height.
        if (distance(self.position(), Vec3(at.x, 0.0f, at.z)) >= kEatReach) return;
        engine().destroy(&o);
        // The new tag also makes later contacts with this object fail both tag tests, so it is not
        // scored twice.
        o.setTag("Untagged");  // rivals steering toward it drop it at once
        objToGet = nullptr;
        score = saturatingAdd(score, rivalPointsFor(L));
        startRoutine(waitSpeed());
        return;
    }

    // Both rivals of a pair can get this contact, and either handler reaches the same verdict: the
    // higher level removes the other, the lower removes itself. Equal levels leave both standing.
    if (o.tag() == "enemy") {
        auto* rival = o.getComponent<Rival>();
        if (!rival || rival == this) return;
        bool overlapped =
            Player::inside(self.position(), self.localScale().x, o.position(), o.localScale().x);
        if (!overlapped) return;
        if (scoreLevel > rival->scoreLevel) {
            engine().destroy(&o);
            if (TemplateRef fx = engine().tryLoadTemplate("eat_fx")) {
                GameObject* copy = engine().instantiate(fx, self.position(), identityQuat());
                copy->setParent(&self, true);
            }
            score = saturatingAdd(score, kRivalPoints);
        } else if (scoreLevel < rival->scoreLevel) {
            engine().destroy(&self);
        }
    }
}

}  // namespace chomp

#pragma once
// A rival: a computer-driven creature that plays by the player's rules. It hunts the nearest
// edible object of its level or lower, chases a player it has outgrown, eats smaller rivals
// and is eaten by bigger ones. Contacts with the player are settled by the player.
//
// Template structure this code expects (resources enemy0 .. enemy4):
//   root, tag "enemy"       enemy (with its base `speed`, e.g. 6, and `indexEnemy` 0), and a
//                           SphereCollider of radius 0.5, a trigger: the body (the size
//                           circle at any scale) that the player, other rivals and edible
//                           objects touch; its contacts drive the rival's own handler. No
//                           rigid body is needed: the rival sets its own position. Its x
//                           scale is its size; the set-up sets it from scaleNum at once.
//     child, tag "score"    the eating volume: a small trigger collider at the mouth,
//                           to which edible objects, coins and bombs react.
//   Resources it uses: "name" (see player/name_label.hpp; its second child shows "Lv.N") and
//   "eat_fx". The game scene needs the objects tagged "Player" and "gameManage".
#include <memory>
#include <string>
#include <vector>

#include "game/eater.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/physics.hpp"
#include "player/level_table.hpp"

namespace chomp {

class Rival : public Eater {
    CHOMP_COMPONENT(Rival, "enemy")
public:
    // The level table, shared with the match manager and the player.
    std::shared_ptr<std::vector<int>> scoreAddCount;
    std::shared_ptr<std::vector<int>> scoreLevelCount;
    std::shared_ptr<std::vector<float>> scaleNum;
    int objLevel = 0;   // written by an edible object just before scoreAdd
    int indexFlag = 0;  // flag picture on the leaderboards, 0 to 9
    int score = 0;
    std::string enemyName;
    float speed = 0;  // base speed: the template's, varied at set-up, raised by levels

private:
    float veclityScale = 0;

public:
    int indexEnemy = 0;  // 1 or 2: a strong rival, which starts at a higher level

private:
    ObjectRef enemyObj;
    float scaleNumTemp = 0;
    bool scaleChangeDO = false;

public:
    int scoreLevel = 0;

private:
    ObjectRef objToGet;  // current target
    float speedTemp = 0;
    ObjectRef player;
    bool eatPlayerDO = false;  // may chase the player
    ObjectRef nameObj;
    ObjectRef gameManage;    // the match manager's object
    int tempScoreLevel = 0;  // level the speed bonus was last given for
    float spaceEeat = 20;    // chase radius
    ObjectRef closest;       // found by the last search that found one

public:
    static void describe(TypeBuilder<Rival>& t);

    void onSetUp() override;
    void onFrame() override;
    // Contacts are settled in every physics step of an overlap, its first one included.
    void onContactBegin(Collider& other) override { onContactStay(other); }
    void onContactStay(Collider& other) override;

    // An edible object sets objLevel, then calls this.
    void scoreAdd();

    // As an eater: eating objects scores by scoreAddCount; no health, no spoils.
    int level() const override { return scoreLevel; }
    int points() const override { return score; }
    void ateObject(int level) override {
        objLevel = level;
        scoreAdd();
    }
    // The nearest edible object this rival may eat (never a bunker), or the last one found.
    GameObject* FindClosestEnemy();

    // Starting level for a saved stage; draws from the shared random source where the
    // stage calls for it.
    static int startingLevel(int stage, bool strong, Random& random);

    static constexpr float kBonusBelow = 4.5f;  // speed under which a level change pays
    static constexpr float kBonusPerLevel = 0.25f;
    static constexpr float kRunExtra = 2.5f;  // added to speedTemp while running
    static constexpr float kSlowRadius = 5.0f;
    static constexpr float kTurnRate = 3.0f;
    static constexpr float kEatReach = 1.5f;  // objects eaten by contact within this
    static constexpr int kRivalPoints = 5;

private:
    void SetScoreLevelTxt();
    void steer(float dt);
    void chase();
    Routine waitStopEatPlayer();
    Routine waitSpeed();
    bool matchOver() const;
    int playerLevel() const;
    int rivalPointsFor(int level);

    LevelTableReader table_;
};

}  // namespace chomp

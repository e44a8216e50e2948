#pragma once
// The player's creature: score, level, growth, zoom, pop-ups, sounds, and its fights with
// rivals (contacts, damage, death).
//
// Scene structure this code expects (game scene):
//   object tagged "Player"          playerControl, PlayerSteering, and a SphereCollider of
//                                   radius 0.5 (the body: the size circle at any scale), a
//                                   trigger (contacts need one trigger per pair). Optionally
//                                   an Animator (anim -> it) whose parameter "isAttackNew" bites.
//                                   Its x scale is its size; it starts at the scene's scale,
//                                   at height 0.
//     child tagged "score"          the eating volume: a small trigger collider near the
//                                   mouth (what edible objects, coins and bombs react to;
//                                   bullets look for its parent tagged "Player").
//   object tagged "MainCamera"      Camera (its field of view follows the level; start it
//                                   at cameraField[0]) and CameraFollow.
//   object tagged "gameManage"      gameManage, soundResources, bestScore; gameManage's
//                                   scoreText gets "Score:N".
//   object tagged "scoreAddText"    a UI Text under the HUD canvas with point anchors: the
//                                   pop-up template, hidden at set-up; each pop-up is a
//                                   copy beside it, placed as if under it (template's offset
//                                   applied twice). Any motion or fading is the template's.
//   Level_Txt -> a UI Text ("Lv.N"); CurrentHP_Img -> a UI Image whose fillAmount is the
//   health (fillMethod Horizontal).
//   A Joystick anywhere in the scene (PlayerSteering finds it; arrow keys and WASD work
//   without it).
// Resources: "name" (see player/name_label.hpp), "eat_fx" (attached to the eater), "dead_fx",
// sounds "sounds/Coin" and "sounds/kill".
#include <memory>
#include <vector>

#include "game/eater.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"
#include "player/game_sounds.hpp"
#include "player/level_table.hpp"

namespace chomp {

class Player : public Eater {
    CHOMP_COMPONENT(Player, "playerControl")
public:
    // The level table: the match manager's own arrays, shared.
    std::shared_ptr<std::vector<int>> scoreAddCount;
    std::shared_ptr<std::vector<int>> scoreAddEnemyCount;
    std::shared_ptr<std::vector<int>> scoreLevelCount;
    std::shared_ptr<std::vector<float>> cameraField;
    std::shared_ptr<std::vector<float>> scaleNum;
    int objLevel = 0;  // written by an edible object just before scoreAdd
    ComponentRef<Text> Level_Txt;
    ComponentRef<Animator> anim;  // may be absent
    ComponentRef<Image> CurrentHP_Img;
    float currentHP = 0;
    float MaxHP = 100;

private:
    ComponentRef<Text> scoreAddText;  // the pop-up template

public:
    int score = 0;

private:
    float veclity = 0;       // field-of-view smoothing state
    float veclityScale = 0;  // size smoothing state
    ComponentRef<Camera> camera;
    ObjectRef player;  // this creature's own node
    float scaleNumTemp = 0;
    bool cameraChangeDO = false;
    bool scaleChangeDO = false;

public:
    int scoreLevel = 0;
    bool gameOverDO = false;  // dead, or the match is over

private:
    ComponentRef<GameSounds> sr;
    int scoreLevelEnemy = 0;  // level of the rival being eaten
    bool isAttackEnemy = false;
    float timerWalk = 0;
    float MaxTimerWalk = 1.3f;

public:
    static void describe(TypeBuilder<Player>& t);

    void onSetUp() override;
    void onFrame() override;
    // Contacts are settled in every physics step of an overlap, its first one included.
    void onContactBegin(Collider& other) override { onContactStay(other); }
    void onContactStay(Collider& other) override;

    // An edible object sets objLevel, then calls this.
    void scoreAdd();
    // Set scoreLevelEnemy first (the contact handler does). Plays no sound.
    void scoreAddEnemy();
    void SetAnimAttack();
    void TakeDamgePlayer(float damge);

    // As an eater: eating objects scores by scoreAddCount and leaves coins and splats; a
    // bullet's hit takes health; out of the match once dead or the match is over.
    int level() const override { return scoreLevel; }
    int points() const override { return score; }
    void biteObject() override { SetAnimAttack(); }
    bool leavesSpoils() const override { return true; }
    void ateObject(int level) override {
        objLevel = level;
        scoreAdd();
    }
    bool takeDamage(float amount) override {
        TakeDamgePlayer(amount);
        return true;
    }
    bool outOfMatch() const override { return gameOverDO; }
    bool leaveMatch() override {
        gameOverDO = true;
        return true;
    }

    // The eating rule: the smaller body lies wholly inside the bigger one.
    static bool inside(Vec3 p, float a, Vec3 q, float b);

    static constexpr float kZoomTime = 1.0f;  // stops at kSmoothStop, as growth does
    static constexpr double kPopUpLife = 2.0;

private:
    void scoreAddPlay();
    Routine waitScoreAddText();
    Routine waitScoreAddEnemyText();
    ObjectRef showPopUp(int amount);
    void die();
    void spawnEffect(const char* resourcePath, bool attach);
    GameSounds* sound();

    LevelTableReader table_;
};

}  // namespace chomp

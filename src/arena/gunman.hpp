#pragma once
// A gunman: faces the player every frame with a small random jitter and, while the player
// is within range, fires a bullet each time a full interval has been spent in range (time
// out of range neither counts nor resets). The muzzle flash shows for a second after each
// shot, and a laser sight shows where the next one goes. Gunmen do not look at the match:
// they keep firing after it has ended.
//
// Template: PointShooter is the muzzle (where bullets start, turned as it is),
// EffectMuzzleFlash a child switched off in the template, BulletGunEnemy the bullet template
// (a BulletGunEnemy with a shape that reports contacts with trigger volumes). The scene
// needs one GunshotSound and one object tagged "Player".
#include "platform/data/fields.hpp"

namespace chomp {

class Gunman : public Component {
    CHOMP_COMPONENT(Gunman, "EnemyGunControl")
public:
    bool IsLoCotEnemy = false;
    ObjectRef player;
    float offPrecision = 2;  // degrees of aim jitter, units of bullet aim offset
    TemplateRef BulletGunEnemy;
    float bulletSpeed = 100;
    ObjectRef PointShooter;
    ObjectRef EffectMuzzleFlash;
    // A thin beam from the muzzle to the player while it is in range (switched off in the
    // template), brighter as the next shot comes; none when empty.
    ObjectRef AimLine;

private:
    float timerFire = 0;
    float MaxTimerFire = 2;
    float MaxTimerFireLoCot = 4;
    float currentMaxTimer = 0;
    float currentDistaneShooter = 0;
    float timerMuzzleFlash = 0;
    float MaxTimerMuzzleFlash = 1;
    bool isShowMuzzleFlash = false;

public:
    static void describe(TypeBuilder<Gunman>& t) {
        t.field("IsLoCotEnemy", &Gunman::IsLoCotEnemy)
            .field("player", &Gunman::player)
            .field("offPrecision", &Gunman::offPrecision)
            .field("BulletGunEnemy", &Gunman::BulletGunEnemy)
            .field("bulletSpeed", &Gunman::bulletSpeed)
            .field("PointShooter", &Gunman::PointShooter)
            .field("EffectMuzzleFlash", &Gunman::EffectMuzzleFlash)
            .field("AimLine", &Gunman::AimLine)
            .field("timerFire", &Gunman::timerFire)
            .field("MaxTimerFire", &Gunman::MaxTimerFire)
            .field("MaxTimerFireLoCot", &Gunman::MaxTimerFireLoCot)
            .field("currentMaxTimer", &Gunman::currentMaxTimer)
            .field("currentDistaneShooter", &Gunman::currentDistaneShooter)
            .field("timerMuzzleFlash", &Gunman::timerMuzzleFlash)
            .field("MaxTimerMuzzleFlash", &Gunman::MaxTimerMuzzleFlash)
            .field("isShowMuzzleFlash", &Gunman::isShowMuzzleFlash);
    }

    static constexpr float kRange = 15.0f;
    static constexpr float kRangeLoCot = 16.0f;

    void onSetUp() override;
    void onFrame() override;

private:
    void fire(GameObject& target);
    void showAim(GameObject* target, bool inRange);
};

}  // namespace chomp

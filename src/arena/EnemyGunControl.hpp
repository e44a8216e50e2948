#pragma once
// A gunman: faces the player every frame with a small random jitter and, while the player
// is within range, fires a bullet each time a full interval has been spent in range (time
// out of range neither counts nor resets). The muzzle flash shows for a second after each
// shot. Gunmen do not look at the match: they keep firing after it has ended.
//
// Template: PointShooter is the muzzle (where bullets start, turned as it is),
// EffectMuzzleFlash a child switched off in the template, BulletGunEnemy the bullet template
// (a BulletGunEnemy with a shape that reports contacts with trigger volumes). The scene
// needs one AudioManager and one object tagged "Player".
#include "platform/data/fields.hpp"

namespace chomp {

class EnemyGunControl : public Component {
    CHOMP_COMPONENT(EnemyGunControl)
public:
    bool IsLoCotEnemy = false;
    ObjectRef player;
    float offPrecision = 2;  // degrees of aim jitter, units of bullet aim offset
    TemplateRef BulletGunEnemy;
    float bulletSpeed = 100;
    ObjectRef PointShooter;
    ObjectRef EffectMuzzleFlash;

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
    static void describe(TypeBuilder<EnemyGunControl>& t) {
        t.field("IsLoCotEnemy", &EnemyGunControl::IsLoCotEnemy)
            .field("player", &EnemyGunControl::player)
            .field("offPrecision", &EnemyGunControl::offPrecision)
            .field("BulletGunEnemy", &EnemyGunControl::BulletGunEnemy)
            .field("bulletSpeed", &EnemyGunControl::bulletSpeed)
            .field("PointShooter", &EnemyGunControl::PointShooter)
            .field("EffectMuzzleFlash", &EnemyGunControl::EffectMuzzleFlash)
            .field("timerFire", &EnemyGunControl::timerFire)
            .field("MaxTimerFire", &EnemyGunControl::MaxTimerFire)
            .field("MaxTimerFireLoCot", &EnemyGunControl::MaxTimerFireLoCot)
            .field("currentMaxTimer", &EnemyGunControl::currentMaxTimer)
            .field("currentDistaneShooter", &EnemyGunControl::currentDistaneShooter)
            .field("timerMuzzleFlash", &EnemyGunControl::timerMuzzleFlash)
            .field("MaxTimerMuzzleFlash", &EnemyGunControl::MaxTimerMuzzleFlash)
            .field("isShowMuzzleFlash", &EnemyGunControl::isShowMuzzleFlash);
    }

    static constexpr float kRange = 15.0f;
    static constexpr float kRangeLoCot = 16.0f;

    void onSetUp() override;
    void onFrame() override;

private:
    void fire(GameObject& target);
};

}  // namespace chomp

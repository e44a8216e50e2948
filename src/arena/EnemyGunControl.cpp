/*
 * Runs two timers per gunman, one counting towards the next shot and one towards hiding the muzzle
 * flash. Set-up picks the interval and range for the gunman or bunker kind, and the frame step
 * turns, aims and calls fire() when the interval is full. fire() hands the bullet its target,
 * speed and aim offsets, then restarts the shot timer and raises the flash flag that the frame
 * step later clears.
 */
#include "arena/EnemyGunControl.hpp"

#include "arena/AudioManager.hpp"
#include "arena/BulletGunEnemy.hpp"
#include "platform/core/engine.hpp"

namespace chomp {

void EnemyGunControl::onSetUp() {
    // The tag lookup overwrites any player set in the data.
    player = engine().findWithTag("Player");
    currentMaxTimer = IsLoCotEnemy ? MaxTimerFireLoCot : MaxTimerFire;
    currentDistaneShooter = IsLoCotEnemy ? kRangeLoCot : kRange;
}

void EnemyGunControl::onFrame() {
    GameObject& self = gameObject();
    GameObject* target = player.get();
    if (target) {
        Vec3 toPlayer = target->position() - self.position();
        // At zero distance there is no direction to look along, so the old facing stays.
        if (sqrLength(toPlayer) > 0) self.setRotation(lookRotation(toPlayer));
        // The jitter is added to a fresh facing each frame, so it never piles up.
        float jx = random().rangeFloat(-offPrecision, offPrecision);
        float jy = random().rangeFloat(-offPrecision, offPrecision);
        self.setRotation(self.rotation() * eulerToQuat(Vec3(jx, jy, 0.0f)));

        if (distance(self.position(), target->position()) < currentDistaneShooter) {
            // With a 2 s interval, 1.5 s in range, a spell outside and 0.5 s more in range makes a
            // shot.
            timerFire += time().deltaTime;
            if (timerFire >= currentMaxTimer) fire(*target);
        }
    }
    // Kept outside the target test so that a flash still goes out after the player is gone.
    if (isShowMuzzleFlash) {
        timerMuzzleFlash += time().deltaTime;
        if (timerMuzzleFlash >= MaxTimerMuzzleFlash) {
            if (GameObject* flash = EffectMuzzleFlash.get()) flash->setActive(false);
            timerMuzzleFlash = 0;
            isShowMuzzleFlash = false;
        }
    }
}

void EnemyGunControl::fire(GameObject& target) {
    if (AudioManager::instance) AudioManager::instance->playSoundGun();
    if (BulletGunEnemy) {
        GameObject* muzzle = PointShooter.get();
        GameObject& from = muzzle ? *muzzle : gameObject();
        GameObject* copy = engine().instantiate(BulletGunEnemy, from.position(), from.rotation());
        // The full name is needed because the BulletGunEnemy field hides the class of the same
        // name here.
        if (auto* b = copy->getComponent<::chomp::BulletGunEnemy>()) {
            b->target = &target;
            b->speedBullet = bulletSpeed;
            b->xOffset = random().rangeFloat(-offPrecision, offPrecision);
            b->yOffset = random().rangeFloat(-offPrecision, offPrecision);
        }
    }
    timerFire = 0;
    isShowMuzzleFlash = true;
    if (GameObject* flash = EffectMuzzleFlash.get()) flash->setActive(true);
}

}  // namespace chomp

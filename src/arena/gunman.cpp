#include "arena/gunman.hpp"

#include "arena/gunman_bullet.hpp"
#include "arena/gunshot_sound.hpp"
#include "platform/core/engine.hpp"

namespace chomp {

void Gunman::onSetUp() {
    player = engine().findWithTag("Player");
    currentMaxTimer = IsLoCotEnemy ? MaxTimerFireLoCot : MaxTimerFire;
    currentDistaneShooter = IsLoCotEnemy ? kRangeLoCot : kRange;
}

void Gunman::onFrame() {
    GameObject& self = gameObject();
    GameObject* target = player.get();
    if (target) {
        Vec3 toPlayer = target->position() - self.position();
        if (sqrLength(toPlayer) > 0) self.setRotation(lookRotation(toPlayer));
        // The jitter is added to a fresh facing each frame, so it never piles up.
        float jx = random().rangeFloat(-offPrecision, offPrecision);
        float jy = random().rangeFloat(-offPrecision, offPrecision);
        self.setRotation(self.rotation() * eulerToQuat(Vec3(jx, jy, 0.0f)));

        if (distance(self.position(), target->position()) < currentDistaneShooter) {
            timerFire += time().deltaTime;
            if (timerFire >= currentMaxTimer) fire(*target);
        }
    }
    if (isShowMuzzleFlash) {
        timerMuzzleFlash += time().deltaTime;
        if (timerMuzzleFlash >= MaxTimerMuzzleFlash) {
            if (GameObject* flash = EffectMuzzleFlash.get()) flash->setActive(false);
            timerMuzzleFlash = 0;
            isShowMuzzleFlash = false;
        }
    }
}

void Gunman::fire(GameObject& target) {
    if (GunshotSound::instance) GunshotSound::instance->playSoundGun();
    if (BulletGunEnemy) {
        GameObject* muzzle = PointShooter.get();
        GameObject& from = muzzle ? *muzzle : gameObject();
        GameObject* copy = engine().instantiate(BulletGunEnemy, from.position(), from.rotation());
        if (auto* b = copy->getComponent<::chomp::GunmanBullet>()) {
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

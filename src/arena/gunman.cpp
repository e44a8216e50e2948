/*
 * Turns the gunman to the player each frame and adds up time in range until a shot is due. Set-up
 * chooses the interval and range that the frame step relies on. A shot copies the bullet template
 * at the muzzle, gives the copy its target and aim offsets, and turns the flash on. The sight is
 * drawn after the firing test, so right after a shot it already shows the restarted timer.
 */
#include "arena/gunman.hpp"

#include <algorithm>

#include "arena/gunman_bullet.hpp"
#include "arena/gunshot_sound.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/render.hpp"

namespace chomp {

void Gunman::onSetUp() {
    // Replaces whatever the data put in this field.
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

        bool inRange = distance(self.position(), target->position()) < currentDistaneShooter;
        if (inRange) {
            timerFire += time().deltaTime;
            // With a 2 s interval, a player who leaves after 1.5 s in range is shot at 0.5 s after
            // coming back.
            if (timerFire >= currentMaxTimer) fire(*target);
        }
        showAim(target, inRange);
    } else {
        showAim(nullptr, false);
    }
    // Runs with or without a target, so a lit flash still goes out once the player is gone.
    if (isShowMuzzleFlash) {
        timerMuzzleFlash += time().deltaTime;
        if (timerMuzzleFlash >= MaxTimerMuzzleFlash) {
            if (GameObject* flash = EffectMuzzleFlash.get()) flash->setActive(false);
            timerMuzzleFlash = 0;
            isShowMuzzleFlash = false;
        }
    }
}

void Gunman::showAim(GameObject* target, bool inRange) {
    GameObject* line = AimLine.get();
    if (!line) return;
    if (line->activeSelf() != inRange) line->setActive(inRange);
    if (!inRange) return;
    GameObject* muzzle = PointShooter.get();
    Vec3 from = muzzle ? muzzle->position() : gameObject().position();
    Vec3 to = target->position();
    float len = distance(from, to);
    if (len < 1e-3f) return;
    // The beam sits at the midpoint and is stretched along z, so it reaches equally far towards
    // both ends.
    line->setPosition((from + to) * 0.5f);
    line->setRotation(lookRotation(to - from));
    // Its scale is in its parent's units: undo the gunman's own size.
    Vec3 parent = line->parent() ? line->parent()->lossyScale() : Vec3(1);
    const float width = 0.14f;
    line->setLocalScale(Vec3(width / parent.x, width / parent.y, len / parent.z));
    if (auto* mesh = line->getComponent<MeshRenderer>()) {
        float due = currentMaxTimer > 0 ? std::clamp(timerFire / currentMaxTimer, 0.0f, 1.0f) : 1;
        // Squaring keeps the beam faint until late: half the interval gives 0.35 + 0.6 * 0.25 =
        // 0.5, the full interval 0.95.
        mesh->color.a = 0.35f + 0.6f * due * due;
    }
}

void Gunman::fire(GameObject& target) {
    if (GunshotSound* g = GunshotSound::of(engine())) g->playSoundGun();
    if (BulletGunEnemy) {
        GameObject* muzzle = PointShooter.get();
        // Without a muzzle the bullet starts from the gunman's own position and jittered rotation.
        GameObject& from = muzzle ? *muzzle : gameObject();
        GameObject* copy = engine().instantiate(BulletGunEnemy, from.position(), from.rotation());
        if (auto* b = copy->getComponent<::chomp::GunmanBullet>()) {
            b->target = &target;
            b->speedBullet = bulletSpeed;
            b->xOffset = random().rangeFloat(-offPrecision, offPrecision);
            b->yOffset = random().rangeFloat(-offPrecision, offPrecision);
        }
    }
    // Time beyond the interval is dropped, so a long frame still fires one shot.
    timerFire = 0;
    isShowMuzzleFlash = true;
    if (GameObject* flash = EffectMuzzleFlash.get()) flash->setActive(true);
}

}  // namespace chomp

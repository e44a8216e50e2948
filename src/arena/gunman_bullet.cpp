/*
 * Steers and moves the bullet each frame and settles hits in the contact callback, while a timed
 * removal set at creation ends a flight that hits nothing.
 */
#include "arena/gunman_bullet.hpp"

#include "game/eater.hpp"

namespace chomp {

void GunmanBullet::onCreate() {
    engine().destroy(&gameObject(), kLifetime);
}

void GunmanBullet::onFrame() {
    GameObject& self = gameObject();
    if (GameObject* t = target.get()) {
        // The offset is along the world axes, not the bullet's own.
        Vec3 aim = t->position() + Vec3(xOffset, yOffset, 0.0f);
        Vec3 dir = aim - self.position();
        if (sqrLength(dir) > 0) self.setRotation(lookRotation(dir));
    }
    // With no target left, it flies straight on along its last facing.
    self.setPosition(self.position() + self.forward() * (speedBullet * time().deltaTime));
}

void GunmanBullet::onContactBegin(Collider& other) {
    if (gameObject().destroyPending()) return;  // one hit per bullet
    GameObject& shape = other.gameObject();
    if (shape.tag() != "score") return;
    GameObject* owner = shape.parent();
    if (!owner || owner->tag() != "Player") return;
    // The bullet goes only if the damage was taken.
    if (Eater* eater = Eater::on(owner); eater && eater->takeDamage(kDamage))
        engine().destroy(&gameObject());
}

}  // namespace chomp

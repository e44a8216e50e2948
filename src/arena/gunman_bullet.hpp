#pragma once
// A gunman's bullet: homes on a point near the player's placement every frame, takes 1 from
// the player's health when it reaches the player's eating volume, and is gone after 2 s
// whatever it hit. Anything else it touches it flies through.
// Template: a trigger shape long along z (a capsule with direction 2) reaching about as far
// as the bullet flies between two physics steps (at 100 units per second and 60 frames a
// second up to two frames, 3.4 units), or it can pass a small eating volume untouched.
#include "platform/data/fields.hpp"
#include "platform/physics/physics.hpp"

namespace chomp {

class GunmanBullet : public Component {
    CHOMP_COMPONENT(GunmanBullet, "BulletGunEnemy")
public:
    ObjectRef target;
    float speedBullet = 0;
    float xOffset = 0;
    float yOffset = 0;

    static void describe(TypeBuilder<GunmanBullet>& t) {
        t.field("target", &GunmanBullet::target)
            .field("speedBullet", &GunmanBullet::speedBullet)
            .field("xOffset", &GunmanBullet::xOffset)
            .field("yOffset", &GunmanBullet::yOffset);
    }

    static constexpr float kLifetime = 2.0f;
    static constexpr float kDamage = 1.0f;

    void onCreate() override;
    void onFrame() override;
    void onContactBegin(Collider& other) override;
};

}  // namespace chomp

#pragma once
// A bomb: the player's eating volume or body touching it ends the player's match (its end
// flag) and the bomb goes. Rivals, and anything else, leave it where it is.
// Needs a trigger shape that reports contacts with eating volumes and the player's body.
#include "platform/data/fields.hpp"
#include "platform/physics/physics.hpp"

namespace chomp {

class Bomb : public Component {
    CHOMP_COMPONENT(Bomb, "BoomControl")
public:
    static void describe(TypeBuilder<Bomb>&) {}
    // Every physics step of a contact, its first one included.
    void onContactBegin(Collider& other) override { onContactStay(other); }
    void onContactStay(Collider& other) override;
};

}  // namespace chomp

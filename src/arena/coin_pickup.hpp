#pragma once
// A coin: spins about its own vertical axis at a speed drawn when it appears, and adds one
// to the saved coin total ("CoinGame") when any eating volume, the player's or a rival's,
// touches it. The total stops at the largest value it can hold.
#include "platform/data/fields.hpp"
#include "platform/physics/physics.hpp"

namespace chomp {

class CoinPickup : public Component {
    CHOMP_COMPONENT(CoinPickup, "CoinRotate")
public:
    float speedRotate = 0;  // degrees per second; negative spins the other way

    static void describe(TypeBuilder<CoinPickup>& t) {
        t.field("speedRotate", &CoinPickup::speedRotate);
    }

    static constexpr float kSlowest = -90.0f;
    static constexpr float kFastest = 180.0f;

    void onCreate() override;
    void onFrame() override;
    // Every physics step of a contact, its first one included.
    void onContactBegin(Collider& other) override { onContactStay(other); }
    void onContactStay(Collider& other) override;
};

}  // namespace chomp

#include "arena/coin_pickup.hpp"

#include <limits>

#include "platform/store/store.hpp"

namespace chomp {

void CoinPickup::onCreate() {
    speedRotate = random().rangeFloat(kSlowest, kFastest);
}

void CoinPickup::onFrame() {
    GameObject& self = gameObject();
    float degrees = speedRotate * time().deltaTime;
    self.setLocalRotation(self.localRotation() * eulerToQuat(Vec3(0.0f, degrees, 0.0f)));
}

void CoinPickup::onContactStay(Collider& other) {
    GameObject& self = gameObject();
    if (other.gameObject().tag() != "score" || self.destroyPending()) return;
    engine().destroy(&self);
    if (!engine().hasStore()) return;
    int32_t coins = store().getInt("CoinGame", 0);
    // A full purse stays full rather than wrapping to a negative total.
    if (coins < std::numeric_limits<int32_t>::max()) ++coins;
    store().setInt("CoinGame", coins);
}

}  // namespace chomp

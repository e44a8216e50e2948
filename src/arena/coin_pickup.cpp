#include "arena/coin_pickup.hpp"

#include "game/progress.hpp"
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
    // Counted in the store (a full purse stays full); a coin that cannot be saved yet is
    // kept by the store and tried again.
    Progress(store()).addCoin();
}

}  // namespace chomp

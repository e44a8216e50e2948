/*
 * Flags game over on a touching object tagged "Player", or on the parent of one tagged "score", if
 * it has a playerControl, then destroys itself.
 */
#include "arena/BoomControl.hpp"

#include "player/playerControl.hpp"

namespace chomp {

void BoomControl::onContactStay(Collider& other) {
    GameObject* creature = &other.gameObject();
    if (creature->tag() == "score")
        creature = creature->parent();
    else if (creature->tag() != "Player")
        return;
    if (!creature) return;
    if (auto* pc = creature->getComponent<playerControl>()) {
        pc->gameOverDO = true;
        engine().destroy(&gameObject());
    }
}

}  // namespace chomp

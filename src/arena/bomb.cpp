/*
 * Finds the creature behind the touching shape and asks its eater to leave the match.
 */
#include "arena/bomb.hpp"

#include "game/eater.hpp"

namespace chomp {

void Bomb::onContactStay(Collider& other) {
    GameObject* creature = &other.gameObject();
    if (creature->tag() == "score")
        creature = creature->parent();
    else if (creature->tag() != "Player")
        return;
    if (!creature) return;
    // A refusal keeps the bomb, so a lasting contact asks again.
    if (Eater* eater = Eater::on(creature); eater && eater->leaveMatch())
        engine().destroy(&gameObject());
}

}  // namespace chomp

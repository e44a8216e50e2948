/*
 * Adds the player-side component types to the registry the caller passes in; a new component class
 * of this folder needs its own line here.
 */
#include "game/register.hpp"

#include "player/CameraFollow.hpp"
#include "player/PlayerCues.hpp"
#include "player/PlayerSteering.hpp"
#include "player/name.hpp"
#include "player/playerControl.hpp"
#include "player/soundResources.hpp"

namespace chomp {

void registerPlayerComponents(ComponentRegistry& r) {
    r.add<playerControl>();
    r.add<soundResources>();
    r.add<name>();
    r.add<PlayerSteering>();
    r.add<CameraFollow>();
    r.add<PlayerCues>();
}

}  // namespace chomp

/*
 * Adds the player-side component types to the registry passed in; no component is created here,
 * the types are only made known to it.
 */
#include "game/register.hpp"

#include "player/camera_follow.hpp"
#include "player/game_sounds.hpp"
#include "player/name_label.hpp"
#include "player/player.hpp"
#include "player/player_cues.hpp"
#include "player/player_steering.hpp"

namespace chomp {

void registerPlayerComponents(ComponentRegistry& r) {
    r.add<Player>();
    r.add<GameSounds>();
    r.add<NameLabel>();
    r.add<PlayerSteering>();
    r.add<CameraFollow>();
    r.add<PlayerCues>();
}

}  // namespace chomp

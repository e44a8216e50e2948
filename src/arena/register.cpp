/*
 * Adds the arena's component types to the registry it is given. Helpers such as LineOfSight and
 * the spawnPoints functions are not components and so have no entry.
 */
#include "game/register.hpp"

#include "arena/animator_switch.hpp"
#include "arena/bomb.hpp"
#include "arena/coin_pickup.hpp"
#include "arena/crowd_spawner.hpp"
#include "arena/edible.hpp"
#include "arena/expiring_effect.hpp"
#include "arena/fading_effect.hpp"
#include "arena/gunman.hpp"
#include "arena/gunman_bullet.hpp"
#include "arena/gunman_spawner.hpp"
#include "arena/gunshot_sound.hpp"
#include "arena/lifetime.hpp"
#include "arena/random_light_colour.hpp"
#include "arena/random_skin.hpp"
#include "arena/rising_text.hpp"
#include "arena/see_through_camera.hpp"

namespace chomp {

// Each type is a template argument taken from a header above, so a new arena component needs both
// its include and a line here.
void registerArenaComponents(ComponentRegistry& r) {
    r.add<Edible>();
    r.add<FadingEffect>();
    r.add<RisingText>();
    r.add<AnimatorSwitch>();
    r.add<CrowdSpawner>();
    r.add<GunmanSpawner>();
    r.add<Gunman>();
    r.add<GunmanBullet>();
    r.add<GunshotSound>();
    r.add<Bomb>();
    r.add<CoinPickup>();
    r.add<Lifetime>();
    r.add<ExpiringEffect>();
    r.add<RandomSkin>();
    r.add<RandomLightColour>();
    r.add<SeeThroughCamera>();
}

}  // namespace chomp

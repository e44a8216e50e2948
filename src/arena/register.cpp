/*
 * Enters the arena component classes in the registry passed in, one add call per class, with their
 * headers included above because the template calls need the class types.
 */
#include "game/register.hpp"

#include "arena/AnimatorFlag.hpp"
#include "arena/AudioManager.hpp"
#include "arena/BoomControl.hpp"
#include "arena/BulletGunEnemy.hpp"
#include "arena/ChangeSkinEnemy.hpp"
#include "arena/CoinRotate.hpp"
#include "arena/CreatGunEnemy.hpp"
#include "arena/CreateObjectEnemy.hpp"
#include "arena/EffectEnemy.hpp"
#include "arena/EffectFade.hpp"
#include "arena/EnemyGunControl.hpp"
#include "arena/RandomColor.hpp"
#include "arena/TextRise.hpp"
#include "arena/cameraRay.hpp"
#include "arena/existTime.hpp"
#include "arena/objScore.hpp"

namespace chomp {

// A new arena component needs both its include and a line here. spawnPoints has no entry, being a
// namespace of plain functions rather than a component.
void registerArenaComponents(ComponentRegistry& r) {
    r.add<objScore>();
    r.add<EffectFade>();
    r.add<TextRise>();
    r.add<AnimatorFlag>();
    r.add<CreateObjectEnemy>();
    r.add<CreatGunEnemy>();
    r.add<EnemyGunControl>();
    r.add<BulletGunEnemy>();
    r.add<AudioManager>();
    r.add<BoomControl>();
    r.add<CoinRotate>();
    r.add<existTime>();
    r.add<EffectEnemy>();
    r.add<ChangeSkinEnemy>();
    r.add<RandomColor>();
    r.add<cameraRay>();
}

}  // namespace chomp

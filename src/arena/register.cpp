#include "game/register.hpp"

#include "arena/AnimatorFlag.hpp"
#include "arena/AudioManager.hpp"
#include "arena/BulletGunEnemy.hpp"
#include "arena/CreatGunEnemy.hpp"
#include "arena/CreateObjectEnemy.hpp"
#include "arena/EffectFade.hpp"
#include "arena/EnemyGunControl.hpp"
#include "arena/TextRise.hpp"
#include "arena/objScore.hpp"

namespace chomp {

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
}

}  // namespace chomp

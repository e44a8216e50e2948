#include "game/register.hpp"

#include "arena/AnimatorFlag.hpp"
#include "arena/EffectFade.hpp"
#include "arena/TextRise.hpp"
#include "arena/objScore.hpp"

namespace chomp {

void registerArenaComponents(ComponentRegistry& r) {
    r.add<objScore>();
    r.add<EffectFade>();
    r.add<TextRise>();
    r.add<AnimatorFlag>();
}

}  // namespace chomp

/*
 * Registers the three component types of a match with the registry it is given.
 */
#include "game/register.hpp"

#include "match/ItemScorePanel.hpp"
#include "match/RankGameOver.hpp"
#include "match/gameManage.hpp"

namespace chomp {

void registerMatchComponents(ComponentRegistry& r) {
    r.add<gameManage>();
    r.add<ItemScorePanel>();
    r.add<RankGameOver>();
}

}  // namespace chomp

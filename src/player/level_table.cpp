/*
 * Logs a level-table problem in the name of the component that met it, once per array name and
 * reader, so that reads repeated every frame do not flood the log.
 */
#include "player/level_table.hpp"

#include "platform/core/engine.hpp"

namespace chomp {

void LevelTableReader::warnOnce(const Component& who, const char* tableName,
                                const std::string& text) {
    if (!warned_.insert(tableName).second) return;
    who.engine().log().warning(std::string(who.type().name) + " on \"" + who.gameObject().name() +
                               "\": " + text);
}

}  // namespace chomp

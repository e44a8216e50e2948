#pragma once
// What the player's creature ate in the current match, by kind, and how many rivals other
// rivals ate: kept only when the program adds an EatTally to the engine (matches in series
// with a report), so an ordinary run pays one failed lookup per eat.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/engine.hpp"

namespace chomp {

class EatTally : public EngineSystem {
public:
    std::map<std::string, int> ate;
    int rivalsEatenByRivals = 0;
};

// The kind of an edible object, from the kind words in its name (most specific first).
inline std::string_view edibleKind(std::string_view name) {
    auto has = [&](std::string_view w) { return name.find(w) != std::string_view::npos; };
    if (has("stickmanLoCotEnemy")) return "bunker gunman";
    if (has("stickmanGunEnemy")) return "gunman";
    if (has("stickmanEnemy")) return "stickman";
    if (has("LoCot")) return "bunker";
    if (has("Building")) return "building";
    return "prop";
}

inline void noteEaten(Engine& e, std::string_view kind) {
    if (auto* t = e.system<EatTally>()) ++t->ate[std::string(kind)];
}

inline void noteRivalEatenByRival(Engine& e) {
    if (auto* t = e.system<EatTally>()) ++t->rivalsEatenByRivals;
}

}  // namespace chomp

#pragma once
#include <cstdint>

namespace chomp {

// One ranking entry: index -1 is the player, otherwise the rival's position in the match
// manager's listEnemyRealtimes of the same refresh.
class RankEntry {
public:
    RankEntry() = default;
    RankEntry(int32_t index, int32_t score) : index(index), score(score) {}

    int32_t Index() const { return index; }
    void Index(int32_t v) { index = v; }
    int32_t Score() const { return score; }
    void Score(int32_t v) { score = v; }

    int32_t index = 0;
    int32_t score = 0;
};

}  // namespace chomp

#pragma once
#include <cstdint>

namespace chomp {

// One row of the stage table.
class StageRow {
public:
    StageRow() = default;
    StageRow(int32_t levelGame, float timeGame, int32_t numberEnemyAI)
        : levelGame(levelGame), timeGame(timeGame), numberEnemyAI(numberEnemyAI) {}

    float TimeGame() const { return timeGame; }
    void TimeGame(float v) { timeGame = v; }
    int32_t NumberEnemyAI() const { return numberEnemyAI; }
    void NumberEnemyAI(int32_t v) { numberEnemyAI = v; }
    int32_t LevelGame() const { return levelGame; }
    void LevelGame(int32_t v) { levelGame = v; }

    int32_t levelGame = 0;  // stage number from 1; rows are picked by position
    float timeGame = 0;     // match length in seconds
    int32_t numberEnemyAI = 0;
};

}  // namespace chomp

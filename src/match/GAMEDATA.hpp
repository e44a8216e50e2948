/*
 * Holds one stage's number, match length and rival count as a plain value, and turns it to and
 * from a JSON object. save writes the same three keys that load accepts, so a saved row can be
 * read back. The fields can be set directly or through the overloaded accessors, and neither way
 * checks a range.
 */
#pragma once
#include <cstdint>

#include "platform/data/fields.hpp"

namespace chomp {

// One row of the stage table.
class GAMEDATA {
public:
    GAMEDATA() = default;
    GAMEDATA(int32_t levelGame, float timeGame, int32_t numberEnemyAI)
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

// {"levelGame": 1, "timeGame": 45, "numberEnemyAI": 3}
template <>
struct FieldCodec<GAMEDATA> {
    static const char* name() { return "GAMEDATA"; }
    static Json save(const GAMEDATA& v) {
        return Json{{"levelGame", v.levelGame},
                    {"timeGame", v.timeGame},
                    {"numberEnemyAI", v.numberEnemyAI}};
    }
    static void load(GAMEDATA& v, const Json& j, LoadContext& c) {
        if (!j.is_object()) c.fail("expected {\"levelGame\", \"timeGame\", \"numberEnemyAI\"}");
        // Goes by the keys found, not the keys expected: {"timeGame": 60} changes the length and
        // leaves the other two fields as they were in v. A misspelt key is reported in the last
        // branch.
        for (auto& [k, x] : j.items()) {
            if (k == "levelGame")
                FieldCodec<int>::load(v.levelGame, x, c);
            else if (k == "timeGame")
                FieldCodec<float>::load(v.timeGame, x, c);
            else if (k == "numberEnemyAI")
                FieldCodec<int>::load(v.numberEnemyAI, x, c);
            else
                c.fail("unknown key \"" + k + "\" of GAMEDATA");
        }
    }
    static void copy(GAMEDATA& d, const GAMEDATA& s, const RemapTable&) { d = s; }
};

}  // namespace chomp

/*
 * Reads and writes the stage row and the ranking entry as JSON objects. Each save writes exactly
 * the keys its load accepts, so a value written here can be read back, and a key added to one must
 * be added to the other.
 */
#include "match/codecs.hpp"

#include "platform/data/json.hpp"

namespace chomp {

void FieldCodec<StageRow>::save(const StageRow& v, Json& out) {
    out = Json{
        {"levelGame", v.levelGame}, {"timeGame", v.timeGame}, {"numberEnemyAI", v.numberEnemyAI}};
}

void FieldCodec<StageRow>::load(StageRow& v, const Json& j, LoadContext& c) {
    if (!j.is_object()) c.fail("expected {\"levelGame\", \"timeGame\", \"numberEnemyAI\"}");
    // Goes by the keys found, so an absent key leaves that field of v as it was and an empty
    // object changes nothing.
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

void FieldCodec<RankEntry>::save(const RankEntry& v, Json& out) {
    out = Json{{"index", v.index}, {"score", v.score}};
}

void FieldCodec<RankEntry>::load(RankEntry& v, const Json& j, LoadContext& c) {
    if (!j.is_object()) c.fail("expected {\"index\", \"score\"}");
    for (auto& [k, x] : j.items()) {
        if (k == "index")
            FieldCodec<int>::load(v.index, x, c);
        else if (k == "score")
            FieldCodec<int>::load(v.score, x, c);
        else
            c.fail("unknown key \"" + k + "\" of RankScoreItem");
    }
}

}  // namespace chomp

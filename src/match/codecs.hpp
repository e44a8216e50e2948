#pragma once
// How the match's own value types are written in data files.
#include "match/GAMEDATA.hpp"
#include "match/RankScoreItem.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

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

// {"index": -1, "score": 120}
template <>
struct FieldCodec<RankScoreItem> {
    static const char* name() { return "RankScoreItem"; }
    static Json save(const RankScoreItem& v) {
        return Json{{"index", v.index}, {"score", v.score}};
    }
    static void load(RankScoreItem& v, const Json& j, LoadContext& c) {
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
    static void copy(RankScoreItem& d, const RankScoreItem& s, const RemapTable&) { d = s; }
};

}  // namespace chomp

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
    static void save(const GAMEDATA& v, Json& out);
    static void load(GAMEDATA& v, const Json& j, LoadContext& c);
    static void copy(GAMEDATA& d, const GAMEDATA& s, const RemapTable&) { d = s; }
};

// {"index": -1, "score": 120}
template <>
struct FieldCodec<RankScoreItem> {
    static const char* name() { return "RankScoreItem"; }
    static void save(const RankScoreItem& v, Json& out);
    static void load(RankScoreItem& v, const Json& j, LoadContext& c);
    static void copy(RankScoreItem& d, const RankScoreItem& s, const RemapTable&) { d = s; }
};

}  // namespace chomp

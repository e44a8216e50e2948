#pragma once
// How the match's own value types are written in data files.
#include "match/rank_entry.hpp"
#include "match/stage_row.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

// {"levelGame": 1, "timeGame": 45, "numberEnemyAI": 3}
template <>
struct FieldCodec<StageRow> {
    static const char* name() { return "GAMEDATA"; }
    static void save(const StageRow& v, Json& out);
    static void load(StageRow& v, const Json& j, LoadContext& c);
    static void copy(StageRow& d, const StageRow& s, const RemapTable&) { d = s; }
};

// {"index": -1, "score": 120}
template <>
struct FieldCodec<RankEntry> {
    static const char* name() { return "RankScoreItem"; }
    static void save(const RankEntry& v, Json& out);
    static void load(RankEntry& v, const Json& j, LoadContext& c);
    static void copy(RankEntry& d, const RankEntry& s, const RemapTable&) { d = s; }
};

}  // namespace chomp

/*
 * Pairs a place in the rival list with a score and stores the pair as a two-key JSON object. Both
 * are plain integers with no range check, so the meaning of -1 rests on the code that makes and
 * reads the entries.
 */
#pragma once
#include <cstdint>

#include "platform/data/fields.hpp"

namespace chomp {

// One ranking entry: index -1 is the player, otherwise the rival's position in the match
// manager's listEnemyRealtimes of the same refresh.
class RankScoreItem {
public:
    RankScoreItem() = default;
    RankScoreItem(int32_t index, int32_t score) : index(index), score(score) {}

    int32_t Index() const { return index; }
    void Index(int32_t v) { index = v; }
    int32_t Score() const { return score; }
    void Score(int32_t v) { score = v; }

    // A default-made entry stands for rival 0; the player's needs -1 set.
    int32_t index = 0;
    int32_t score = 0;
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
        // A key left out keeps the value v already had.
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

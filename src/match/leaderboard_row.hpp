#pragma once
#include <string>
#include <vector>

#include "match/rank_entry.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

// One leaderboard row (live board and results screen). All fields are set on the row
// template; its references point at the template's own children.
class LeaderboardRow : public Component {
    CHOMP_COMPONENT(LeaderboardRow, "ItemScorePanel")
public:
    ComponentRef<Text> STT_Txt;
    ComponentRef<Text> Name_Txt;
    ComponentRef<Text> Score_Txt;
    ComponentRef<Image> Flag;
    Color Top1Color{1, 1, 1, 1};
    Color PlayerColor{1, 1, 1, 1};
    Color NormalColor{1, 1, 1, 1};

    static void describe(TypeBuilder<LeaderboardRow>& t);

    // Writes rank, name, score and flag of one ranking entry. `rivals` is the list the
    // entry's index points into. Rival rows get NormalColor only when colourRivals is set
    // (the results screen keeps the template's colours); the player's row gets PlayerColor.
    void fill(const std::string& stt, const RankEntry& entry, const std::vector<ObjectRef>& rivals,
              bool colourRivals);
    void setTextColor(Color c);
    // The ghost's row of a race: no place, its name and score in GhostColor.
    void fillGhost(const std::string& name, int score);
    static constexpr Color kGhostColor{0.78f, 0.9f, 1.0f, 0.9f};
};

}  // namespace chomp

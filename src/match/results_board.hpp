#pragma once
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

// The results screen's leaderboard. It shows the match manager's last ranking once, when
// the results screen first becomes active, and decides between "Level Complete" and
// "Level Failed".
class ResultsBoard : public Component {
    CHOMP_COMPONENT(ResultsBoard, "RankGameOver")
public:
    TemplateRef ScorePanelItem;
    ObjectRef Next_Btn;
    ComponentRef<Text> LevelComplete_Txt;
    std::vector<ObjectRef> listEnemys;

    static void describe(TypeBuilder<ResultsBoard>& t);

    // Set-up rather than creation: when the clock runs out, the match manager refreshes the
    // ranking after opening this screen in the same frame, and the screen shows that refresh.
    void onSetUp() override;

    static std::string GetNumberSTTByIndex(int index);
};

}  // namespace chomp

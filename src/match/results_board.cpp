#include "match/results_board.hpp"

#include "match/codecs.hpp"
#include "match/leaderboard_row.hpp"
#include "match/match_manager.hpp"

namespace chomp {

void ResultsBoard::describe(TypeBuilder<ResultsBoard>& t) {
    t.field("ScorePanelItem", &ResultsBoard::ScorePanelItem)
        .field("Next_Btn", &ResultsBoard::Next_Btn)
        .field("LevelComplete_Txt", &ResultsBoard::LevelComplete_Txt)
        .field("listEnemys", &ResultsBoard::listEnemys);
}

// The results screen ranks with the same words as the live leaderboard.
std::string ResultsBoard::GetNumberSTTByIndex(int index) {
    return MatchManager::GetNumberSTTByIndex(index);
}

void ResultsBoard::onSetUp() {
    GameObject* gmObj = engine().findWithTag("gameManage");
    MatchManager* gm = gmObj ? gmObj->getComponent<MatchManager>() : nullptr;
    if (!gm) {
        log().error("RankGameOver: no match manager tagged \"gameManage\"");
        return;
    }
    const std::vector<RankEntry> list = gm->listScores;
    listEnemys = gm->listEnemyRealtimes;
    if (gm->enemyCount < 1) return;

    // Entry 0 is always shown when there is one, so "first" does not depend on the rows.
    bool playerFirst = !list.empty() && list[0].Index() == -1;
    if (!ScorePanelItem) log().error("RankGameOver: no row template ScorePanelItem");
    for (int index = 0; ScorePanelItem && index <= gm->enemyCount && size_t(index) < list.size();
         ++index) {
        GameObject* src = ScorePanelItem.get();
        GameObject* rowObj = engine().instantiate(src, src->position(), src->rotation());
        rowObj->setParent(&gameObject(), true);
        rowObj->setLocalScale(Vec3(1));
        rowObj->setActive(true);
        auto* row = rowObj->getComponent<LeaderboardRow>();
        if (!row) {
            log().error("RankGameOver: the row template carries no ItemScorePanel");
            break;
        }
        row->fill(GetNumberSTTByIndex(index + 1), list[size_t(index)], listEnemys, false);
        if (index == 0) row->setTextColor(row->Top1Color);
    }

    bool complete = gm->currentTYPEGAMEOVER == MatchEnd::ENDTIME && playerFirst;
    if (LevelComplete_Txt) LevelComplete_Txt->text = complete ? "Level Complete" : "Level Failed";
    if (GameObject* next = Next_Btn.get()) next->setActive(complete);
}

}  // namespace chomp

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

    // The same rows as the live board: the best four and the player (in a race, the ghost's
    // unranked row below the player's).
    if (!ScorePanelItem) log().error("RankGameOver: no row template ScorePanelItem");
    auto newRow = [&]() -> LeaderboardRow* {
        GameObject* src = ScorePanelItem.get();
        GameObject* rowObj = engine().instantiate(src, src->position(), src->rotation());
        rowObj->setParent(&gameObject(), true);
        rowObj->setLocalScale(Vec3(1));
        rowObj->setActive(true);
        auto* row = rowObj->getComponent<LeaderboardRow>();
        if (!row) log().error("RankGameOver: the row template carries no ItemScorePanel");
        return row;
    };
    for (size_t p : ScorePanelItem ? gm->boardPositions() : std::vector<size_t>{}) {
        LeaderboardRow* row = newRow();
        if (!row) break;
        row->fill(GetNumberSTTByIndex(int(p) + 1), list[p], listEnemys, false);
        if (p == 0) row->setTextColor(row->Top1Color);
        if (list[p].Index() == -1 && gm->racing())
            if (LeaderboardRow* ghost = newRow())
                ghost->fillGhost(gm->ghostName(), gm->ghostScore());
    }

    bool complete = gm->levelComplete();
    if (LevelComplete_Txt)
        LevelComplete_Txt->text = gm->racing() ? gm->raceVerdict()
                                  : complete   ? "Level Complete"
                                               : "Level Failed";
    // A daily arena or a race is played again (Restart) or left (Menu): Next is the saved
    // stage's.
    if (GameObject* next = Next_Btn.get())
        next->setActive(complete && gm->planMode() == MatchPlan::Mode::Plain);
}

}  // namespace chomp

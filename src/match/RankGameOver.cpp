/*
 * Builds the results board once from the match manager's last ranking. onSetUp finds the manager
 * by tag, copies its ranking together with the rival list that the entries index into, creates the
 * rows and then decides the verdict from the end reason and the first entry.
 */
#include "match/RankGameOver.hpp"

#include "match/ItemScorePanel.hpp"
#include "match/codecs.hpp"
#include "match/gameManage.hpp"

namespace chomp {

void RankGameOver::describe(TypeBuilder<RankGameOver>& t) {
    t.field("ScorePanelItem", &RankGameOver::ScorePanelItem)
        .field("Next_Btn", &RankGameOver::Next_Btn)
        .field("LevelComplete_Txt", &RankGameOver::LevelComplete_Txt)
        .field("listEnemys", &RankGameOver::listEnemys);
}

// The results screen ranks with the same words as the live leaderboard.
std::string RankGameOver::GetNumberSTTByIndex(int index) {
    return gameManage::GetNumberSTTByIndex(index);
}

void RankGameOver::onSetUp() {
    GameObject* gmObj = engine().findWithTag("gameManage");
    gameManage* gm = gmObj ? gmObj->getComponent<gameManage>() : nullptr;
    if (!gm) {
        log().error("RankGameOver: no match manager tagged \"gameManage\"");
        return;
    }
    const std::vector<RankScoreItem> list = gm->listScores;
    listEnemys = gm->listEnemyRealtimes;
    if (gm->enemyCount < 1) return;

    // Entry 0 is always shown when there is one, so "first" does not depend on the rows.
    bool playerFirst = !list.empty() && list[0].Index() == -1;
    if (!ScorePanelItem) log().error("RankGameOver: no row template ScorePanelItem");
    // The bound is inclusive because the player adds one entry to the rivals: enemyCount 3 allows
    // indexes 0 to 3, so four rows, or fewer if the ranking is shorter.
    for (int index = 0; ScorePanelItem && index <= gm->enemyCount && size_t(index) < list.size();
         ++index) {
        GameObject* src = ScorePanelItem.get();
        GameObject* rowObj = engine().instantiate(src, src->position(), src->rotation());
        rowObj->setParent(&gameObject(), true);
        rowObj->setLocalScale(Vec3(1));
        rowObj->setActive(true);
        auto* row = rowObj->getComponent<ItemScorePanel>();
        if (!row) {
            log().error("RankGameOver: the row template carries no ItemScorePanel");
            break;
        }
        row->fill(GetNumberSTTByIndex(index + 1), list[size_t(index)], listEnemys, false);
        // Must follow fill, which has just given the player's row PlayerColor; first place
        // overrides it.
        if (index == 0) row->setTextColor(row->Top1Color);
    }

    // Surviving is not enough, and neither is leading: a player who dies while in first place
    // still fails.
    bool complete = gm->currentTYPEGAMEOVER == TYPEGAMEOVER::ENDTIME && playerFirst;
    if (LevelComplete_Txt) LevelComplete_Txt->text = complete ? "Level Complete" : "Level Failed";
    if (GameObject* next = Next_Btn.get()) next->setActive(complete);
}

}  // namespace chomp

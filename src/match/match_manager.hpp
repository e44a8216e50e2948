#pragma once
// The match manager of the game scene: set-up, clock, rival respawn, end of match,
// live leaderboard and the match's buttons.
//
// What the game scene must give it (field names as below):
//
//   object tagged "gameManage"   gameManage, bestScore and soundResources side by side.
//   object tagged "Player"       carries playerControl.
//   objects "enemyCreatPoint"    rival spawn points; the set-up uses (and untags) one per
//                                rival, respawns use those left over.
//   resources enemy0..enemy4     rival templates carrying `enemy`; "dead_fx" an effect.
//   timeLastUI                   object (switched off in the scene) with a direct child named
//                                exactly "timeLastText" carrying a Text.
//   timeShowText                 Text on its own object: that object is hidden at game over.
//   gameOverUI                   results screen root, switched off in the scene; somewhere
//                                inside it an object with RankGameOver (its rows become that
//                                object's last children, so give it a vertical LayoutGroup),
//                                plus the Text of LevelComplete_Txt and the Next_Btn object.
//   pauseUI                      pause overlay, switched off in the scene.
//   parentRank                   container of the live rows (a vertical LayoutGroup).
//   ScorePanelItem               row template, for gameManage and RankGameOver alike: an
//                                object in the scene (keep it switched off; copies are
//                                switched on) or a resource path. Its root carries
//                                ItemScorePanel, whose references point at its own children;
//                                suggested layout:
//       ScorePanelItem   RectLayout, ItemScorePanel{STT_Txt: ".../STT", Flag: ".../Flag",
//                        Name_Txt: ".../Name", Score_Txt: ".../Score", Top1Color,
//                        PlayerColor, NormalColor}
//         STT            RectLayout, Text      rank ("1st")
//         Flag           RectLayout, Image     flag picture (Flags/iconPlayer, Flags/0..9)
//         Name           RectLayout, Text
//         Score          RectLayout, Text
//       Only the four ItemScorePanel references are used, so the child names are free.
//   buttons                      Button onClick {"target": "<gameManage object>",
//                                "component": "gameManage", "action": "btnNext"}; actions:
//                                btnRestart btnNext btnMain pauseBtn resumPauseBtn shopBtn
//                                shopNoAdsBtn shareBtn replayBtn.
#include <memory>
#include <string>
#include <vector>

#include "game/eater.hpp"
#include "game/match_plan.hpp"
#include "match/ghost_shark.hpp"
#include "match/match_end.hpp"
#include "match/rank_entry.hpp"
#include "match/stage_row.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

class Player;
class Rival;
class LeaderboardRow;
class AdController;

class MatchManager : public Component, public EaterMatch {
    CHOMP_COMPONENT(MatchManager, "gameManage")
public:
    ComponentRef<Text> scoreText;
    std::shared_ptr<std::vector<int>> scoreAddCount;
    std::shared_ptr<std::vector<int>> scoreAddEnemyCount;
    std::shared_ptr<std::vector<int>> scoreLevelCount;
    std::shared_ptr<std::vector<float>> cameraField;
    std::shared_ptr<std::vector<float>> scaleNum;
    std::vector<ObjectRef> listPlayers;
    ComponentRef<Text> Coin_Txt;
    ComponentRef<Text> timeShowText;
    float timeGame = 0;
    ObjectRef gameOverUI;
    int enemyCount = 0;
    std::vector<std::string> enemyName;
    float createEnemyAgainCD = 0;
    ObjectRef timeLastUI;
    float timeTemp = 0;
    ObjectRef player;
    bool gameOverDO = false;
    bool isEndGame = false;
    DateTime lastTime{};
    DateTime nowTime{};
    Duration textTime{0};
    ComponentRef<Text> Level_Txt;
    TemplateRef ScorePanelItem;
    ObjectRef parentRank;
    std::vector<RankEntry> listScores;
    std::vector<ObjectRef> listEnemyRealtimes;
    std::vector<ObjectRef> listObjectRanks;
    std::vector<StageRow> listGameData;
    MatchEnd currentTYPEGAMEOVER = MatchEnd::NONE;
    ObjectRef pauseUI;
    ComponentRef<Text> pauseClockText;   // may be empty: the pause screen's word on the clock
    ComponentRef<Text> coinsEarnedText;  // may be empty: the results card's coins
    // May be empty: the results card's Share (shown where the program can share, beside a
    // Restart made half as wide).
    ObjectRef shareButton;
    ObjectRef restartButton;
    ObjectRef replayButton;  // may be empty: shown on the results card where replays play

    static void describe(TypeBuilder<MatchManager>& t);

    // The running lists start empty whatever the scene holds for them.
    void onCreate() override;
    // Match set-up.
    void onSetUp() override;
    // Frame step: end detection, respawn, clock, coin label, leaderboard.
    void onFrame() override;

    void enemyNameCheck();
    // Callers set currentTYPEGAMEOVER first.
    void gameOver();

    // As the eaters' match: over once isEndGame; the score shows in scoreText; the
    // player's death ends the match (DIE) at once.
    bool matchOver() const override { return isEndGame; }
    void showPlayerScore(int score) override;
    void playerDied() override;

    void LoadRankRealtime();
    void SortRank(int length, std::vector<RankEntry>& list);
    // The places of listScores a board shows: the first five, or the first four and the
    // player's own when it is lower.
    std::vector<size_t> boardPositions() const;
    static constexpr size_t kBoardRows = 5;
    // The stage is complete: the clock ran out with the player first of every live rival.
    // The results screen and every tool count a win by this.
    bool levelComplete() const;
    static std::string GetNumberSTTByIndex(int index);

    // A race against a ghost (see match_plan.hpp): its name and score, shown as a row of its
    // own that is never ranked; levelComplete() and the rivals' places ignore it.
    bool racing() const { return ghost_ != nullptr; }
    const std::string& ghostName() const { return ghostName_; }
    int ghostScore() const { return ghostView_.score; }
    const GhostView& ghostView() const { return ghostView_; }
    // Once the match is over: +1 the player beat the ghost's whole recorded match, -1 the
    // ghost won, 0 a tie.
    int raceOutcome() const;
    std::string raceVerdict() const;
    // The plan this match was set up from (Plain when none).
    MatchPlan::Mode planMode() const { return planMode_; }

    void btnRestart();
    void btnNext();
    void btnMain();
    void pauseBtn();
    void resumPauseBtn();
    void shopBtn();
    void shopNoAdsBtn();
    void shareBtn();
    void replayBtn();

private:
    void respawnCheck();
    void backKey();
    void pauseInBackground();
    void hookUpRival(Rival& e);
    void fillRow(LeaderboardRow& row, int position, const RankEntry& entry);
    bool rowTemplateWarned_ = false;
    int32_t coinsAtStart_ = 0;
    void showCoinsEarned();
    void showFinalScore();
    void startGhost(const GhostEntry& g);
    void stepGhost();
    void finishGhost();
    AdController* ads();
    MatchPlan::Mode planMode_ = MatchPlan::Mode::Plain;
    std::unique_ptr<GhostDriver> ghost_;
    std::unique_ptr<GhostShark> ghostShark_;
    GhostView ghostView_;
    std::string ghostName_;
    double ghostStart_ = 0;  // the unscaled time the player's match started
};

}  // namespace chomp

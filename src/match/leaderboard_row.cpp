/*
 * Puts one ranking entry, or a race's ghost, into the texts and flag of a board row. fill turns
 * the entry's index into a name and a flag picture, from the saved progress for the player and
 * from the rival list otherwise. It then writes to whichever of the row's references are set, and
 * colours the texts last.
 */
#include "match/leaderboard_row.hpp"

#include "game/progress.hpp"
#include "match/codecs.hpp"
#include "platform/store/store.hpp"
#include "platform/ui/utf8.hpp"
#include "rivals/rival.hpp"

namespace chomp {

void LeaderboardRow::describe(TypeBuilder<LeaderboardRow>& t) {
    t.field("STT_Txt", &LeaderboardRow::STT_Txt)
        .field("Name_Txt", &LeaderboardRow::Name_Txt)
        .field("Score_Txt", &LeaderboardRow::Score_Txt)
        .field("Flag", &LeaderboardRow::Flag)
        .field("Top1Color", &LeaderboardRow::Top1Color)
        .field("PlayerColor", &LeaderboardRow::PlayerColor)
        .field("NormalColor", &LeaderboardRow::NormalColor);
}

void LeaderboardRow::setTextColor(Color c) {
    for (auto* t : {STT_Txt.get(), Name_Txt.get(), Score_Txt.get()})
        if (t) t->color = c;
}

void LeaderboardRow::fill(const std::string& stt, const RankEntry& entry,
                          const std::vector<ObjectRef>& rivals, bool colourRivals) {
    std::string name;
    std::string flag;
    if (entry.Index() == -1) {
        name = Progress(store()).playerName("You");
        flag = "Flags/iconPlayer";
    } else {
        // On the results screen a ranked rival may have been eaten since the last refresh:
        // its row then shows "Enemy" and keeps the template's flag.
        Rival* e = nullptr;
        // e stays null for an index outside the list, for an object that is gone and for one
        // without a Rival.
        if (entry.Index() >= 0 && size_t(entry.Index()) < rivals.size())
            if (GameObject* o = rivals[size_t(entry.Index())].get()) e = o->getComponent<Rival>();
        name = e && !e->enemyName.empty() ? e->enemyName : "Enemy";
        if (e) flag = "Flags/" + std::to_string(e->indexFlag);
    }
    if (STT_Txt) STT_Txt->text = stt;
    if (Name_Txt) Name_Txt->text = utf8::oneLine(name);  // a stored name may hold line breaks
    if (Score_Txt) Score_Txt->text = std::to_string(entry.Score());
    if (Flag && !flag.empty()) Flag->setSprite(flag);
    // With colourRivals off a rival's row keeps the colours it has; the player's row is coloured
    // either way.
    if (entry.Index() == -1)
        setTextColor(PlayerColor);
    else if (colourRivals)
        setTextColor(NormalColor);
}

}  // namespace chomp

namespace chomp {

void LeaderboardRow::fillGhost(const std::string& name, int score) {
    if (STT_Txt) STT_Txt->text = "-";
    // "Ghost" is the name given to a nameless ghost, so it gets no suffix; "Shark" becomes "Shark
    // (ghost)".
    if (Name_Txt) Name_Txt->text = utf8::oneLine(name == "Ghost" ? name : name + " (ghost)");
    if (Score_Txt) Score_Txt->text = std::to_string(score);
    if (Flag) Flag->setSprite("Flags/iconPlayer");
    setTextColor(kGhostColor);
}

}  // namespace chomp

/*
 * Turns one ranking entry into a visible row: fill resolves a name and a flag from the entry's
 * index, writes them into the widgets that are set, and picks the text colour last. Callers may
 * recolour the row afterwards, as both boards do for first place.
 */
#include "match/ItemScorePanel.hpp"

#include "match/codecs.hpp"
#include "platform/store/store.hpp"
#include "rivals/enemy.hpp"

namespace chomp {

void ItemScorePanel::describe(TypeBuilder<ItemScorePanel>& t) {
    t.field("STT_Txt", &ItemScorePanel::STT_Txt)
        .field("Name_Txt", &ItemScorePanel::Name_Txt)
        .field("Score_Txt", &ItemScorePanel::Score_Txt)
        .field("Flag", &ItemScorePanel::Flag)
        .field("Top1Color", &ItemScorePanel::Top1Color)
        .field("PlayerColor", &ItemScorePanel::PlayerColor)
        .field("NormalColor", &ItemScorePanel::NormalColor);
}

void ItemScorePanel::setTextColor(Color c) {
    for (auto* t : {STT_Txt.get(), Name_Txt.get(), Score_Txt.get()})
        if (t) t->color = c;
}

void ItemScorePanel::fill(const std::string& stt, const RankScoreItem& entry,
                          const std::vector<ObjectRef>& rivals, bool colourRivals) {
    std::string name;
    std::string flag;
    if (entry.Index() == -1) {
        name = store().getString("yourName", "You");
        flag = "Flags/iconPlayer";
    } else {
        // On the results screen a ranked rival may have been eaten since the last refresh:
        // its row then shows "Enemy" and keeps the template's flag.
        enemy* e = nullptr;
        // The negative test comes before the cast to size_t; an index outside the list leaves e
        // null, and the row falls back to "Enemy".
        if (entry.Index() >= 0 && size_t(entry.Index()) < rivals.size())
            if (GameObject* o = rivals[size_t(entry.Index())].get()) e = o->getComponent<enemy>();
        name = e && !e->enemyName.empty() ? e->enemyName : "Enemy";
        if (e) flag = "Flags/" + std::to_string(e->indexFlag);
    }
    if (STT_Txt) STT_Txt->text = stt;
    if (Name_Txt) Name_Txt->text = name;
    if (Score_Txt) Score_Txt->text = std::to_string(entry.Score());
    if (Flag && !flag.empty()) Flag->setSprite(flag);
    // The live board refills the same rows, so a row that showed the player must be set back to
    // NormalColor once a rival takes its place.
    if (entry.Index() == -1)
        setTextColor(PlayerColor);
    else if (colourRivals)
        setTextColor(NormalColor);
}

}  // namespace chomp

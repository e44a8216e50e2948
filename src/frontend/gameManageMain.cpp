/*
 * Fills the main menu from stored progress and leads on to the match or the shop. onCreate shows
 * the scores, the saved name and the chosen character; btnStart saves the typed name before it
 * loads the game scene.
 */
#include "frontend/gameManageMain.hpp"

#include "frontend/bestScore.hpp"
#include "platform/data/fields.hpp"
#include "platform/store/store.hpp"
#include "services/GoogleAdsController.hpp"

namespace chomp {

void gameManageMain::describe(TypeBuilder<gameManageMain>& t) {
    t.field("yourNameText", &gameManageMain::yourNameText)
        .field("listPlayers", &gameManageMain::listPlayers)
        .action("btnStart", &gameManageMain::btnStart)
        .action("PressShop", &gameManageMain::PressShop);
}

void gameManageMain::onCreate() {
    if (auto* best = gameObject().getComponent<bestScore>()) best->showScore();
    if (InputField* field = yourNameText.get()) {
        field->text = store().getString("yourName");
        field->refreshLabels();
    }
    int32_t chosen = store().getInt("IndexPlayerGame", 0);
    // A stored index with no object in the list switches them all off.
    for (size_t i = 0; i < listPlayers.size(); ++i)
        if (GameObject* o = listPlayers[i].get()) o->setActive(int64_t(i) == chosen);
}

void gameManageMain::btnStart() {
    // An emptied field leaves the earlier name in the store, and it returns when the menu next
    // opens.
    if (InputField* field = yourNameText.get(); field && !field->text.empty())
        store().setString("yourName", field->text);
    engine().loadScene("game");
}

void gameManageMain::PressShop() {
    if (GoogleAdsController::instance) GoogleAdsController::instance->ShowInterstitial();
    engine().loadScene("Shop");
}

}  // namespace chomp

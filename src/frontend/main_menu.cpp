#include "frontend/main_menu.hpp"

#include "frontend/best_score_label.hpp"
#include "game/progress.hpp"
#include "platform/data/fields.hpp"
#include "platform/store/store.hpp"
#include "services/ad_controller.hpp"

namespace chomp {

void MainMenu::describe(TypeBuilder<MainMenu>& t) {
    t.field("yourNameText", &MainMenu::yourNameText)
        .field("listPlayers", &MainMenu::listPlayers)
        .action("btnStart", &MainMenu::btnStart)
        .action("endEditName", &MainMenu::endEditName)
        .action("PressShop", &MainMenu::PressShop);
}

void MainMenu::onCreate() {
    if (auto* best = gameObject().getComponent<BestScoreLabel>()) best->showScore();
    if (InputField* field = yourNameText.get()) {
        field->text = Progress(store()).playerName();
        field->refreshLabels();
    }
    int32_t chosen = Progress(store()).chosenCharacter();
    for (size_t i = 0; i < listPlayers.size(); ++i)
        if (GameObject* o = listPlayers[i].get()) o->setActive(int64_t(i) == chosen);
}

void MainMenu::endEditName() {
    if (InputField* field = yourNameText.get(); field && !field->text.empty())
        Progress(store()).setPlayerName(field->text);
}

void MainMenu::btnStart() {
    endEditName();
    engine().loadScene("game");
}

void MainMenu::PressShop() {
    if (AdController::instance) AdController::instance->ShowInterstitial();
    engine().loadScene("Shop");
}

}  // namespace chomp

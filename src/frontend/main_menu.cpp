/*
 * Fills the main menu from stored progress when it opens, and settles what the next match plays
 * when a button is pressed. The ways into "game" share an order: store the typed name, set the
 * engine's MatchPlan, then load the scene. The plan must be ready before the load, because
 * MatchPlan seeds the match when that scene starts loading.
 */
#include "frontend/main_menu.hpp"

#include "frontend/best_score_label.hpp"
#include "game/daily_arena.hpp"
#include "game/match_plan.hpp"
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
        .field("raceButton", &MainMenu::raceButton)
        .action("PressShop", &MainMenu::PressShop)
        .action("btnDaily", &MainMenu::btnDaily)
        .action("btnRace", &MainMenu::btnRace);
}

void MainMenu::onCreate() {
    if (auto* best = gameObject().getComponent<BestScoreLabel>()) best->showScore();
    if (InputField* field = yourNameText.get()) {
        field->text = Progress(store()).playerName();
        field->refreshLabels();
    }
    int32_t chosen = Progress(store()).chosenCharacter();
    // A stored index beyond the list matches no entry, so every character object is switched off.
    for (size_t i = 0; i < listPlayers.size(); ++i)
        if (GameObject* o = listPlayers[i].get()) o->setActive(int64_t(i) == chosen);
    MatchPlan* plan = MatchPlan::of(engine());
    // A missing plan, an unset raceOffer and an empty answer all come to the same thing: no offer,
    // and a hidden race button.
    std::optional<GhostEntry> offer =
        plan && plan->raceOffer ? plan->raceOffer(engine()) : std::nullopt;
    if (GameObject* b = raceButton.get()) {
        b->setActive(offer.has_value());
        // The row's other buttons close up round the middle while there is nothing to race.
        if (GameObject* row = b->parent()) {
            const float gap = offer ? 350.0f : 175.0f;
            // With an offer Shop goes to -350 and Daily to 0, leaving the right side for the race;
            // without one they sit at -175 and 175.
            for (auto [name, side] : {std::pair{"Shop", -1.0f}, {"Daily", offer ? 0.0f : 1.0f}})
                if (GameObject* o = row->findChild(name))
                    if (auto* r = o->getComponent<RectLayout>()) r->anchoredPosition.x = side * gap;
        }
    }
}

void MainMenu::btnDaily() {
    endEditName();
    if (MatchPlan* plan = MatchPlan::of(engine())) {
        // The UTC day fixes both values: day 20000 gives 20000 mod 6 = 2, so stage 4 + 2 = 6.
        DailyArena day = DailyArena::on(engine().clock().now());
        plan->planDaily(day.seed, day.stage);
    }
    engine().loadScene("game");
}

void MainMenu::btnRace() {
    endEditName();
    MatchPlan* plan = MatchPlan::of(engine());
    // The offer is asked for afresh, not kept from onCreate. One that has gone leaves the player
    // on the menu, and an offer in hand also proves that plan is not null.
    std::optional<GhostEntry> offer =
        plan && plan->raceOffer ? plan->raceOffer(engine()) : std::nullopt;
    if (!offer) return;
    plan->planRace(std::move(*offer));
    engine().loadScene("game");
}

void MainMenu::endEditName() {
    if (InputField* field = yourNameText.get(); field && !field->text.empty())
        Progress(store()).setPlayerName(field->text);
}

void MainMenu::btnStart() {
    endEditName();
    // A daily or race plan left from before would otherwise decide this match's seed and stage.
    if (MatchPlan* plan = MatchPlan::of(engine())) plan->clear();
    engine().loadScene("game");
}

void MainMenu::PressShop() {
    if (AdController::instance) AdController::instance->ShowInterstitial();
    engine().loadScene("Shop");
}

}  // namespace chomp

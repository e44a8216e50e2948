#pragma once
// The main menu. The menu's object must also carry a BestScoreLabel, which this refreshes when the
// menu opens; the Start and Shop buttons are bound to btnStart and PressShop, the name
// field's end of editing to endEditName.
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

class MainMenu : public Component {
    CHOMP_COMPONENT(MainMenu, "gameManageMain")
public:
    ComponentRef<InputField> yourNameText;  // where the player types a display name
    // One object per playable character, in character order; only the chosen one is on.
    std::vector<ObjectRef> listPlayers;

    static void describe(TypeBuilder<MainMenu>& t);

    // Best score, then the stored name into the field, then the chosen character: read
    // afresh each time the menu opens.
    void onCreate() override;

    // Stores a non-empty name as typed (spaces and all): when the field's editing ends, so
    // that a name typed before going to the shop is kept, and again at Start.
    void endEditName();
    // Stores the name as endEditName does, then loads "game".
    void btnStart();
    // An interstitial when the advertising controller exists, then the shop as "Shop".
    void PressShop();
    // The day's arena (game/daily_arena.hpp): the day's seed and stage, the saved stage kept.
    void btnDaily();
    // Races what the program offers (game/match_plan.hpp): a shared link, or the daily best.
    void btnRace();

    ObjectRef raceButton;  // shown only while there is something to race
};

}  // namespace chomp

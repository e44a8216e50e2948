#pragma once
// The main menu. The menu's object must also carry a BestScoreLabel, which this refreshes when the
// menu opens; the Start and Shop buttons are bound to btnStart and PressShop.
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

    // Stores a non-empty name as typed (spaces and all), then loads "game".
    void btnStart();
    // An interstitial when the advertising controller exists, then the shop as "Shop".
    void PressShop();
};

}  // namespace chomp

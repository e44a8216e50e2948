#pragma once
// The character shop: previews, choosing, buying with coins, and the way back.
//
// Scene set-up: every list holds one entry per character, in character order (0 to 7):
//   listChoosePlayers        the 3D previews; only the previewed one is switched on
//   listBuyBtnPlayers        buy buttons (PressBuyPlayerByIndex, arg = character), shown
//                            for locked characters only
//   listTextSelectedPlayers  objects with a Text reading "SELECTED" or "SELECT"
//   listTextPrices           price labels (at most eight)
//   listImageFramePlayers    frames coloured colorSelected / colorSelect / colorNormal
//   Coin_Txt                 the coin count
// Each character's choose control calls PressChoosePlayerByIndex with its index; the Back
// button calls PressBack. Stored keys: "CoinGame", "IndexPlayerGame", "UnlockedPlayer0..7".
#include <cstdint>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

class Shop : public Component {
    CHOMP_COMPONENT(Shop, "ShopController")
public:
    std::vector<ObjectRef> listChoosePlayers;
    Color colorSelected{1, 1, 1, 1};
    Color colorSelect{1, 1, 1, 1};
    Color colorNormal{1, 1, 1, 1};
    std::vector<ObjectRef> listBuyBtnPlayers;
    std::vector<ObjectRef> listTextSelectedPlayers;
    std::vector<ComponentRef<Text>> listTextPrices;
    std::vector<ComponentRef<Image>> listImageFramePlayers;
    ComponentRef<Text> Coin_Txt;

    // What each character costs, in character order.
    static constexpr int32_t kPrices[8] = {0, 0, 299, 299, 299, 299, 299, 299};

    // Kept by the shop itself.
    std::vector<int32_t> pricePlayers = std::vector<int32_t>(8, 0);
    std::vector<int32_t> listUnlockPlayers = std::vector<int32_t>(10, 0);  // 8 and 9 stay 0
    int32_t coin = 0;  // the shop's copy of the coins, read once at opening

    static void describe(TypeBuilder<Shop>& t);

    void PressChoosePlayerByIndex(int index);
    void PressBuyPlayerByIndex(int index);
    void PressBack();

    void onCreate() override;

private:
    void ShowPlayerByIndex(int index);
    int32_t unlockFlag(int index) const;
};

}  // namespace chomp

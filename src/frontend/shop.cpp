#include "frontend/shop.hpp"

#include <string>

#include "platform/data/fields.hpp"
#include "platform/store/store.hpp"

namespace chomp {

namespace {
template <class T>
T* entry(const std::vector<ComponentRef<T>>& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}
GameObject* entry(const std::vector<ObjectRef>& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}
}  // namespace

void Shop::describe(TypeBuilder<Shop>& t) {
    t.field("listChoosePlayers", &Shop::listChoosePlayers)
        .field("colorSelected", &Shop::colorSelected)
        .field("colorSelect", &Shop::colorSelect)
        .field("colorNormal", &Shop::colorNormal)
        .field("listBuyBtnPlayers", &Shop::listBuyBtnPlayers)
        .field("listTextSelectedPlayers", &Shop::listTextSelectedPlayers)
        .field("listTextPrices", &Shop::listTextPrices)
        .field("listImageFramePlayers", &Shop::listImageFramePlayers)
        .field("Coin_Txt", &Shop::Coin_Txt)
        .field("pricePlayers", &Shop::pricePlayers)
        .field("listUnlockPlayers", &Shop::listUnlockPlayers)
        .field("coin", &Shop::coin);
    t.action("PressChoosePlayerByIndex", &Shop::PressChoosePlayerByIndex)
        .action("PressBuyPlayerByIndex", &Shop::PressBuyPlayerByIndex)
        .action("PressBack", &Shop::PressBack);
}

void Shop::onCreate() {
    pricePlayers.assign(std::begin(kPrices), std::end(kPrices));
    // The price table has eight entries: labels past the eighth keep their text.
    for (size_t i = 0; i < listTextPrices.size() && i < pricePlayers.size(); ++i)
        if (Text* label = listTextPrices[i].get()) label->text = std::to_string(pricePlayers[i]);
    if (listTextPrices.size() > pricePlayers.size())
        log().warning("ShopController: " + std::to_string(listTextPrices.size()) +
                      " price labels for " + std::to_string(pricePlayers.size()) + " prices");
    // Lists shorter than the previews leave those characters' widgets as they are.
    auto check = [&](const char* name, size_t n) {
        if (n < listChoosePlayers.size())
            log().warning("ShopController: " + std::string(name) + " has " + std::to_string(n) +
                          " entries for " + std::to_string(listChoosePlayers.size()) +
                          " characters");
    };
    check("listBuyBtnPlayers", listBuyBtnPlayers.size());
    check("listTextSelectedPlayers", listTextSelectedPlayers.size());
    check("listImageFramePlayers", listImageFramePlayers.size());
    coin = store().getInt("CoinGame", 0);
    if (Coin_Txt) Coin_Txt->text = std::to_string(coin);
    ShowPlayerByIndex(store().getInt("IndexPlayerGame", 0));
}

int32_t Shop::unlockFlag(int index) const {
    return index >= 0 && size_t(index) < listUnlockPlayers.size() ? listUnlockPlayers[size_t(index)]
                                                                  : 0;
}

void Shop::ShowPlayerByIndex(int index) {
    listUnlockPlayers.resize(std::max<size_t>(listUnlockPlayers.size(), 10));
    for (int i = 0; i < 8; ++i)
        listUnlockPlayers[size_t(i)] =
            store().getInt("UnlockedPlayer" + std::to_string(i), i < 2 ? 1 : 0);
    for (size_t i = 0; i < listChoosePlayers.size(); ++i) {
        if (GameObject* preview = entry(listChoosePlayers, i)) preview->setActive(int(i) == index);
        int32_t chosen = store().getInt("IndexPlayerGame", 0);
        GameObject* buy = entry(listBuyBtnPlayers, i);
        GameObject* status = entry(listTextSelectedPlayers, i);
        Text* statusText = status ? status->getComponent<Text>() : nullptr;
        Image* frame = entry(listImageFramePlayers, i);
        const Color* colour;
        const char* word;
        bool buyShown = false, statusShown = true;
        if (int32_t(i) == chosen) {
            word = "SELECTED";
            colour = &colorSelected;
        } else if (unlockFlag(int(i)) == 0) {
            buyShown = true;
            statusShown = false;
            word = "";
            colour = &colorNormal;
        } else {
            word = "SELECT";
            colour = &colorSelect;
        }
        if (buy) buy->setActive(buyShown);
        if (status) status->setActive(statusShown);
        if (statusText) statusText->text = word;
        if (frame) frame->color = *colour;
    }
}

void Shop::PressChoosePlayerByIndex(int index) {
    ShowPlayerByIndex(index);
    if (unlockFlag(index) != 1) return;
    store().setInt("IndexPlayerGame", index);
    ShowPlayerByIndex(index);
}

void Shop::PressBuyPlayerByIndex(int index) {
    if (index < 0 || size_t(index) >= pricePlayers.size()) {
        log().error("ShopController: no character " + std::to_string(index) + " to buy");
        return;
    }
    int32_t price = pricePlayers[size_t(index)];
    if (coin < price) return;
    coin -= price;
    // One write: a purchase cut short by the app being killed takes no coins for nothing.
    store().setInts({{"CoinGame", coin},
                     {"IndexPlayerGame", index},
                     {"UnlockedPlayer" + std::to_string(index), 1}});
    if (Coin_Txt) Coin_Txt->text = std::to_string(coin);
    ShowPlayerByIndex(index);
}

void Shop::PressBack() {
    engine().loadScene("main");
}

}  // namespace chomp

/*
 * Draws the character shop from stored progress and carries out choosing and buying.
 * ShowPlayerByIndex is the one redraw: onCreate and the choose and buy handlers end in it, and it
 * calls showPrice for each row. It also refreshes the unlock flags that unlockFlag reads, so those
 * are current only after a redraw. The coin field must be set before a redraw too, since showPrice
 * compares it with the prices.
 */
#include "frontend/shop.hpp"

#include <string>

#include "game/progress.hpp"
#include "platform/data/fields.hpp"
#include "platform/store/store.hpp"

namespace chomp {

namespace {
template <class T>
T* entry(const std::vector<ComponentRef<T>>& list, size_t i) {
    // An index past the end and an unset reference both give nullptr, so callers need a single
    // test.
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
    // Replaces whatever the described field was loaded with, so kPrices decides what is charged.
    pricePlayers.assign(std::begin(kPrices), std::end(kPrices));
    // The price table has eight entries: labels past the eighth keep their text.
    for (size_t i = 0; i < listTextPrices.size() && i < pricePlayers.size(); ++i)
        if (Text* label = listTextPrices[i].get()) label->text = std::to_string(pricePlayers[i]);
    if (listTextPrices.size() > pricePlayers.size())
        log().warning("ShopController: " + std::to_string(listTextPrices.size()) +
                      " price labels for " + std::to_string(pricePlayers.size()) + " prices");
    // Lists shorter than the previews leave those characters' widgets as they are.
    auto check = [&](const char* name, size_t n) {
        // The previews set the number of rows, so entries of these lists beyond that count are
        // never reached and need no warning.
        if (n < listChoosePlayers.size())
            log().warning("ShopController: " + std::string(name) + " has " + std::to_string(n) +
                          " entries for " + std::to_string(listChoosePlayers.size()) +
                          " characters");
    };
    check("listBuyBtnPlayers", listBuyBtnPlayers.size());
    check("listTextSelectedPlayers", listTextSelectedPlayers.size());
    check("listImageFramePlayers", listImageFramePlayers.size());
    // Read before the first redraw, which needs the count to tell which prices are within reach.
    coin = Progress(store()).coins();
    if (Coin_Txt) Coin_Txt->text = std::to_string(coin);
    ShowPlayerByIndex(Progress(store()).chosenCharacter());
}

int32_t Shop::unlockFlag(int index) const {
    // An index outside the list reads as locked.
    return index >= 0 && size_t(index) < listUnlockPlayers.size() ? listUnlockPlayers[size_t(index)]
                                                                  : 0;
}

void Shop::ShowPlayerByIndex(int index) {
    // The described field may have been loaded with a shorter list, and the loop below writes
    // entries 0 to 7.
    listUnlockPlayers.resize(std::max<size_t>(listUnlockPlayers.size(), 10));
    Progress progress(store());
    for (int i = 0; i < 8; ++i) listUnlockPlayers[size_t(i)] = progress.unlockedFlag(i);
    for (size_t i = 0; i < listChoosePlayers.size(); ++i) {
        // An index that matches no row switches every preview off.
        if (GameObject* preview = entry(listChoosePlayers, i)) preview->setActive(int(i) == index);
        int32_t chosen = progress.chosenCharacter();
        GameObject* buy = entry(listBuyBtnPlayers, i);
        GameObject* status = entry(listTextSelectedPlayers, i);
        Text* statusText = status ? status->getComponent<Text>() : nullptr;
        Image* frame = entry(listImageFramePlayers, i);
        const Color* colour;
        const char* word;
        bool buyShown = false, statusShown = true;
        // Being chosen is tested before the lock, so the chosen character reads "SELECTED"
        // whatever its flag says.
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
        showPrice(i, buy);
    }
}

// An owned character reads "Owned" in place of its price (its coin icon hidden); a locked
// one its price, and its buy button greys with "need N more" while the coins fall short.
void Shop::showPrice(size_t i, GameObject* buy) {
    // Rows past the price table keep their label and button text as they are.
    if (i >= pricePlayers.size()) return;
    int32_t price = pricePlayers[i];
    bool owned = unlockFlag(int(i)) == 1;
    if (Text* label = entry(listTextPrices, i)) {
        label->text = owned ? "Owned" : std::to_string(price);
        // The icon is looked up by name under the label's parent, so the scene must keep
        // "CoinIcon" there.
        if (GameObject* row = label->gameObject().parent())
            if (GameObject* icon = row->findChild("CoinIcon")) icon->setActive(!owned);
    }
    if (!buy) return;
    // With 120 coins and a price of 299 the button is disabled and reads "need 179 more"; with
    // exactly 299 it reads "BUY".
    bool tooFew = coin < price;
    if (auto* b = buy->getComponent<Button>()) b->interactable = !tooFew;
    for (GameObject* c : buy->children())
        if (auto* t = c->getComponent<Text>()) {
            // The subtraction is done in 64 bits so that it cannot overflow; only the first child
            // with a Text is changed.
            t->text = tooFew ? "need " + std::to_string(int64_t(price) - coin) + " more" : "BUY";
            break;
        }
}

void Shop::PressChoosePlayerByIndex(int index) {
    // Previews the character even when it is locked, and refreshes the flag tested next. The
    // second call, after the choice is stored, redraws the row as selected.
    ShowPlayerByIndex(index);
    if (unlockFlag(index) != 1) return;
    Progress(store()).chooseCharacter(index);
    ShowPlayerByIndex(index);
}

void Shop::PressBuyPlayerByIndex(int index) {
    // The index comes from the scene's button binding, so it is checked before it picks a price.
    if (index < 0 || size_t(index) >= pricePlayers.size()) {
        log().error("ShopController: no character " + std::to_string(index) + " to buy");
        return;
    }
    int32_t price = pricePlayers[size_t(index)];
    // The purse is read when it is spent, in the same commit: coins saved since the shop
    // opened count, and a purchase cut short by the app being killed takes nothing.
    Progress progress(store());
    Store::Spend spent = progress.buyCharacter(index, price);
    // Read back whether or not the purchase went through, so the label and the redraw below use
    // the stored count.
    coin = progress.coins();
    if (Coin_Txt) Coin_Txt->text = std::to_string(coin);
    if (spent != Store::Spend::Done) {
        // A failed purchase returns the preview to the chosen character; a successful one goes on
        // to preview the character just bought.
        ShowPlayerByIndex(progress.chosenCharacter());
        return;
    }
    ShowPlayerByIndex(index);
}

void Shop::PressBack() {
    engine().loadScene("main");
}

}  // namespace chomp

// The character shop on its real scene: opening, choosing, buying, the swipe arbitration
// between its two scroll views, the way back, and the two names it is reached by.
#include "frontend/shop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/harness.hpp"
#include "frontend/carousel.hpp"
#include "frontend/scroll_axis_switch.hpp"
#include "match/match_manager.hpp"
#include "platform/ui/ui.hpp"
#include "store/temp_dir.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;

// The real shop scene and resources beside a bare "main", so the way back can be followed
// whatever the menu holds. Made once a run and removed at its end.
std::string shopAssets() {
    // Both locals are static, so the first call builds the directory and later calls return the
    // same path. temp comes first because the lambda that fills dir reads it.
    static TempDir temp("chomp-shop-assets");
    static std::string dir = [] {
        const fs::path& d = temp.path;
        fs::create_directories(d / "scenes");
        fs::path real = CHOMP_SOURCE_ASSETS;
        std::error_code ec;
        // The error_code overloads keep a link that cannot be made from throwing out of the
        // static's initialiser.
        fs::create_directory_symlink(real / "resources", d / "resources", ec);
        fs::create_symlink(real / "scenes" / "Shop.json", d / "scenes" / "Shop.json", ec);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the path is handed out.
        std::ofstream(d / "scenes" / "main.json") << R"({"objects": [{"name": "Menu"}]})";
        return d.string();
    }();
    return dir;
}

// The path shows the nesting the swipe tests rely on: the carousel, ScrollRectFull, lies inside
// the content of ScrollRectPet.
const std::string kCards = "Canvas/ScrollRectPet/Content/ScrollRectFull/Pages/";
std::string cardPath(int i) {
    // Cards are numbered across pages, not within them: 0 to 2 on page 0, 3 to 5 on page 1, the
    // rest on page 2. Card 7 is therefore "Page2/Card7". tapCard repeats this split and must stay
    // in step with it.
    int page = i < 3 ? 0 : i < 6 ? 1 : 2;
    return kCards + "Page" + std::to_string(page) + "/Card" + std::to_string(i);
}

// GoogleTest builds a new fixture for each test, so each test has its own Harness, while the asset
// directory is shared by them all.
struct ShopScreen : ::testing::Test {
    static HarnessOptions options() {
        HarnessOptions o;
        o.assetsDir = shopAssets();
        return o;
    }
    Harness h{options()};

    // Opens the shop with these stored integers.
    void open(std::vector<std::pair<std::string, int>> stored = {}) {
        // The integers go in before the scene loads because the shop takes its own copy of the
        // coins as it opens; a value stored later does not reach that copy.
        for (auto& [k, v] : stored) h.store().setInt(k, v);
        h.loadScene("Shop");
        h.frames(1);
    }
    // Looked up afresh on each call, so no reference outlives a scene load. The shop scene must be
    // the one loaded.
    Shop& shop() { return *h.engine.find("ShopManager")->getComponent<Shop>(); }
    GameObject* at(const std::string& path) {
        // A missing path is reported by name, but EXPECT_NE does not end the test and the null is
        // still returned, so callers must pass paths the scene holds.
        GameObject* o = h.engine.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    std::string text(const std::string& path) { return at(path)->getComponent<Text>()->text; }
    // What character i's card shows: "SELECTED", "SELECT" or "BUY".
    std::string state(int i) {
        bool buy = at(cardPath(i) + "/Buy")->activeSelf();
        GameObject* status = at(cardPath(i) + "/Status");
        // Exactly one of the buy button and the status label should be on. When they agree, the
        // returned text matches no expected state, so the comparison fails and says why.
        if (buy == status->activeSelf()) return "both or neither";
        return buy ? "BUY" : status->getComponent<Text>()->text;
    }
    std::vector<std::string> states() {
        std::vector<std::string> out;
        for (int i = 0; i < 8; ++i) out.push_back(state(i));
        return out;
    }
    int previewed() {
        // Starts at -1 for none; the first active preview sets its index, and a further one turns
        // it into -2, which then sticks. With previews 1 and 4 on, it goes -1, 1, -2.
        int shown = -1;
        for (int i = 0; i < 8; ++i)
            if (at("Stage/Preview" + std::to_string(i))->activeSelf()) shown = shown == -1 ? i : -2;
        return shown;
    }
    // A tap at the centre of a widget, through the input as a finger would.
    void tap(const std::string& path) {
        // The rect holds a corner in x and y and the size in z and w, so (100, 40, 60, 20) has its
        // centre at (130, 50).
        Vec4 r = at(path)->getComponent<RectLayout>()->screenRect();
        Vec2 c(r.x + r.z / 2, r.y + r.w / 2);
        h.input->pointerDown(c);
        // A frame runs between press and release, so the two reach the widgets as separate steps.
        h.frames(1);
        h.input->pointerUp(c);
        h.frames(1);
    }
    // A tap on something of character i's card, its page brought into view first.
    void tapCard(int i, const std::string& part = "") {
        auto* snap = at("Canvas/ScrollRectPet/Content/ScrollRectFull")->getComponent<Carousel>();
        snap->SetPage(i < 3 ? 0 : i < 6 ? 1 : 2);
        h.frames(1);
        tap(cardPath(i) + part);
    }
    // Returns copies of the keys, so a caller can delete from the store while looping over the
    // result.
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (auto& e : h.store().entries()) out.push_back(e.key);
        return out;
    }
};

// What an empty store gives, by character index: 0 chosen, 1 unlocked but not chosen, 2 to 7 for
// sale.
const std::vector<std::string> kFresh = {"SELECTED", "SELECT", "BUY", "BUY",
                                         "BUY",      "BUY",    "BUY", "BUY"};

TEST_F(ShopScreen, FreshInstallShowsNoCoinsTheFirstCharacterChosenAndSixToBuy) {
    open();
    EXPECT_EQ(text("Canvas/TopBar/CoinPanel/Coins/Amount"), "0");
    EXPECT_EQ(states(), kFresh);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(text(cardPath(i) + "/Price/Amount"), i < 2 ? "0" : "299") << i;
        // Reads the label even where it is hidden, which state() does not do: for a character
        // still to buy it returns "BUY" without looking at the text.
        EXPECT_EQ(at(cardPath(i) + "/Status")->getComponent<Text>()->text, i == 0   ? "SELECTED"
                                                                           : i == 1 ? "SELECT"
                                                                                    : "")
            << i;
    }
    const Shop& s = shop();
    auto frame = [&](int i) { return at(cardPath(i))->getComponent<Image>()->color; };
    EXPECT_EQ(frame(0), s.colorSelected);
    EXPECT_EQ(frame(1), s.colorSelect);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(frame(i), s.colorNormal) << i;
    // If two of these colours were equal, the frame checks above could not tell the states apart.
    EXPECT_NE(s.colorSelected, s.colorSelect);
    EXPECT_NE(s.colorSelect, s.colorNormal);
    EXPECT_EQ(previewed(), 0);
    EXPECT_EQ(s.pricePlayers, (std::vector<int32_t>{0, 0, 299, 299, 299, 299, 299, 299}));
    // This list has ten entries against eight prices, so indices 8 and 9 have an unlock entry but
    // no character behind them.
    EXPECT_EQ(s.listUnlockPlayers, (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(keys().empty()) << "opening the shop writes nothing";
}

TEST_F(ShopScreen, BuyingTakesThePriceFromTheShopsCopyOnlyWhenItIsEnough) {
    struct Case {
        int coins;
        int storedAfterOpening;  // the store changed behind the shop's back (0: untouched)
        int coinsAfter;
        bool bought;
    };
    // The price is 299. The first two rows sit on either side of it: 299 buys and leaves 0, 298 is
    // refused. In the last row the store is raised to 5000 after opening, yet the result is 600 -
    // 299 = 301, which shows that the shop counts from its own copy and overwrites the store with
    // it.
    for (Case c : {Case{299, 0, 0, true}, Case{298, 0, 298, false}, Case{1000, 0, 701, true},
                   Case{600, 5000, 301, true}}) {
        SCOPED_TRACE(testing::Message() << c.coins << " coins");
        // The cases share one store, so it is emptied first; otherwise character 2 would still be
        // owned from the first purchase.
        for (auto& k : keys()) h.store().deleteKey(k);
        open({{"CoinGame", c.coins}});
        if (c.storedAfterOpening) h.store().setInt("CoinGame", c.storedAfterOpening);
        tapCard(2, "/Buy");
        EXPECT_EQ(shop().coin, c.coinsAfter);
        EXPECT_EQ(text("Canvas/TopBar/CoinPanel/Coins/Amount"), std::to_string(c.coinsAfter));
        if (c.bought) {
            // A purchase stores three things: the new balance, the bought character as the chosen
            // one, and its unlock flag. That is why character 0 drops to SELECT below.
            EXPECT_EQ(h.store().getInt("CoinGame", -1), c.coinsAfter);
            EXPECT_EQ(h.store().getInt("IndexPlayerGame", -1), 2);
            EXPECT_EQ(h.store().getInt("UnlockedPlayer2", -1), 1);
            EXPECT_EQ(states(), (std::vector<std::string>{"SELECT", "SELECT", "SELECTED", "BUY",
                                                          "BUY", "BUY", "BUY", "BUY"}));
            EXPECT_EQ(previewed(), 2);
            EXPECT_EQ(at(cardPath(2))->getComponent<Image>()->color, shop().colorSelected);
        } else {
            // A refused purchase leaves just the key the test itself put there.
            EXPECT_EQ(keys(), std::vector<std::string>{"CoinGame"});
            EXPECT_EQ(h.store().getInt("CoinGame", -1), c.coins);
            EXPECT_EQ(states(), kFresh);
        }
    }
}

TEST_F(ShopScreen, BoughtCharacterStaysBoughtWhenTheShopOpensAgainAndASecondPurchaseLowersTheCopy) {
    open({{"CoinGame", 700}});
    tapCard(2, "/Buy");
    // The second price comes off what the first left: 700 - 299 = 401, then 401 - 299 = 102.
    tapCard(7, "/Buy");
    EXPECT_EQ(h.store().getInt("CoinGame", -1), 102);
    // Loaded directly rather than through open(), so what the shop shows now comes from what the
    // purchases stored. Character 7, bought last, is the chosen one; 2 stays unlocked.
    h.loadScene("Shop");
    h.frames(1);
    EXPECT_EQ(text("Canvas/TopBar/CoinPanel/Coins/Amount"), "102");
    EXPECT_EQ(states(), (std::vector<std::string>{"SELECT", "SELECT", "SELECT", "BUY", "BUY", "BUY",
                                                  "BUY", "SELECTED"}));
    EXPECT_EQ(previewed(), 7);
}

TEST_F(ShopScreen, ChoosingPreviewsAnyCharacterButSelectsOnlyThoseUnlockedWithExactlyOne) {
    struct Case {
        int pick;
        int flagStored;  // -1: the key is absent
        bool selects;
    };
    // Character 1 is selectable with no stored flag because the shop's own list unlocks it;
    // character 3 needs a stored 1. A flag of 2 hides the buy button but does not allow selection,
    // since choosing compares with exactly 1.
    for (Case c : {Case{1, -1, true}, Case{3, -1, false}, Case{3, 1, true}, Case{4, 2, false},
                   Case{0, -1, true}}) {
        SCOPED_TRACE(testing::Message() << "character " << c.pick << ", flag " << c.flagStored);
        for (auto& k : keys()) h.store().deleteKey(k);
        if (c.flagStored >= 0)
            open({{"UnlockedPlayer" + std::to_string(c.pick), c.flagStored}});
        else
            open();
        std::vector<std::string> before = states();
        tapCard(c.pick);
        EXPECT_EQ(previewed(), c.pick);
        // A flag of 2 still counts as unlocked in the list: no buy button.
        if (c.flagStored == 2) {
            EXPECT_EQ(before[size_t(c.pick)], "SELECT");
        }
        if (c.selects) {
            // Holds for character 0 as well: it already showed SELECTED without a stored index,
            // and tapping it writes 0.
            EXPECT_EQ(h.store().getInt("IndexPlayerGame", -1), c.pick);
            EXPECT_EQ(state(c.pick), "SELECTED");
            if (c.pick != 0) {
                EXPECT_EQ(state(0), "SELECT");
            }
        } else {
            EXPECT_FALSE(h.store().hasInt("IndexPlayerGame"));
            EXPECT_EQ(states(), before) << "SELECTED stays where it was";
        }
    }
}

TEST_F(ShopScreen, IndicesOutsideTheCharactersChangeNothingAndBuyingOneIsRefusedWithOneLine) {
    open({{"CoinGame", 5000}});
    // 8 and 9 fall inside the ten-entry unlock list but past the eight characters, and -1 lies
    // below both. No card exists for them to tap, so the methods are called directly.
    for (int bad : {8, 9, -1}) {
        shop().PressChoosePlayerByIndex(bad);
        // Opening shows preview 0, so an index out of range still switches the current preview
        // off; the store, the coins and the card states are what stay unchanged.
        EXPECT_EQ(previewed(), -1) << "no preview for " << bad;
        // Counted after the choice and before the purchase, so the one extra line belongs to the
        // purchase. The ASSERT also keeps back() from reading an empty log.
        size_t lines = h.log.lines().size();
        shop().PressBuyPlayerByIndex(bad);
        ASSERT_EQ(h.log.lines().size(), lines + 1);
        EXPECT_NE(h.log.lines().back().text.find("no character"), std::string::npos);
    }
    EXPECT_EQ(keys(), std::vector<std::string>{"CoinGame"});
    EXPECT_EQ(shop().coin, 5000);
    EXPECT_EQ(states(), kFresh);
}

TEST(ShopLists, ShortListsAreNamedOnceAndTheirMissingEntriesSkipped) {
    Harness h;
    h.loadJson(R"({"objects": [
        {"name": "P0"}, {"name": "P1"}, {"name": "Buy0"},
        {"name": "S0", "components": [{"type": "Text"}]},
        {"name": "S1", "components": [{"type": "Text"}]},
        {"name": "Shop", "components": [{"type": "ShopController",
            "listChoosePlayers": ["P0", "P1"], "listBuyBtnPlayers": ["Buy0"],
            "listTextSelectedPlayers": ["S0", "S1"]}]}]})");
    h.frames(1);
    std::vector<std::string> warnings;
    for (auto& l : h.log.lines())
        if (l.level == LogLevel::Warning) warnings.push_back(l.text);
    // Two characters are listed, but one buy button and no image frames, so each of those two
    // lists gives one warning. The status list has both entries and gives none.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("listBuyBtnPlayers has 1 entries for 2"), std::string::npos);
    EXPECT_NE(warnings[1].find("listImageFramePlayers has 0"), std::string::npos);
    auto* shop = h.engine.find("Shop")->getComponent<Shop>();
    // Character 1 has neither a buy button nor a frame here, yet its preview and both status texts
    // must still change.
    shop->PressChoosePlayerByIndex(1);
    EXPECT_EQ(h.engine.find("S1")->getComponent<Text>()->text, "SELECTED");
    EXPECT_EQ(h.engine.find("S0")->getComponent<Text>()->text, "SELECT");
    EXPECT_TRUE(h.engine.find("P1")->activeSelf());
}

TEST_F(ShopScreen, SwipesHandTheNextDragToOneScrollView) {
    open();
    auto* touch = h.engine.find("ShopManager")->getComponent<ScrollAxisSwitch>();
    ScrollView* full = touch->ScrollRectFull.get();
    ScrollView* pet = touch->ScrollRectPet.get();
    ASSERT_TRUE(full && pet);
    // The carousel moves sideways and the shop body up and down, so a sideways swipe should enable
    // Full and an upright one Pet.
    EXPECT_TRUE(full->horizontal && !full->vertical);
    EXPECT_TRUE(pet->vertical && !pet->horizontal);
    struct Case {
        const char* what;
        Vec2 move;
        int toFull;  // 1: Full enabled, Pet disabled; 0: the reverse; -1: as before
    };
    const float r = 200;
    // The angle runs from up towards the right, hence sine for x and cosine for y: 0 gives (0,
    // 200) and 90 gives (200, 0). dir(65) is thus 25 degrees off right.
    auto dir = [&](float degreesFromUp) {
        float a = glm::radians(degreesFromUp);
        return Vec2(std::sin(a), std::cos(a)) * r;
    };
    // A swipe 25 degrees off an axis still counts as along it, while one 35 degrees off does not.
    // Those in between the axes, and a tap with no movement, leave both views as they were.
    for (Case c :
         {Case{"up", {0, r}, 0}, Case{"down", {0, -r}, 0}, Case{"left", {-r, 0}, 1},
          Case{"right", {r, 0}, 1}, Case{"45 degrees", dir(45), -1},
          Case{"-135 degrees", dir(-135), -1}, Case{"a tap", {0, 0}, -1},
          Case{"25 degrees off up", dir(25), 0}, Case{"35 degrees off up", dir(35), -1},
          Case{"25 degrees off right", dir(65), 1}, Case{"35 degrees off right", dir(55), -1}}) {
        SCOPED_TRACE(c.what);
        // Each swipe runs from both starting states. From one alone, a swipe that did nothing
        // could pass for one that switched to the state already set.
        for (bool startFull : {true, false}) {
            full->setEnabled(startFull);
            pet->setEnabled(!startFull);
            // Over the stage, where no widget takes the drag.
            Vec2 from(270, 700);
            h.input->pointerDown(from);
            h.frames(1);
            for (int i = 1; i <= 4; ++i) {
                h.input->pointerMove(from + c.move * (float(i) / 4));
                h.frames(1);
            }
            EXPECT_EQ(full->enabled(), startFull) << "nothing changes before the touch ends";
            h.input->pointerUp(from + c.move);
            h.frames(1);
            bool wantFull = c.toFull == -1 ? startFull : c.toFull == 1;
            EXPECT_EQ(full->enabled(), wantFull);
            EXPECT_EQ(pet->enabled(), !wantFull);
        }
    }
    // The switch keeps the place where the touch began, not where it was released.
    EXPECT_EQ(touch->firstPressPos, Vec2(270, 700));
}

TEST_F(ShopScreen, AVerticalSwipeOnTheCarouselLetsTheNextOneScrollTheShopBody) {
    open();
    auto* pet = at("Canvas/ScrollRectPet")->getComponent<ScrollView>();
    auto* full = at("Canvas/ScrollRectPet/Content/ScrollRectFull")->getComponent<ScrollView>();
    auto swipeUp = [&] {
        // A straight upward swipe of 170 that starts on the carousel, so both nested views could
        // want it.
        Vec2 from(270, 250), to(270, 420);
        h.input->pointerDown(from);
        h.frames(1);
        for (int i = 1; i <= 6; ++i) {
            h.input->pointerMove(glm::mix(from, to, float(i) / 6));
            h.frames(1);
        }
        h.input->pointerUp(to);
        h.frames(1);
    };
    // For the vertical position 1 is the top, so scrolling the body down makes it smaller.
    ASSERT_EQ(pet->verticalNormalizedPosition(), 1);
    swipeUp();
    EXPECT_EQ(pet->verticalNormalizedPosition(), 1) << "the carousel took that drag";
    // The first swipe moves nothing, but its release disables the carousel. That is what lets the
    // second, identical swipe reach the body.
    EXPECT_FALSE(full->enabled());
    swipeUp();
    EXPECT_LT(pet->verticalNormalizedPosition(), 0.9f) << "the body scrolls now";
    EXPECT_EQ(full->horizontalNormalizedPosition(), 0);
}

TEST_F(ShopScreen, CarouselPagesNameTheirCharactersAndStepWithTheArrows) {
    open();
    auto* snap = at("Canvas/ScrollRectPet/Content/ScrollRectFull")->getComponent<Carousel>();
    EXPECT_EQ(snap->screens, 3);
    const std::string header = "Canvas/ScrollRectPet/Content/Header/";
    std::vector<std::string> names;
    // Next is tapped three times for two steps: the tap on page 2 lands on a button that is not
    // interactable and must leave the index at 2. Each name is read before the tap that leaves its
    // page.
    for (int page = 0; page < 3; ++page) {
        names.push_back(text(header + "TabName"));
        EXPECT_EQ(snap->index, page);
        EXPECT_EQ(at(header + "PrevButton")->getComponent<Button>()->interactable, page > 0);
        EXPECT_EQ(at(header + "NextButton")->getComponent<Button>()->interactable, page < 2);
        tap(header + "NextButton");
    }
    EXPECT_EQ(snap->index, 2) << "the last page's next button is greyed";
    EXPECT_EQ(names, snap->tabNamePrefix);
    // The index changes at once but the view glides after it: past 0.98 within half a second, and
    // exactly 1 with lerp off once it has settled.
    h.run(0.5);
    EXPECT_GT(snap->scroll->horizontalNormalizedPosition(), 0.98f) << "there, to the eye";
    h.run(2.0);
    EXPECT_EQ(snap->scroll->horizontalNormalizedPosition(), 1);
    EXPECT_FALSE(snap->lerp);
    // The content's children are the pages themselves; the current one has the enlarged scale and
    // the other two the normal one.
    GameObject* pages = snap->scroll->content.get();
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(pages->children()[size_t(p)]->localScale().x,
                  p == 2 ? snap->scaleItem.scaleTo : snap->scaleItem.scaleNormal);
    tap(header + "PrevButton");
    EXPECT_EQ(snap->index, 1);
}

TEST_F(ShopScreen, BackAndEscapeReturnToTheMenu) {
    for (bool key : {false, true}) {
        // Opened again each round, because the round before ended in the "main" scene.
        open();
        if (key) {
            h.input->keyDown(Key::Escape);
            h.frames(1);
            h.input->keyUp(Key::Escape);
        } else {
            tap("Canvas/TopBar/Back");
        }
        h.frames(1);
        EXPECT_EQ(h.engine.sceneName(), "main") << (key ? "Escape" : "the Back button");
    }
}

TEST(ShopScene, TheMenusShopAndTheGameScenesShopAreOneFile) {
    // Uses the harness's default options rather than the fixture's small asset directory, since
    // this test needs the game scene too.
    Harness h;
    EXPECT_EQ(h.engine.sceneFileName("Shop"), "Shop");
    // Either spelling must resolve to the same file name, capital included, so that it is also
    // found where file names are case-sensitive.
    EXPECT_EQ(h.engine.sceneFileName("shop"), "Shop");
    h.loadScene("game");
    h.frames(1);
    // Goes through the match's own shop button, so the scene name it asks for is tested as well.
    h.engine.findWithTag("gameManage")->getComponent<MatchManager>()->shopBtn();
    h.frames(1);
    EXPECT_EQ(h.engine.sceneName(), "Shop");
    EXPECT_NE(h.engine.find("ShopManager"), nullptr);
    // Covers both scene loads: any error logged on the way fails the test and prints its text.
    for (auto& l : h.log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace chomp

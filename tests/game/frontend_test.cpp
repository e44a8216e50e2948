// The front end: the splash's wait, the main menu's set-up from the store, Start and Shop,
// the sound setting, the Back key in a match, and a name that fits wherever it is shown.
// Small scenes in tests/data/game/menu_assets, and the real splash, menu and game scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/harness.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/sound_toggle.hpp"
#include "match/match_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/store/settings.hpp"
#include "platform/ui/ui.hpp"
#include "services/ad_controller.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;

// Assets for the Menu fixture only; the FrontEnd tests below leave assetsDir alone and load the
// real scenes.
const std::string kMenuAssets = std::string(CHOMP_TEST_DATA) + "/game/menu_assets";

GameObject* at(Engine& e, const std::string& path) {
    // The part before the first slash names a root and the rest is looked up beneath it; without a
    // slash the root itself is the answer. The first root of that name decides, and with no such
    // root the result is null, which most callers here do not check.
    auto slash = path.find('/');
    for (GameObject* r : e.roots())
        if (r->name() == path.substr(0, slash))
            return slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
    return nullptr;
}

// A tap at the centre of a UI object, through the input as a finger gives it.
void tap(Harness& h, const std::string& path) {
    GameObject* o = at(h.engine, path);
    // A failed assertion leaves only this helper, not the test that called it, so the test goes on
    // without the tap.
    ASSERT_NE(o, nullptr) << path;
    // The rectangle is x, y, width, height: one of (100, 200, 40, 20) is tapped at (120, 210).
    Vec4 r = o->getComponent<RectLayout>()->screenRect();
    Vec2 c(r.x + r.z / 2, r.y + r.w / 2);
    h.input->pointerDown(c);
    // The press gets a frame of its own before the release, so the interface sees the finger down
    // and then up.
    h.frames(1);
    h.input->pointerUp(c);
    h.frames(1);
}

// The key is held for one frame. None is run after the release, so the caller sees the state right
// after the press.
void press(Harness& h, Key k) {
    h.input->keyDown(k);
    h.frames(1);
    h.input->keyUp(k);
}

// The saved-progress keys present in the store (the platform's services keep keys of their
// own there too).
std::vector<std::string> progressKeys(Store& s) {
    std::vector<std::string> out;
    // A search from the end limited to position 0 is a test for a prefix, so a key counts if it
    // begins with UnlockedPlayer, whatever follows. The other names must match whole.
    for (auto& e : s.entries())
        if (e.key.rfind("UnlockedPlayer", 0) == 0 || e.key == "CoinGame" ||
            e.key == "CurrentLevel" || e.key == "IndexPlayerGame" || e.key == "yourName" ||
            e.key == "bestScore")
            out.push_back(e.key);
    return out;
}

// Gives each child's own switch in child order, so one comparison shows both which character is on
// and that the others are off.
std::vector<bool> shown(Engine& e, const std::string& parent) {
    std::vector<bool> out;
    for (GameObject* c : at(e, parent)->children()) out.push_back(c->activeSelf());
    return out;
}

// ---- On small scenes --------------------------------------------------------------------

struct Menu : ::testing::Test {
    // Static, because it is called to initialise h while the fixture is still being built.
    static HarnessOptions options() {
        HarnessOptions o;
        o.assetsDir = kMenuAssets;
        return o;
    }
    Harness h{options()};
    // These helpers look their object up on each call, so they stay usable after open() loads the
    // scene again. A reference kept from before it would not.
    Text& text(const std::string& path) { return *at(h.engine, path)->getComponent<Text>(); }
    InputField& field() { return *at(h.engine, "Canvas/Name")->getComponent<InputField>(); }
    MainMenu& menu() { return *at(h.engine, "Menu")->getComponent<MainMenu>(); }
    // The menu reads the store as it sets itself up, so a test fills the store first. The frame
    // lets that set-up finish before anything is checked.
    void open() {
        h.loadScene("main");
        h.frames(1);
    }
};

TEST_F(Menu, OpensWithTheStoredNameCharacterAndBest) {
    // An empty optional means that the key is absent from the store, which is not the same as a
    // stored 0 or blank name.
    struct Case {
        std::optional<std::string> name;
        std::optional<int> index;
        std::optional<int> best;
        std::vector<bool> characters;
        const char* bestLabel;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, {true, false, false}, "0"},  // fresh install
        {"Ann", 2, 42, {false, false, true}, "42"},
        {" ", 1, -7, {false, true, false}, "-7"},
        {"Bo", 3, 0, {false, false, false}, "0"},  // past the list: no character
        {"Bo", -1, 0, {false, false, false}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bestLabel + std::string(" ") + c.name.value_or("(none)"));
        // All cases share one store, so what the previous case left is removed first.
        for (const char* k : {"yourName", "IndexPlayerGame", "bestScore"}) h.store().deleteKey(k);
        if (c.name) h.store().setString("yourName", *c.name);
        if (c.index) h.store().setInt("IndexPlayerGame", *c.index);
        if (c.best) h.store().setInt("bestScore", *c.best);
        open();
        EXPECT_EQ(field().text, c.name.value_or(""));
        EXPECT_EQ(text("Canvas/Name/Text").text, c.name.value_or(""));
        // The hint goes by whether a name is stored, not by how it looks: the single space hides
        // it too.
        EXPECT_EQ(at(h.engine, "Canvas/Name/Hint")->getComponent<Text>()->enabled(), !c.name);
        EXPECT_EQ(shown(h.engine, "Characters"), c.characters);
        EXPECT_EQ(text("Canvas/Score").text, "0");  // the menu's score is always 0
        EXPECT_EQ(text("Canvas/Best").text, c.bestLabel);
        // Opening the menu never writes the best score, nor a name.
        EXPECT_EQ(h.store().hasInt("bestScore"), c.best.has_value());
        EXPECT_EQ(h.store().hasString("yourName"), c.name.has_value());
    }
}

TEST_F(Menu, StartStoresATypedNameAsTypedAndAnEmptyFieldKeepsTheStoredOne) {
    h.store().setString("yourName", "Old");
    open();
    // Opening the menu filled the field with "Old", so it has to be emptied by hand to reach the
    // empty case.
    field().text.clear();
    tap(h, "Canvas/Start");
    EXPECT_EQ(h.store().getString("yourName"), "Old");
    EXPECT_EQ(h.engine.sceneName(), "game");

    // Two spaces are not an empty field and must be stored untrimmed; the second name has
    // characters outside ASCII.
    for (const char* typed : {"  ", "Zoë 🦈"}) {
        open();
        tap(h, "Canvas/Name");  // focus: the caret goes to the end of "Old"
        ASSERT_TRUE(field().focused());
        EXPECT_TRUE(h.input->textInputActive);  // a phone's keyboard opens
        // Selects what the menu filled in, so that the typed text replaces it instead of being
        // added to its end.
        h.input->keyDown(Key::SelectAll);
        h.frames(1);
        h.input->typeText(typed);
        h.frames(1);
        tap(h, "Canvas/Start");
        EXPECT_EQ(h.store().getString("yourName"), typed);
        EXPECT_EQ(h.engine.sceneName(), "game");
    }
}

TEST_F(Menu, ShopLoadsTheShopWithOrWithoutAnAdvertisingController) {
    open();
    ASSERT_EQ(AdController::instance, nullptr);
    menu().PressShop();
    // The press only asks for the shop; the scene has changed once a frame has run.
    h.frames(1);
    EXPECT_EQ(h.engine.sceneName(), "Shop");
    // Both halves share one log, so this also makes sure that the line found below comes from the
    // second press.
    EXPECT_FALSE(h.log.contains("Google Ads"));

    open();
    auto* ads = h.engine.createObject("Ads")->addComponent<AdController>();
    ASSERT_EQ(AdController::instance, ads);
    menu().PressShop();
    // No interstitial has loaded: one line, and the shop still loads at once.
    EXPECT_EQ(ads->requests, std::vector<std::string>{"ShowInterstitial"});
    EXPECT_TRUE(h.log.contains("Google Ads: Interstitial is not ready yet."));
    h.frames(1);
    EXPECT_EQ(h.engine.sceneName(), "Shop");
}

// ---- On the real scenes -----------------------------------------------------------------

TEST(FrontEnd, TheSplashShowsForTwoSecondsThenTheMenu) {
    Harness h;
    h.loadScene("splash");
    // The two runs fall on either side of the two seconds: 1.95 s is still the splash and 2.05 s
    // is the menu.
    h.run(1.95);
    EXPECT_EQ(h.engine.sceneName(), "splash");
    h.run(0.1);
    EXPECT_EQ(h.engine.sceneName(), "main");
    // The two clocks agree only if game time was neither slowed nor stopped during the wait.
    EXPECT_EQ(h.engine.time().time, h.engine.time().unscaledTime);
}

TEST(FrontEnd, AFreshInstallsMenuHasNoNameCharacterZeroAndBestZero) {
    Harness h;
    h.loadScene("main");
    h.frames(2);
    auto& field = *at(h.engine, "Canvas/Menu/Name")->getComponent<InputField>();
    EXPECT_EQ(field.text, "");
    EXPECT_EQ(shown(h.engine, "Characters"),
              (std::vector<bool>{true, false, false, false, false, false, false, false}));
    EXPECT_EQ(at(h.engine, "Canvas/Menu/Best/Value")->getComponent<Text>()->text, "0");
    // The defaults shown above are only read: opening the menu must not write them to the store.
    EXPECT_TRUE(progressKeys(h.store()).empty());
    for (auto& l : h.log.lines()) EXPECT_LT(l.level, LogLevel::Warning) << l.text;
}

TEST(FrontEnd, EveryButtonPressClicksAndAGreyedButtonIsSilent) {
    Harness h;
    h.loadScene("main");
    h.frames(1);
    auto* audio = h.engine.system<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    // Starting from zero lets the checks below compare with plain totals.
    ASSERT_EQ(audio->started("sounds/click"), 0);
    GameObject* sound = at(h.engine, "Canvas/Menu/Sound");
    ASSERT_NE(sound, nullptr);
    // This button is the sound switch itself, so the tap also mutes the game; the click must still
    // be counted as started.
    tap(h, "Canvas/Menu/Sound");
    EXPECT_EQ(audio->started("sounds/click"), 1) << "a tap";
    sound->getComponent<Button>()->interactable = false;
    tap(h, "Canvas/Menu/Sound");
    EXPECT_EQ(audio->started("sounds/click"), 1) << "a greyed button does nothing, heard or seen";
    tap(h, "Canvas/Menu/Name");
    EXPECT_EQ(audio->started("sounds/click"), 1) << "a text field is no button";
}

TEST(FrontEnd, TheFieldKeepsSixteenCharactersOfAnyWidthAndTheEndOfEditingStoresThem) {
    Harness h;
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The limit counts characters as a reader sees them, not code points. In the last case the
    // woman with a laptop is three code points and the thumb with its skin tone two, so the
    // sixteen kept are 8 * (3 + 2) = 40 code points, and none is cut in the middle.
    const Case cases[] = {
        {"Christopher", "Christopher"},
        {"ALEXANDRA", "ALEXANDRA"},
        {"WWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWW"},
        {"漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字", "漢字漢字漢字漢字漢字漢字漢字漢字"},
        {"👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍"
         "💻",
         "👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍🏽👩‍💻👍"
         "🏽"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        h.loadScene("main");
        h.frames(1);
        tap(h, "Canvas/Menu/Name");
        // The scene is loaded anew for each case but the store is not, so the field opens with the
        // previous case's name, which has to be replaced.
        h.input->keyDown(Key::SelectAll);
        h.frames(1);
        h.input->keyUp(Key::SelectAll);
        h.input->typeText(c.typed);
        h.frames(1);
        EXPECT_EQ(at(h.engine, "Canvas/Menu/Name")->getComponent<InputField>()->text, c.kept);
        // Off to the shop, not Start: the name is kept all the same.
        tap(h, "Canvas/Menu/Shop");
        h.frames(1);
        EXPECT_EQ(h.engine.sceneName(), "Shop");
        // No Start was pressed, so the name can only have been stored because the tap on Shop
        // ended the editing.
        EXPECT_EQ(h.store().getString("yourName"), c.kept);
    }
}

// The player's row on the live leaderboard: its name's rectangle and the text quads drawn in
// its band.
struct DrawnRow {
    // Stays zero when no text matches, which the caller detects by the width, held in z.
    Vec4 rect{0};
    // The corners start inside out so that the first quad replaces both. If nothing is drawn, lo.x
    // stays greater than hi.x, and the caller tests for that.
    Vec2 lo{1e9f}, hi{-1e9f};
};
DrawnRow drawnName(Harness& h, const std::string& shown) {
    DrawnRow out;
    // Looks for the exact text on an enabled object called Name; if several match, the last one
    // visited gives the rectangle.
    h.engine.forEachOfType<Text>([&](Text& t) {
        if (t.object()->name() == "Name" && t.text == shown && t.isActiveAndEnabled())
            out.rect = t.object()->getComponent<RectLayout>()->screenRect();
    });
    const UiDrawList& dl =
        h.engine.system<UiSystem>()->buildDrawList(h.engine, uiScreenSize(h.engine));
    for (auto& b : dl.batches) {
        if (!b.picture) continue;
        // Vertices come in sixes, two triangles to a quad. Adding 5 to the index, rather than
        // taking it from the size, keeps an empty batch from wrapping round to a huge unsigned
        // number.
        for (size_t i = 0; i + 5 < b.vertices.size(); i += 6) {
            Vec2 lo(1e9f), hi(-1e9f);
            for (size_t k = 0; k < 6; ++k) {
                lo = glm::min(lo, b.vertices[i + k].pos);
                hi = glm::max(hi, b.vertices[i + k].pos);
            }
            // The middle of the quad decides the row, so a tall letter that sticks out above or
            // below still belongs to it.
            float midY = (lo.y + hi.y) / 2;
            bool inBand = midY > out.rect.y && midY < out.rect.y + out.rect.w;
            bool overlaps = hi.x > out.rect.x + 1 && lo.x < out.rect.x + out.rect.z - 1;
            // For a rectangle from x = 100 to 300, a quad from 95 to 120 counts, but one from 90
            // to 120 does not, because it starts more than 8 to the left. There is no such limit
            // on the right, so a name running over that edge is still measured.
            if (!inBand || !overlaps || lo.x < out.rect.x - 8) continue;  // the flag, the rank
            out.lo = glm::min(out.lo, lo);
            out.hi = glm::max(out.hi, hi);
        }
    }
    return out;
}

TEST(FrontEnd, NamesOfAnyScriptAndLengthFitTheirRowAndRightToLeftOnesStartAtItsRight) {
    struct Case {
        std::string stored, shown;
        bool rtl;
    };
    // The stored and the shown text differ only in the second case, where the line break and the
    // tab each turn into a space. The last case is far longer than the field would accept, so it
    // is put straight into the store.
    const Case cases[] = {
        {"WWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWW", false},
        {"Line\nbreak\tname", "Line break name", false},
        {"Zoë 山田 🦈", "Zoë 山田 🦈", false},
        {"علي 2024", "علي 2024", true},
        {std::string(10000, 'W'), std::string(10000, 'W'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 20));
        Harness h;
        // Written before the scene is loaded, so that the match finds the name when it sets up its
        // leaderboard.
        h.store().setString("yourName", c.stored);
        h.loadScene("game");
        h.frames(3);
        DrawnRow row = drawnName(h, c.shown);
        ASSERT_GT(row.rect.z, 0) << "the player's row shows the name on one line";
        ASSERT_LT(row.lo.x, row.hi.x) << "something is drawn";
        const float pad = 4;  // the outline's reach
        EXPECT_GE(row.lo.x, row.rect.x - pad);
        EXPECT_LE(row.hi.x, row.rect.x + row.rect.z + pad);
        // The right-to-left name is short and need only fill a fifth of the row, while the others
        // must fill half. For the 10000 letters this shows that fitting the row did not squeeze
        // them into a sliver.
        EXPECT_GT(row.hi.x - row.lo.x, row.rect.z * (c.rtl ? 0.2f : 0.5f))
            << "never shrunk to nothing";
        // Left to right: from the row's left; right to left: from its right.
        if (c.rtl)
            EXPECT_GT(row.hi.x, row.rect.x + row.rect.z - pad);
        else
            EXPECT_LT(row.lo.x, row.rect.x + pad);
    }
}

TEST(FrontEnd, TheSoundSettingLivesBesideTheStoreAndLasts) {
    std::string dir;
    {
        Harness h;
        h.loadScene("main");
        h.frames(1);
        auto* audio = h.engine.system<AudioSystem>();
        EXPECT_FALSE(audio->muted());
        tap(h, "Canvas/Menu/Sound");
        EXPECT_TRUE(audio->muted());
        auto& icon = *at(h.engine, "Canvas/Menu/Sound/Icon")->getComponent<Image>();
        EXPECT_EQ(icon.sprite.path, "ui/sound_off");
        // Counted after the first tap has changed the setting. Two more taps turn the sound on and
        // off again, so it ends off, as the settings file must say.
        size_t keys = h.store().entries().size();
        tap(h, "Canvas/Menu/Sound");
        tap(h, "Canvas/Menu/Sound");
        EXPECT_EQ(h.store().entries().size(), keys);  // nothing of it in the store
        EXPECT_TRUE(progressKeys(h.store()).empty());
        std::ifstream in(fs::path(h.dataDir()) / "settings.json");
        std::stringstream ss;
        ss << in.rdbuf();
        // The whole file is compared, down to the line end, so another setting written to it would
        // fail here.
        EXPECT_EQ(ss.str(), "{\"sound\":false}\n");
        dir = h.dataDir();
        // Keep the folder for the next run.
        fs::copy(dir, dir + "-next", fs::copy_options::recursive);
    }
    // The second run starts on the copied folder, as if the game had been closed and opened again.
    HarnessOptions o;
    o.dataDir = dir + "-next";
    {
        Harness h(o);
        // Checked before any scene is loaded, so the setting must be applied at start-up and not
        // by the menu's switch.
        EXPECT_TRUE(h.engine.system<AudioSystem>()->muted());  // from the start, in any scene
        h.loadScene("main");
        h.frames(1);
        EXPECT_EQ(at(h.engine, "Canvas/Menu/Sound/Icon")->getComponent<Image>()->sprite.path,
                  "ui/sound_off");
        // The pause overlay's switch shows the same setting, and turns it back on.
        h.loadScene("game");
        h.frames(1);
        // The overlay has to be opened first, since the switch looked at and tapped below belongs
        // to it.
        h.engine.findWithTag("gameManage")->getComponent<MatchManager>()->pauseBtn();
        h.frames(1);
        EXPECT_EQ(
            at(h.engine, "Canvas/PauseUI/Panel/Sound/Icon")->getComponent<Image>()->sprite.path,
            "ui/sound_off");
        tap(h, "Canvas/PauseUI/Panel/Sound");
        // Both are checked, because the audio and the saved setting are separate and the switch
        // has to change the two together.
        EXPECT_FALSE(h.engine.system<AudioSystem>()->muted());
        EXPECT_TRUE(h.engine.system<Settings>()->soundOn());
    }
    // The copy was made by this test, so it is removed here, after the block has closed the
    // harness that used it.
    fs::remove_all(o.dataDir);
}

TEST(FrontEnd, BackOnTheMenuClosesTheKeyboardFirstAndThenQuits) {
    Harness h;
    h.loadScene("main");
    h.frames(2);
    tap(h, "Canvas/Menu/Name");
    auto& field = *at(h.engine, "Canvas/Menu/Name")->getComponent<InputField>();
    // Without focus the first Back would already quit, so there is no point in going on.
    ASSERT_TRUE(field.focused());
    press(h, Key::Back);
    EXPECT_FALSE(field.focused());
    EXPECT_FALSE(h.engine.quitRequested());
    press(h, Key::Back);
    EXPECT_TRUE(h.engine.quitRequested());
}

TEST(FrontEnd, BackInAMatchPausesAndOnThePauseOverlayResumes) {
    Harness h;
    h.loadScene("game");
    h.frames(2);
    auto& gm = *h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
    // Escape pauses here and Back resumes below, so both keys are shown to reach the same
    // handling.
    press(h, Key::Escape);
    EXPECT_TRUE(gm.pauseUI->activeSelf());
    EXPECT_EQ(h.engine.time().timeScale, 0);
    // The overlay must survive these frames: a press handled again on a later frame would resume
    // the match at once.
    h.frames(3);
    EXPECT_TRUE(gm.pauseUI->activeSelf());  // one press, one pause
    press(h, Key::Back);
    EXPECT_FALSE(gm.pauseUI->activeSelf());
    EXPECT_EQ(h.engine.time().timeScale, 1);
}

}  // namespace
}  // namespace chomp

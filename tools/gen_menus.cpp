// Generates the front end's scenes: the splash (assets/scenes/splash.json) and the main menu
// (assets/scenes/main.json), in the look of the game scene: bright sky, the city, bold white
// lettering with dark outlines, rounded pills.
//
//   gen_menus [ASSETS_DIR]     (default: the source tree's assets folder)
//
// Running it again gives the same files.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

#include "arena/json.hpp"
#include "gen/generator.hpp"

namespace fs = std::filesystem;
using namespace arena;

namespace {

using P2 = std::pair<float, float>;

// Takes the pair so that the helpers below accept plain braces such as {0.5f, 1}. The arena::
// prefix is needed: inside this namespace the local name hides the library's, and the two-float
// call would not compile without it.
J vec2(P2 v) {
    return arena::vec2(v.first, v.second);
}
J vec(float x, float y, float z) {
    return arena::vec({x, y, z});
}

// ---- User interface ----------------------------------------------------------------------

enum Align { UL, UC, UR, ML, MC, MR, LL, LC, LR };

// Anchors and pivot are fractions of a rectangle, from 0 to 1, while position and size are in
// layout units. With equal anchors the size is the element's own; with anchors spread from 0 to 1
// it is added to the parent's size, which is why uiFill passes zero or negative values.
J uiNode(const std::string& name, P2 aMin, P2 aMax, P2 pivot, P2 pos, P2 size) {
    J o = node(name);
    J r = comp("RectLayout");
    r["anchorMin"] = vec2(aMin);
    r["anchorMax"] = vec2(aMax);
    r["pivot"] = vec2(pivot);
    r["anchoredPosition"] = vec2(pos);
    r["sizeDelta"] = vec2(size);
    addComp(o, r);
    return o;
}
// Anchored at one point of the parent (anchor = pivot).
J uiAt(const std::string& name, P2 anchor, P2 pos, P2 size) {
    // As the pivot equals the anchor, the position is measured from the matching edge or corner of
    // the element. For {1, 1}, an offset of {-36, -36} keeps its top right corner 36 units in from
    // both edges.
    return uiNode(name, anchor, anchor, anchor, pos, size);
}
J uiFill(const std::string& name, float inset = 0) {
    // The inset is doubled because the size shrinks about the centre. An inset of 24 in a 116 unit
    // button gives 116 - 48 = 68, with 24 left on each side.
    return uiNode(name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset});
}
J text(const std::string& s, float size, const std::string& colour, Align align = MC,
       bool bold = true, float outline = 0, const std::string& outlineColour = "#00000099") {
    J c = comp("Text");
    c["text"] = s;
    c["fontSize"] = size;
    c["color"] = colour;
    // The number goes into the scene as it is, counted from UL = 0, so MC is 4 and LR is 8.
    // Reordering the enum would change the alignment of the texts written here.
    c["alignment"] = int(align);
    c["bold"] = bold;
    // Without a positive width neither outline key is written, so an outline colour passed with
    // width 0 has no effect.
    if (outline > 0) {
        c["outline"] = outline;
        c["outlineColor"] = outlineColour;
    }
    return c;
}
J image(const std::string& sprite, const std::string& colour, bool raycast = false,
        float sliceScale = 1) {
    J c = comp("Image");
    if (!sprite.empty()) c["sprite"] = sprite;
    // Written when it differs from 1, so ordinary pictures carry no such key. An empty sprite name
    // likewise leaves out the sprite key.
    if (sliceScale != 1) c["sliceScale"] = sliceScale;
    c["color"] = colour;
    c["raycastTarget"] = raycast;
    return c;
}
J button(const std::string& target, const std::string& component, const std::string& action) {
    J c = comp("Button");
    // A list holding one call: the object to find, the component on it and the action to run. All
    // three are plain strings, so a misspelt or renamed one still builds and generates here.
    c["onClick"] = J::array({{{"target", target}, {"component", component}, {"action", action}}});
    return c;
}

// Shared by both scenes, which differ in sky colour, view angle and fog range. Both fog ends, 260
// and 170, lie well inside the fixed far clip of 400, so keep that order when changing them.
J camera(const std::string& background, float fov, float fogStart, float fogEnd) {
    J c = node("MainCamera");
    c["tag"] = "MainCamera";
    J cam = comp("Camera");
    cam["fieldOfView"] = fov;
    cam["nearClip"] = 0.3f;
    cam["farClip"] = 400.0f;
    cam["background"] = background;
    cam["fogStart"] = fogStart;
    cam["fogEnd"] = fogEnd;
    addComp(c, cam);
    return c;
}

J sun() {
    J l = node("DirectionalLight");
    l["rotation"] = vec(50, -35, 0);
    J c = comp("Light");
    c["kind"] = 0;
    c["color"] = "#fff2dc";
    c["intensity"] = 1.05f;
    addComp(l, c);
    return l;
}

// ---- The splash --------------------------------------------------------------------------

J splash() {
    J objects = J::array();
    objects.push_back(camera("#5fb8f5", 60, 60, 260));

    J s = node("Splash");
    addComp(s, comp("SplashControl"));
    objects.push_back(s);
    // The advertising controller is made once, here, and lives through every scene; the
    // reminder is scheduled once per start of the app.
    J ads = node("Ads");
    ads["template"] = "services/GoogleAdsController";
    objects.push_back(ads);
    J reminder = node("Notifications");
    reminder["template"] = "services/NotificationManager";
    objects.push_back(reminder);

    J canvas = node("Canvas");
    addComp(canvas, comp("Canvas"));
    J back = uiFill("Backdrop");
    addComp(back, image("ui/splash_backdrop", "#ffffff"));
    addChild(canvas, back);
    // Measured down from the top edge: the title runs from 250 to 250 + 329 = 579, which leaves 21
    // units before the tagline at 600.
    J title = uiAt("Title", {0.5f, 1}, {0, -250}, {1000, 329});
    addComp(title, image("ui/title", "#ffffff"));
    addChild(canvas, title);
    J tag = uiAt("Tagline", {0.5f, 1}, {0, -600}, {1000, 90});
    addComp(tag, text("Eat your way to the top!", 62, "#ffffff", MC, true, 5, "#173a5eff"));
    addChild(canvas, tag);
    J loading = uiAt("Loading", {0.5f, 0}, {0, 110}, {800, 70});
    addComp(loading, text("Loading...", 46, "#ffffffd9", MC, true, 3, "#0000008c"));
    addChild(canvas, loading);
    objects.push_back(canvas);

    J doc;
    doc["objects"] = objects;
    return doc;
}

// ---- The main menu -----------------------------------------------------------------------

const char* kMenu = "MainMenu";

// A pill button in the game's style: a tinted button picture with its label.
J pill(const std::string& name, const std::string& label, const std::string& colour, P2 anchor,
       P2 pos, P2 size, float fontSize, J onClick) {
    J o = uiAt(name, anchor, pos, size);
    // The slice scale follows the height, taking 128 as 1: the START pill at 190 gets about 1.48,
    // the smaller ones at 136 get 1.0625. The picture is the raycast target, so the pill itself
    // takes the tap.
    addComp(o, image("ui/button_pill", colour, true, size.second / 128.0f));
    J l = uiFill("Label");
    addComp(l, text(label, fontSize, "#ffffff", MC, true, 4, "#00000066"));
    addChild(o, l);
    addComp(o, std::move(onClick));
    return o;
}

J stage() {
    J s = node("Stage");
    // An empty material name picks the plain coloured mesh; otherwise the named material is used
    // together with the colour.
    auto mesh = [](const std::string& name, const std::string& m, const std::string& colour,
                   const std::string& material, J pos, J scale) {
        J o = node(name);
        o["position"] = std::move(pos);
        o["scale"] = std::move(scale);
        addComp(o, material.empty() ? meshR(m, colour) : texturedR(m, material, colour));
        return o;
    };
    addChild(s, mesh("Lawn", "plane", "#ffffff", "city/lawn", vec(0, 0, 20), vec(160, 1, 160)));
    // The flat layers are raised by a hundredth each, lawn 0, street 0.01, stripes 0.02, because
    // surfaces at the same height would flicker through one another.
    addChild(s,
             mesh("Street", "plane", "#ffffff", "city/asphalt", vec(0, 0.01f, 9), vec(160, 1, 8)));
    // Nine stripes centred on x = 0 and 5 apart, from -20 to 20. Adding 4 turns -4..4 into the
    // names Stripe0 to Stripe8.
    for (int i = -4; i <= 4; ++i)
        addChild(s, mesh("Stripe" + std::to_string(i + 4), "plane", "#f2f2f2", "",
                         vec(float(i) * 5, 0.02f, 9), vec(2.2f, 1, 0.35f)));
    // Three discs, each narrower and set higher than the one before, make a stepped stand.
    // characters() places its root at height 0.38 to match, so change them together.
    addChild(s, mesh("Plaza", "cylinder", "#d8d2c4", "", vec(0, 0, 0), vec(5.2f, 0.12f, 5.2f)));
    addChild(s, mesh("Stand", "cylinder", "#2f7fd8", "", vec(0, 0.12f, 0), vec(2.9f, 0.24f, 2.9f)));
    addChild(s,
             mesh("StandTop", "cylinder", "#7fc4ff", "", vec(0, 0.36f, 0), vec(2.6f, 0.04f, 2.6f)));

    // The city behind: a row of towers and trees, from the game's own templates.
    struct Thing {
        const char* templ;
        float x, z, turn;
    };
    // Model, x, z and turn about the vertical axis; the height is 0 for all. The car at z 8.2 and
    // the bus at 9.8 sit on either side of the stripes at z 9 and point opposite ways, 90 and 270.
    const Thing things[] = {
        {"city/BuildingHouse", -21, 46, 0},  {"city/BuildingShop", -8, 50, 0},
        {"city/BuildingHouse", 5, 48, 90},   {"city/BuildingShop", 17, 45, 0},
        {"city/BuildingHouse", 29, 50, 0},   {"city/BuildingApartment", -30, 52, 0},
        {"city/BuildingOffice", -12, 90, 0}, {"city/BuildingSkyscraper", 8, 110, 0},
        {"city/BuildingTower", 30, 95, 0},   {"city/BuildingHighRise", -40, 105, 0},
        {"props/tree", -9, 20, 0},           {"props/tree", 10, 22, 40},
        {"props/pine", -16, 24, 0},          {"props/pine", 18, 25, 0},
        {"props/lamp", -5.5f, 14, 0},        {"props/lamp", 5.5f, 14, 0},
        {"props/bench", -6, 5, 0},           {"props/bush", 6.5f, 4.5f, 0},
        {"props/car0", -12, 8.2f, 90},       {"props/bus", 15, 9.8f, 270},
    };
    int n = 0;
    for (const Thing& t : things) {
        // Names come from the position in the table, so a row inserted in the middle renumbers the
        // props after it.
        J o = node("Prop" + std::to_string(n++));
        o["template"] = t.templ;
        o["position"] = vec(t.x, 0, t.z);
        o["rotation"] = vec(0, t.turn, 0);
        addChild(s, o);
    }
    return s;
}

J characters() {
    J c = node("Characters");
    c["position"] = vec(0, 0.38f, 0);
    c["rotation"] = vec(0, 210, 0);
    c["scale"] = vec(2.3f, 2.3f, 2.3f);
    J t = comp("Turntable");
    // One full turn takes 360 / 24 = 15 seconds. The component sits on the parent, so it turns
    // whichever character is active.
    t["degreesPerSecond"] = 24.0f;
    addComp(c, t);
    for (int i = 0; i < 8; ++i) {
        J ch = node("character" + std::to_string(i));
        ch["template"] = "characters/character" + std::to_string(i);
        // All eight are in the scene, but just the first starts active. mainMenu() lists the same
        // eight by path, so the two loops must keep the same count.
        ch["active"] = i == 0;
        addChild(c, ch);
    }
    return c;
}

// Object names matter here: the paths beginning with "Canvas/Menu/", both below and in mainMenu(),
// are built from them. Renaming or moving an element means changing those strings too.
J menuUi() {
    J m = uiFill("Menu");

    J title = uiAt("Title", {0.5f, 1}, {0, -120}, {940, 309});
    addComp(title, image("ui/title", "#ffffff"));
    addChild(m, title);

    // The best score, in a dark pill under the title.
    J best = uiAt("Best", {0.5f, 1}, {0, -450}, {520, 112});
    addComp(best, image("ui/panel_rounded", "#00000066", false, 2.4f));
    J star = uiAt("Star", {0, 0.5f}, {22, 0}, {80, 80});
    addComp(star, image("ui/star", "#ffd23f"));
    addChild(best, star);
    J cap = uiAt("Caption", {0, 0.5f}, {118, 0}, {160, 90});
    addComp(cap, text("BEST", 46, "#ffe066", ML, true, 3));
    addChild(best, cap);
    // Hung from the right edge and right-aligned, so a longer number grows leftwards, away from
    // the border of the pill.
    J val = uiAt("Value", {1, 0.5f}, {-30, 0}, {240, 90});
    addComp(val, text("0", 60, "#ffffff", MR, true, 4));
    addChild(best, val);
    addChild(m, best);

    // Sound on/off, top right.
    J sound = uiAt("Sound", {1, 1}, {-36, -36}, {116, 116});
    addComp(sound, image("ui/button_round", "#2f7fd8", true));
    J icon = uiFill("Icon", 24);
    addComp(icon, image("ui/sound_on", "#ffffff"));
    addChild(sound, icon);
    J st = comp("SoundToggle");
    st["icon"] = "Canvas/Menu/Sound/Icon";
    st["onSprite"] = "ui/sound_on";
    st["offSprite"] = "ui/sound_off";
    addComp(sound, st);
    addComp(sound, button("Canvas/Menu/Sound", "SoundToggle", "toggle"));
    addChild(m, sound);

    // The name field: a white panel with a pencil, the typed text and a placeholder.
    J label = uiAt("NameCaption", {0.5f, 0}, {0, 752}, {760, 60});
    addComp(label, text("YOUR NAME", 40, "#ffffff", MC, true, 3, "#173a5eb3"));
    addChild(m, label);
    J name = uiAt("Name", {0.5f, 0}, {0, 620}, {760, 128});
    addComp(name, image("ui/panel_rounded", "#ffffff", true, 2.2f));
    J pencil = uiAt("Pencil", {0, 0.5f}, {30, 0}, {60, 60});
    addComp(pencil, image("ui/pencil", "#8a97a8"));
    addChild(name, pencil);
    // Stretched over the panel, 200 narrower and shifted right by 30. On the 760 wide panel the
    // text runs from 130 to 690, clear of the pencil, which ends at 90.
    J txt = uiNode("Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {30, 0}, {-200, 0});
    J typed = text("", 60, "#1c2636", ML, true);
    typed["shrinkToFit"] = true;  // a long name draws smaller, then scrolls while typed
    addComp(txt, typed);
    addChild(name, txt);
    // Same rectangle and left alignment as the typed text, so the hint begins where the typing
    // will.
    J ph = uiNode("Placeholder", {0, 0}, {1, 1}, {0.5f, 0.5f}, {30, 0}, {-200, 0});
    addComp(ph, text("Tap to type", 56, "#9aa6b5", ML, false));
    addChild(name, ph);
    J field = comp("InputField");
    field["characterLimit"] = 16;
    // What is typed is kept when editing ends, whatever is tapped next.
    field["onEndEdit"] =
        J::array({{{"target", kMenu}, {"component", "gameManageMain"}, {"action", "endEditName"}}});
    field["textComponent"] = "Canvas/Menu/Name/Text";
    field["placeholder"] = "Canvas/Menu/Name/Placeholder";
    addComp(name, field);
    addChild(m, name);

    // The lower controls stack up from the bottom edge: the row of three spans 236 to 372, START
    // 400 to 590 and the name panel 620 to 748. Making one taller means moving those above it.
    addChild(m, pill("Start", "START", "#2ecc71", {0.5f, 0}, {0, 400}, {680, 190}, 92,
                     button(kMenu, "gameManageMain", "btnStart")));
    // Shop, the day's arena, and a race (shown when there is a ghost to race) in one row.
    addChild(m, pill("Shop", "SHOP", "#9b59b6", {0.5f, 0}, {-350, 236}, {320, 136}, 60,
                     button(kMenu, "gameManageMain", "PressShop")));
    // Centres 350 apart with pills 320 wide leave gaps of 30, and the row is 1020 wide in all.
    addChild(m, pill("Daily", "DAILY", "#e67e22", {0.5f, 0}, {0, 236}, {320, 136}, 60,
                     button(kMenu, "gameManageMain", "btnDaily")));
    J race = pill("Race", "RACE", "#16a085", {0.5f, 0}, {350, 236}, {320, 136}, 60,
                  button(kMenu, "gameManageMain", "btnRace"));
    // Starts hidden; mainMenu() hands this button's path to gameManageMain as raceButton.
    race["active"] = false;
    addChild(m, race);

    // How to play, in one line.
    J how = uiAt("HowToPlay", {0.5f, 0}, {0, 110}, {1040, 80});
    addComp(how, text("Eat what is smaller. Finish first before the clock runs out!", 33, "#ffffff",
                      MC, false, 3, "#173a5ecc"));
    addChild(m, how);
    return m;
}

J mainMenu() {
    J objects = J::array();
    J cam = camera("#9fd6f7", 38, 45, 170);
    // Stands 8.5 in front of the stand at the origin. Over that distance the 7.5 degree tilt
    // lowers the line of sight by about 1.1, from 1.7 to roughly 0.6.
    cam["position"] = vec(0, 1.7f, -8.5f);
    cam["rotation"] = vec(7.5f, 0, 0);
    objects.push_back(cam);
    objects.push_back(sun());
    objects.push_back(stage());
    objects.push_back(characters());

    // The pills and the name field send their calls to this object by name, so both sides use
    // kMenu and cannot drift apart.
    J menu = node(kMenu);
    J g = comp("gameManageMain");
    g["yourNameText"] = "Canvas/Menu/Name";
    g["raceButton"] = "Canvas/Menu/Race";
    J list = J::array();
    // The list order gives each character its index, the same number as in its name.
    for (int i = 0; i < 8; ++i) list.push_back("Characters/character" + std::to_string(i));
    g["listPlayers"] = list;
    addComp(menu, g);
    J best = comp("bestScore");
    best["bestScoreText"] = "Canvas/Menu/Best/Value";
    addComp(menu, best);
    objects.push_back(menu);
    // Remote configuration, analytics and messaging; Back on the menu quits.
    J cloud = node("Firebase");
    cloud["template"] = "services/FirebaseControl";
    objects.push_back(cloud);

    J canvas = node("Canvas");
    addComp(canvas, comp("Canvas"));
    addChild(canvas, menuUi());
    objects.push_back(canvas);

    J doc;
    doc["objects"] = objects;
    return doc;
}

}  // namespace

const char* const gen::kName = "gen_menus";

// Each scene is built in memory and then written, the splash first. Nothing is caught here, so an
// exception while making the main menu reaches the caller with the splash already handed to the
// writer.
void gen::generate(const fs::path& assets) {
    Writer w(assets);
    w.scene("splash", splash());
    w.scene("main", mainMenu());
    std::cout << w.files() << " files written under " << assets.string() << "\n";
}

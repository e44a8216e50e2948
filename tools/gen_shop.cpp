// Generates the character shop scene (assets/scenes/Shop.json): the 3D stage with the eight
// character previews, the top bar (Back, title, coins) and the shop body, a vertical scroll
// view holding the paged carousel of character cards and a tip.
//
//   gen_shop [ASSETS_DIR]     (default: the source tree's assets folder)
//
// The characters' colours are read from their templates (resources/characters), so the card
// icons follow the models. Running it again gives the same file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "gen/generator.hpp"

namespace fs = std::filesystem;
using J = nlohmann::ordered_json;

namespace {

// Small builder functions return JSON components, Obj gathers them into named objects, and larger
// functions nest those into the stage, the canvas and the manager. generate() runs it all: it
// reads the colours first, then builds the three trees and writes them as one document. The trees
// refer to each other only by path strings such as "Canvas/TopBar/Back", so renaming or moving an
// object means changing the paths that name it. Each index from 0 to kCharacters - 1 must stand
// exactly once in kPages, because the manager's card paths are worked out from that table.
constexpr int kCharacters = 8;
const char* const kNames[kCharacters] = {"GREAT WHITE", "TIGER",  "HAMMERHEAD", "MEGALODON",
                                         "MAKO",        "GOLDEN", "ROBO SHARK", "LAVA SHARK"};
// Which characters each carousel page holds, and the page names.
const std::vector<std::vector<int>> kPages = {{0, 1, 2}, {3, 4, 5}, {6, 7}};
// One name per entry of kPages, in the same order; nothing checks that the two lengths agree.
const char* const kPageNames[] = {"REEF HUNTERS", "DEEP LEGENDS", "SPECIAL EDITION"};

// Frame colours by state, and the palette of the game's screens.
const char* kSelected = "#2ecc71";
const char* kSelect = "#3d8bfd";
const char* kLocked = "#5b6b80";
const char* kFace = "#15243b";
const char* kYellow = "#ffe066";

// ---- A small builder for UI and scene objects ------------------------------------------

struct Obj {
    // An ordered_json, so keys are written in the order they are first set, which keeps the output
    // stable from run to run.
    J j;
    explicit Obj(const std::string& name) { j["name"] = name; }
    Obj& off() {
        j["active"] = false;
        return *this;
    }
    // The first push_back turns the missing "components" value into an array, and components are
    // written in the order of the calls.
    Obj& with(J component) {
        j["components"].push_back(std::move(component));
        return *this;
    }
    // Stores a copy of the child's JSON as it is at this moment. Finish a child, with its own
    // children, before adding it: later changes to the child object do not reach the parent.
    Obj& add(const Obj& child) {
        j["children"].push_back(child.j);
        return *this;
    }
    // The position is always written; an empty rotation or scale is left out of the scene rather
    // than written as zeros.
    Obj& place(std::vector<float> position, std::vector<float> rotation = {},
               std::vector<float> scale = {}) {
        j["position"] = position;
        if (!rotation.empty()) j["rotation"] = rotation;
        if (!scale.empty()) j["scale"] = scale;
        return *this;
    }
};

J type(const char* name) {
    return J{{"type", name}};
}

// A rectangle: anchors (min and max), pivot, position and size in reference pixels.
J rect(float ax0, float ay0, float ax1, float ay1, float px, float py, float x, float y, float w,
       float h) {
    J r = type("RectLayout");
    r["anchorMin"] = {ax0, ay0};
    r["anchorMax"] = {ax1, ay1};
    r["pivot"] = {px, py};
    r["anchoredPosition"] = {x, y};
    r["sizeDelta"] = {w, h};
    return r;
}
// Pinned at one point of the parent, which is also its pivot.
J pin(float ax, float ay, float x, float y, float w, float h) {
    // Offsets count from the shared point, so something pinned to the right edge needs a negative
    // x: pin(1, 0.5f, -36, 0, 260, 100) ends 36 pixels inside the parent's right edge.
    return rect(ax, ay, ax, ay, ax, ay, x, y, w, h);
}
// Stretches over the whole parent, less `inset` on every side: 7 gives a size delta of -14 on both
// axes. A negative inset makes the child larger than its parent, as the lit page dot uses.
J fill(float inset = 0) {
    return rect(0, 0, 1, 1, 0.5f, 0.5f, 0, 0, -2 * inset, -2 * inset);
}

J picture(const std::string& sprite, const std::string& colour, bool hit = false) {
    J c = type("Image");
    // With an empty name the key is left out and only the colour is given, as for the top bar's
    // background.
    if (!sprite.empty()) c["sprite"] = sprite;
    c["color"] = colour;
    c["raycastTarget"] = hit;
    return c;
}
// A rounded panel (a nine-slice picture) whose corners are `radius` reference pixels.
J rounded(const std::string& colour, float radius, bool hit = false) {
    J c = picture("ui/panel_rounded", colour, hit);
    // A radius of 36 gives a scale of 2.25, and 48 gives 3.
    c["sliceScale"] = radius / 16;  // the picture rounds its corners by 16 of its pixels
    return c;
}

// The numbers themselves go into the scene as "alignment", so they are part of the file's format
// and not free to renumber.
enum Align { kLeft = 3, kCentre = 4, kRight = 5 };
J label(const std::string& s, float size, const std::string& colour, Align a = kCentre,
        float outline = 0) {
    J c = type("Text");
    c["text"] = s;
    c["fontSize"] = size;
    c["color"] = colour;
    c["alignment"] = int(a);
    c["bold"] = true;
    if (outline > 0) {
        c["outline"] = outline;
        c["outlineColor"] = "#00000080";
    }
    return c;
}

// Serves both as the manager object's name and as the target of the shop's buttons, so the two
// cannot drift apart.
const char* kShopPath = "ShopManager";
// Builds a button with a single call in its onClick list. A negative `arg` means no argument; 0
// must still be written, since it is the first character's index.
J press(const std::string& target, const std::string& component, const std::string& action,
        int arg = -1) {
    J call{{"target", target}, {"component", component}, {"action", action}};
    if (arg >= 0) call["arg"] = arg;
    J b = type("Button");
    b["onClick"] = J::array({call});
    return b;
}

// ---- The characters ----------------------------------------------------------------------

struct Look {
    std::string skin, belly;
};

// Looks only at the direct children of the template's first object and takes the colour of each
// matching part's first component, so the colour has to stay in that component. If two parts share
// a name, the later one wins. A missing file or a missing colour throws, which stops the run.
Look lookOf(const fs::path& assets, int i) {
    std::string file = "characters/character" + std::to_string(i);
    std::ifstream in(assets / "resources" / (file + ".json"));
    if (!in) throw std::runtime_error("no template resources/" + file + ".json");
    J doc = J::parse(in);
    Look look;
    // `doc` is not const, so a missing "children" key yields null, the loop runs zero times, and
    // the check after it reports the template.
    for (const J& part : doc["objects"][0]["children"]) {
        std::string n = part.value("name", "");
        if (n != "body" && n != "belly") continue;
        std::string colour = part["components"][0]["color"];
        (n == "body" ? look.skin : look.belly) = colour;
    }
    if (look.skin.empty() || look.belly.empty())
        throw std::runtime_error(file + ": no \"body\" or \"belly\" part to take colours from");
    return look;
}

// ---- The 3D stage ------------------------------------------------------------------------

Obj stage() {
    Obj s("Stage");
    Obj cam("MainCamera");
    cam.j["tag"] = "MainCamera";
    cam.place({0, 2.0f, -6.1f}, {22.5f, 0, 0});
    J c = type("Camera");
    c["fieldOfView"] = 40;
    c["background"] = "#16426e";
    c["fogStart"] = 9;
    c["fogEnd"] = 40;
    cam.with(c);
    s.add(cam);

    Obj light("Light");
    light.place({0, 0, 0}, {38, -30, 0});
    J l = type("Light");
    l["kind"] = 0;
    l["color"] = "#fff4e0";
    l["intensity"] = 1.1f;
    light.with(l);
    s.add(light);

    auto mesh = [](const std::string& name, const char* shape, const char* colour,
                   std::vector<float> at, std::vector<float> size) {
        Obj o(name);
        o.place(at, {}, size);
        J m = type("MeshRenderer");
        m["mesh"] = shape;
        m["color"] = colour;
        o.with(m);
        return o;
    };
    // The three cylinders stack: with a mesh one unit high about its centre, the podium spans -0.2
    // to 0, its top disc 0 to 0.01, and the previews stand just above at 0.02.
    s.add(mesh("PodiumBase", "cylinder", "#0e2f52", {0, -0.3f, 0}, {2.1f, 0.3f, 2.1f}));
    s.add(mesh("Podium", "cylinder", "#2f7fd8", {0, -0.1f, 0}, {1.8f, 0.2f, 1.8f}));
    s.add(mesh("PodiumTop", "cylinder", "#5fa8f0", {0, 0.005f, 0}, {1.55f, 0.01f, 1.55f}));
    // Bubbles rising behind the stand.
    const float bubbles[][4] = {{-2.4f, 1.9f, 3.5f, 0.35f}, {-1.7f, 2.9f, 4.5f, 0.22f},
                                {2.2f, 2.4f, 3.8f, 0.3f},   {2.9f, 1.2f, 5.0f, 0.42f},
                                {-3.1f, 0.6f, 5.5f, 0.5f},  {1.4f, 3.3f, 5.2f, 0.18f}};
    // Each row holds x, y, z and one size used on all three axes; the counter keeps the names
    // distinct.
    int n = 0;
    for (auto& b : bubbles)
        s.add(mesh("Bubble" + std::to_string(n++), "sphere", "#6fb6f2", {b[0], b[1], b[2]},
                   {b[3], b[3], b[3]}));

    // One preview per character; the shop switches on the previewed one.
    for (int i = 0; i < kCharacters; ++i) {
        // The outer object carries the place, the scale and the turning, and the template sits
        // inside it as a child. Its name must match the "Stage/Preview" paths that shopManager()
        // lists.
        Obj p("Preview" + std::to_string(i));
        p.place({0, 0.02f, 0}, {0, 210, 0}, {1.25f, 1.25f, 1.25f});
        if (i != 0) p.off();
        J turn = type("Turntable");
        turn["degreesPerSecond"] = 24;
        p.with(turn);
        Obj model("character" + std::to_string(i));
        model.j["template"] = "characters/character" + std::to_string(i);
        p.add(model);
        s.add(p);
    }
    return s;
}

// ---- The canvas --------------------------------------------------------------------------

Obj pill(const std::string& name, const std::string& text, const char* colour, J layout, J button,
         float fontSize) {
    Obj b(name);
    // The face is a hit target on the same object as the button, while the label on top of it is
    // not one.
    J face = picture("ui/button_pill", colour, true);
    face["sliceScale"] = 0.9f;
    b.with(layout).with(face).with(button);
    Obj t("Label");
    t.with(fill()).with(label(text, fontSize, "#ffffff", kCentre, 3));
    b.add(t);
    return b;
}

// Icon and text are both sized from the font: at 54 the icon is 62.1 wide and the text starts at
// 75.6, leaving a gap of 13.5. The text's width shrinks by the same 75.6, so it still ends at the
// parent's right edge. The manager finds the number through the child name "Amount".
Obj coinCount(const std::string& name, J layout, const std::string& text, float fontSize,
              const char* colour) {
    Obj o(name);
    o.with(layout);
    Obj icon("CoinIcon");
    icon.with(pin(0, 0.5f, 0, 0, fontSize * 1.15f, fontSize * 1.15f))
        .with(picture("ui/coin", "#ffffff"));
    o.add(icon);
    Obj t("Amount");
    t.with(rect(0, 0, 1, 1, 0, 0.5f, fontSize * 1.4f, 0, -fontSize * 1.4f, 0))
        .with(label(text, fontSize, colour, kLeft, 3));
    o.add(t);
    return o;
}

Obj topBar() {
    Obj bar("TopBar");
    bar.with(rect(0, 1, 1, 1, 0.5f, 1, 0, 0, 0, 210)).with(picture("", "#0a1d33b3"));
    bar.add(pill("Back", "BACK", "#e67e22", pin(0, 0.5f, 36, 0, 230, 116),
                 press(kShopPath, "ShopController", "PressBack"), 50));
    Obj title("Title");
    title.with(pin(0.5f, 0.5f, 0, 0, 420, 130)).with(label("SHOP", 96, kYellow, kCentre, 5));
    bar.add(title);
    Obj coins("CoinPanel");
    coins.with(pin(1, 0.5f, -36, 0, 260, 100)).with(rounded("#00000080", 50));
    // Moved right by 6 and narrowed by 32, the row keeps 22 pixels free on the left of the panel
    // and 10 on the right.
    coins.add(coinCount("Coins", rect(0, 0, 1, 1, 0.5f, 0.5f, 6, 0, -32, 0), "0", 54, kYellow));
    bar.add(coins);
    return bar;
}

// One character's card: the frame (coloured by state, the choose control), the icon, the
// name, the price and, on the right, the buy button or the status label.
Obj card(int i, const Look& look) {
    std::string id = std::to_string(i);
    Obj c("Card" + id);
    // Only the height is fixed here; the place and the width come from the page's layout group.
    // With a page of 860 and a padding of 18 the card is 824 wide, which the offsets below are
    // fitted to.
    c.with(rect(0, 1, 0, 1, 0, 1, 0, 0, 0, 284))
        .with(rounded(kLocked, 36, true))
        .with(press(kShopPath, "ShopController", "PressChoosePlayerByIndex", i));
    Obj face("Face");
    // The inset leaves a 7 pixel rim of the frame in view, which is where the state colour shows.
    // The corner radius drops from 36 to 30 to keep that rim nearly even around the corners.
    face.with(fill(7)).with(rounded(kFace, 30));
    c.add(face);

    Obj disc("Icon");
    // In a card 284 high, a disc of 232 leaves 26 above and below, the same as its left offset.
    disc.with(pin(0, 0.5f, 26, 0, 232, 232)).with(picture("ui/circle", "#2a4466"));
    Obj skin("Skin");
    skin.with(fill(8)).with(picture("ui/shark_skin", look.skin));
    disc.add(skin);
    Obj belly("Belly");
    belly.with(fill(8)).with(picture("ui/shark_belly", look.belly));
    disc.add(belly);
    c.add(disc);

    Obj nameText("Name");
    nameText.with(pin(0, 0.5f, 286, 56, 510, 80)).with(label(kNames[i], 52, "#ffffff", kLeft, 3));
    c.add(nameText);
    c.add(coinCount("Price", pin(0, 0.5f, 290, -52, 230, 64), "0", 46, kYellow));

    Obj status("Status");
    // Occupies the same spot as the buy button, from 524 to 794 in a card 824 wide, just clear of
    // the price, which ends at 520. The picture and the text are on one object, so the path to
    // "Status" reaches both.
    status.with(pin(1, 0.5f, -30, -52, 270, 96))
        .with(rounded("#ffffff1f", 48))
        .with(label("SELECT", 42, "#ffffff", kCentre, 3));
    c.add(status);

    Obj buy = pill("Buy", "BUY", "#27ae60", pin(1, 0.5f, -30, -52, 270, 104),
                   press(kShopPath, "ShopController", "PressBuyPlayerByIndex", i), 52);
    // Locked: a padlock over the icon, shown with the buy button.
    Obj lock("Lock");
    // Placed from the buy button's left edge at 524, so its centre falls at 212 across the card
    // and 70 below the middle: over the lower right of the icon, whose centre is at 142. Moving
    // the button or the icon means changing -312 and -18 too.
    lock.with(rect(0, 0.5f, 0, 0.5f, 0.5f, 0.5f, -312, -18, 84, 84))
        .with(picture("ui/lock", "#ffffff"));
    buy.add(lock);
    // Done last because add() copies: the padlock has to be in the button already, and the button
    // switched off, when the card takes it.
    c.add(buy.off());
    return c;
}

// The last page's empty slot.
Obj comingSoon() {
    Obj c("ComingSoon");
    // The same height as a card, so the slot fills a row of the page; it has no button and is not
    // a hit target.
    c.with(rect(0, 1, 0, 1, 0, 1, 0, 0, 0, 284)).with(rounded("#ffffff12", 36));
    Obj t("Label");
    t.with(fill()).with(label("MORE SHARKS SOON", 46, "#ffffff59"));
    c.add(t);
    return c;
}

J column(float spacing, float pad) {
    J g = type("LayoutGroup");
    g["vertical"] = true;
    g["spacing"] = spacing;
    g["padding"] = {pad, pad, pad, pad};
    return g;
}

// These sizes depend on each other. The scroll body is 40 narrower than the canvas, so kViewW =
// 1040 assumes a canvas 1080 wide. Header, page and tip add up, with 10 spare, to a content height
// of 1382 against a body of 1060, which leaves 322 to scroll.
constexpr float kPageW = 860, kViewW = 1040, kPageGap = 20, kPageH = 952;
constexpr float kHeaderH = 190, kTipH = 230, kBodyH = 1060;

// The carousel: the header (previous, page name, next, page dots) and the horizontal view.
void carousel(Obj& content, const std::vector<Look>& looks) {
    // Has to spell out the nesting made in canvas(); the arrows' targets and the scroll view's
    // content path are built on it.
    const std::string full = "Canvas/ScrollRectPet/Content/ScrollRectFull";
    Obj header("Header");
    header.with(rect(0, 1, 1, 1, 0.5f, 1, 0, 0, 0, kHeaderH));
    auto arrow = [&](const char* name, const char* glyph, float ax, float x, const char* action) {
        Obj b(name);
        b.with(pin(ax, 0.5f, x, 14, 124, 124))
            .with(picture("ui/button_round", "#ffffff", true))
            .with(press(full, "SnapScrollRect", action));
        Obj g("Arrow");
        g.with(fill()).with(label(glyph, 54, "#2f3b4c"));
        b.add(g);
        return b;
    };
    header.add(arrow("PrevButton", "\u25C0", 0, 40, "PreviousPage"));
    header.add(arrow("NextButton", "\u25B6", 1, -40, "NextPage"));
    Obj tab("TabName");
    tab.with(pin(0.5f, 0.5f, 0, 34, 640, 90)).with(label(kPageNames[0], 62, kYellow, kCentre, 4));
    header.add(tab);
    Obj dots("Indicators");
    dots.with(pin(0.5f, 0.5f, 0, -42, 200, 40));
    for (size_t p = 0; p < kPages.size(); ++p) {
        Obj d("Dot" + std::to_string(p));
        // The 1 is the middle index of three pages, giving offsets of -56, 0 and 56. Another
        // number of pages needs another centre.
        d.with(pin(0.5f, 0.5f, (float(p) - 1) * 56, 0, 30, 30));
        Obj off("Off");
        off.with(fill()).with(picture("ui/circle", "#ffffff4d"));
        Obj on("On");
        // The lit dot is 36 across against 30 for the dim one, so it covers it completely.
        on.with(fill(-3)).with(picture("ui/circle", kYellow));
        if (p != 0) on.off();
        d.add(off).add(on);
        dots.add(d);
    }
    header.add(dots);
    content.add(header);

    Obj view("ScrollRectFull");
    // Hangs directly below the header. Its picture is fully transparent but still a hit target, so
    // the view can be touched where no card lies.
    view.with(rect(0, 1, 1, 1, 0.5f, 1, 0, -kHeaderH, 0, kPageH))
        .with(picture("", "#ffffff00", true));
    J sv = type("ScrollView");
    sv["horizontal"] = true;
    sv["vertical"] = false;
    sv["elasticity"] = 0.2f;
    sv["inertia"] = false;
    sv["content"] = full + "/Pages";
    view.with(sv);
    J snap = type("SnapScrollRect");
    snap["speed"] = 40;
    snap["indicatorRoot"] = "Canvas/ScrollRectPet/Content/Header/Indicators";
    snap["tabName"] = "Canvas/ScrollRectPet/Content/Header/TabName";
    snap["tabNamePrefix"] = J::array();
    for (const char* n : kPageNames) snap["tabNamePrefix"].push_back(n);
    snap["scaleItem"] = {
        {"enabled", true}, {"scaleNormal", 0.9f}, {"scaleTo", 1.0f}, {"time", 0.3f}};
    snap["nextbutton"] = "Canvas/ScrollRectPet/Content/Header/NextButton";
    snap["preButton"] = "Canvas/ScrollRectPet/Content/Header/PrevButton";
    view.with(snap);

    // Pages side by side, each centred in the view when its point is reached: the padding at
    // both ends is half of what the view shows beside a page.
    const float pad = (kViewW - kPageW) / 2;
    Obj pages("Pages");
    J row = type("LayoutGroup");
    row["vertical"] = false;
    row["spacing"] = kPageGap;
    row["padding"] = {pad, pad, 0, 0};
    row["fitContent"] = true;
    // The width is 0 because fitContent sets it from the pages, their spacing and the padding.
    pages.with(rect(0, 0, 0, 1, 0, 0.5f, 0, 0, 0, 0)).with(row);
    for (size_t p = 0; p < kPages.size(); ++p) {
        Obj page("Page" + std::to_string(p));
        // Three rows need 3 * 284 + 2 * 16 + 2 * 18 = 920 of the page's 952, so a taller card or a
        // fourth row would not fit.
        page.with(rect(0, 0, 0, 1, 0.5f, 0.5f, 0, 0, kPageW, 0)).with(column(16, 18));
        // Matches scaleNormal in the snap settings, so the pages beside the first one open at
        // their resting size.
        if (p != 0) page.place({0, 0, 0}, {}, {0.9f, 0.9f, 1});
        for (int i : kPages[p]) page.add(card(i, looks[size_t(i)]));
        // Adds one slot however many are free, which is enough for the last page with its two
        // cards.
        if (kPages[p].size() < 3) page.add(comingSoon());
        pages.add(page);
    }
    view.add(pages);
    content.add(view);
}

Obj tip() {
    Obj t("Tip");
    // Starts 24 below the carousel and is 190 high, ending at 1356 of the content's 1382.
    t.with(rect(0, 1, 1, 1, 0.5f, 1, 0, -(kHeaderH + kPageH + 24), -60, kTipH - 40))
        .with(rounded("#00000040", 36));
    Obj star("Star");
    star.with(pin(0, 0.5f, 30, 0, 96, 96)).with(picture("ui/star", "#ffffff"));
    t.add(star);
    Obj text("Text");
    // The text starts 24 after the star, which ends at 126, and stops 30 short of the right edge.
    text.with(rect(0, 0, 1, 1, 0, 0.5f, 150, 0, -180, 0))
        .with(label("Eat your way to coins in every match,\nthen unlock new sharks here.", 38,
                    "#d7e3f0", kLeft));
    t.add(text);
    return t;
}

Obj canvas(const std::vector<Look>& looks) {
    Obj c("Canvas");
    c.with(type("Canvas"));
    c.add(topBar());

    Obj body("ScrollRectPet");
    body.with(rect(0, 0, 1, 0, 0.5f, 0, 0, 24, -40, kBodyH)).with(rounded("#0a1d33f2", 48, true));
    J sv = type("ScrollView");
    sv["horizontal"] = false;
    sv["vertical"] = true;
    sv["elasticity"] = 0.1f;
    sv["content"] = "Canvas/ScrollRectPet/Content";
    body.with(sv);
    Obj content("Content");
    // Anchored to the body's top with a fixed height, which must grow with whatever is stacked
    // inside it.
    content.with(rect(0, 1, 1, 1, 0.5f, 1, 0, 0, 0, kHeaderH + kPageH + kTipH + 10));
    carousel(content, looks);
    content.add(tip());
    body.add(content);
    c.add(body);
    return c;
}

Obj shopManager() {
    Obj m(kShopPath);
    J shop = type("ShopController");
    auto list = [&](const char* field, const std::string& pre, const std::string& post) {
        J l = J::array();
        for (int i = 0; i < kCharacters; ++i) l.push_back(pre + std::to_string(i) + post);
        shop[field] = l;
    };
    // Cards are nested by page but the manager's lists go by character, so the paths are stored by
    // character index: character 4 gives ".../Pages/Page1/Card4". Entry i then means the same
    // character in every list, whatever the page order.
    std::vector<std::string> cardPaths(kCharacters);
    for (size_t p = 0; p < kPages.size(); ++p)
        for (int i : kPages[p])
            cardPaths[size_t(i)] = "Canvas/ScrollRectPet/Content/ScrollRectFull/Pages/Page" +
                                   std::to_string(p) + "/Card" + std::to_string(i);
    list("listChoosePlayers", "Stage/Preview", "");
    // The card frames are built with the locked colour, the same constant that is passed here as
    // "colorNormal".
    shop["colorSelected"] = kSelected;
    shop["colorSelect"] = kSelect;
    shop["colorNormal"] = kLocked;
    auto cards = [&](const char* field, const std::string& post) {
        J l = J::array();
        for (auto& c : cardPaths) l.push_back(c + post);
        shop[field] = l;
    };
    cards("listBuyBtnPlayers", "/Buy");
    cards("listTextSelectedPlayers", "/Status");
    cards("listTextPrices", "/Price/Amount");
    // The empty suffix is deliberate: the frame picture sits on the card object itself.
    cards("listImageFramePlayers", "");
    shop["Coin_Txt"] = "Canvas/TopBar/CoinPanel/Coins/Amount";
    m.with(shop);
    J touch = type("TouchController");
    touch["ScrollRectFull"] = "Canvas/ScrollRectPet/Content/ScrollRectFull";
    touch["ScrollRectPet"] = "Canvas/ScrollRectPet";
    m.with(touch);
    J back = type("BackKey");
    back["button"] = "Canvas/TopBar/Back";
    m.with(back);
    return m;
}

}  // namespace

const char* const gen::kName = "gen_shop";

void gen::generate(const fs::path& assets) {
    std::vector<Look> looks;
    // All templates are read before the scene file is opened, so a bad template throws while the
    // previous Shop.json is still intact. The order matters too, since card() picks its look by
    // character index.
    for (int i = 0; i < kCharacters; ++i) looks.push_back(lookOf(assets, i));
    J doc;
    doc["comment"] = "Generated by tools/gen_shop.cpp; edit the tool, not this file.";
    // The manager comes after the widgets it redraws, so they exist when it opens.
    doc["objects"] = J::array({stage().j, canvas(looks).j, shopManager().j});
    fs::path out = assets / "scenes" / "Shop.json";
    // Opening does not create folders, so "scenes" must already exist. If opening fails the write
    // does nothing, and the single check after it reports both kinds of failure.
    std::ofstream f(out);
    f << doc.dump(1) << "\n";
    if (!f) throw std::runtime_error("cannot write " + out.string());
    std::cout << "gen_shop: " << out.string() << "\n";
}

/*
 * Assembles the player, the rivals and the name label from primitive parts, as node trees with
 * their components. The looks and rival kinds are tables: one builder turns each shark look into a
 * model, while each rival kind brings its own build function. writeCreatures stores these as
 * resources, and playerObject returns the player's tree, which refers to the shark models by path
 * instead of containing them. The two therefore have to agree on paths and on the number of
 * characters, and both take these from the same table.
 */
#include "arena/creatures.hpp"

#include <cmath>
#include <functional>

#include "arena/city.hpp"
#include "arena/levels.hpp"
#include "arena/reach.hpp"

namespace arena {

namespace {

// ---- Creatures ---------------------------------------------------------------------------
//
// Every creature model is built at scale 1 to fit a circle of diameter 1 on the ground
// (a creature's size is its x scale, taken as its diameter), facing +z, standing on y = 0.

struct SharkLook {
    std::string top, belly, fin, eye;
    // Picks one variation. Values 3 and 4 only change the proportions of the fin or body, 6 also
    // swaps spheres for boxes, and the others add parts.
    int extra;  // 0 none, 1 stripes, 2 hammer, 3 big fin, 4 slender, 5 crown, 6 robot, 7 lava
};

J sharkModel(const std::string& name, const SharkLook& k) {
    J o = node(name);
    bool robot = k.extra == 6;
    V3 bodyScale = k.extra == 4 ? V3{0.4f, 0.34f, 1.04f} : V3{0.46f, 0.38f, 1.0f};
    addChild(o, part("body", robot ? "box" : "sphere", k.top, {0, 0.32f, 0},
                     robot ? V3{0.42f, 0.34f, 0.9f} : bodyScale));
    addChild(o, part("belly", robot ? "box" : "sphere", k.belly, {0, 0.22f, 0.02f},
                     robot ? V3{0.38f, 0.16f, 0.8f} : V3{0.4f, 0.24f, 0.88f}));
    addChild(o, part("snout", robot ? "box" : "sphere", k.top, {0, 0.33f, 0.34f},
                     robot ? V3{0.3f, 0.22f, 0.3f} : V3{0.3f, 0.24f, 0.38f}));
    // The fin's height feeds into its position below, so that its foot stays at y = 0.48 whatever
    // its size: 0.5 + 0.16 - 0.02 = 0.64 is the centre of the usual fin, 0.71 that of the big one.
    // The back's top is at 0.49 to 0.51, so the foot is sunk in and no gap shows.
    V3 fin = k.extra == 3 ? V3{0.06f, 0.46f, 0.42f} : V3{0.05f, 0.32f, 0.3f};
    addChild(o, part("dorsal", "wedge", k.fin, {0, 0.5f + fin.y / 2 - 0.02f, -0.06f}, fin));
    addChild(o,
             part("tailStem", "cone", k.top, {0, 0.3f, -0.5f}, {0.2f, 0.32f, 0.2f}, {-90, 0, 0}));
    addChild(o, part("tailUpper", "wedge", k.fin, {0, 0.46f, -0.66f}, {0.04f, 0.34f, 0.16f},
                     {-25, 0, 0}));
    addChild(
        o, part("tailLower", "wedge", k.fin, {0, 0.2f, -0.64f}, {0.04f, 0.2f, 0.12f}, {205, 0, 0}));
    addChild(
        o, part("finL", "box", k.fin, {-0.28f, 0.2f, 0.06f}, {0.34f, 0.03f, 0.14f}, {0, -25, -18}));
    addChild(o,
             part("finR", "box", k.fin, {0.28f, 0.2f, 0.06f}, {0.34f, 0.03f, 0.14f}, {0, 25, 18}));
    float eyeX = 0.15f, eyeZ = 0.4f;
    if (k.extra == 2) {
        addChild(o, part("hammer", "box", k.top, {0, 0.36f, 0.5f}, {0.84f, 0.09f, 0.16f}));
        // Moves the eyes out to the ends of the hammer, which reaches 0.42 to each side. This has
        // to happen before the eyes are added below.
        eyeX = 0.4f;
        eyeZ = 0.5f;
    }
    addChild(o, part("eyeL", "sphere", k.eye, {-eyeX, 0.39f, eyeZ}, {0.07f, 0.07f, 0.07f}));
    addChild(o, part("eyeR", "sphere", k.eye, {eyeX, 0.39f, eyeZ}, {0.07f, 0.07f, 0.07f}));
    for (int g = 0; g < 3; ++g)
        for (float side : {-1.0f, 1.0f})
            addChild(o, part(std::string(side < 0 ? "gillL" : "gillR") + std::to_string(g), "box",
                             "#2b2f36", {side * 0.215f, 0.32f, 0.2f - 0.06f * float(g)},
                             {0.01f, 0.12f, 0.018f}));
    if (k.extra == 1 || k.extra == 7) {
        // Both branches make a temporary string; binding it to a const reference keeps it alive to
        // the end of this block.
        const std::string& c = k.extra == 1 ? std::string("#3a2a1e") : std::string("#ff6a1f");
        // Four bars across the back, from z = 0.2 backwards in steps of 0.16 to -0.28.
        for (int s = 0; s < 4; ++s)
            addChild(o, part("stripe" + std::to_string(s), "box", c,
                             {0, 0.49f, 0.2f - 0.16f * float(s)}, {0.3f, 0.04f, 0.05f}));
    }
    if (k.extra == 5) {
        addChild(
            o, part("crownBand", "cylinder", "#f7d23e", {0, 0.54f, 0.26f}, {0.18f, 0.04f, 0.18f}));
        for (int s = 0; s < 5; ++s) {
            // Spikes stand 72 degrees apart on a circle of radius 0.07, just inside the band's
            // radius of 0.09, and share its centre at z = 0.26.
            float a = float(s) * 6.2831853f / 5.0f;
            addChild(o, part("crownSpike" + std::to_string(s), "cone", "#f7d23e",
                             {0.07f * std::cos(a), 0.6f, 0.26f + 0.07f * std::sin(a)},
                             {0.05f, 0.1f, 0.05f}));
        }
    }
    if (robot) {
        addChild(o, part("antenna", "cylinder", "#d0d6dc", {0, 0.6f, 0.2f}, {0.02f, 0.2f, 0.02f}));
        addChild(o,
                 part("antennaTip", "sphere", "#37e6ff", {0, 0.71f, 0.2f}, {0.05f, 0.05f, 0.05f}));
        addChild(o, part("panel", "box", "#37e6ff", {0, 0.49f, -0.15f}, {0.2f, 0.02f, 0.2f}));
    }
    return o;
}

// The position in this table is the character's number in resource paths and node names, and entry
// 0 is the one shown at first. Append new looks at the end, as inserting one renumbers those after
// it.
const std::vector<SharkLook> kCharacters = {
    {"#7f93a8", "#f4f4f0", "#6d8196", "#15181c", 0},  // 0 great white
    {"#e38b3c", "#f7e7d0", "#c9702a", "#15181c", 1},  // 1 tiger
    {"#8c8a7d", "#efeee6", "#77756a", "#15181c", 2},  // 2 hammerhead
    {"#3e4856", "#c9cdd2", "#313945", "#ff3b30", 3},  // 3 megalodon
    {"#2f7fd8", "#f2f6fb", "#2468b5", "#15181c", 4},  // 4 mako
    {"#e8c14a", "#fff1b8", "#d19a1f", "#15181c", 5},  // 5 golden
    {"#a0a9b3", "#d5dbe1", "#7e8893", "#37e6ff", 6},  // 6 robot
    {"#2b2222", "#5a2a1a", "#ff6a1f", "#ffb347", 7},  // 7 lava
};

// The shared bite: one lower jaw on the creature itself, which the animator swings open
// about its hinge, whichever character is shown.
J jaw() {
    // The node's origin is the hinge and its parts lie forward of it: the lower jaw runs from z =
    // 0 to 0.4 in local space. Centring the parts on the origin would make the jaw spin in place.
    // The name has to match the animator's part list in playerObject.
    J o = node("jaw");
    at(o, {0, 0.2f, 0.16f});
    addChild(o, part("lowerJaw", "sphere", "#f2efe9", {0, 0, 0.2f}, {0.3f, 0.1f, 0.4f}));
    addChild(o, part("tongue", "box", "#c94a4a", {0, 0.04f, 0.16f}, {0.16f, 0.02f, 0.24f}));
    addChild(o, part("teeth", "box", "#ffffff", {0, 0.06f, 0.36f}, {0.22f, 0.04f, 0.02f}));
    return o;
}

// `path` is the resource the rival is stored under and `name` the name of its root node. `build`
// adds parts to an empty model node and leaves tags, components and scale to rivalTemplate.
struct RivalKind {
    const char* path;
    const char* name;
    float speed;
    std::function<void(J&)> build;
};

// Adds a mirrored pair, where r is the eyeball's diameter. The pupil is half as large and set
// forward by 0.35 r, so its front is at 0.6 r against the eyeball's 0.5 r and it shows through the
// white.
void eyes(J& o, float x, float y, float z, float r) {
    for (float s : {-1.0f, 1.0f}) {
        std::string side = s < 0 ? "L" : "R";
        addChild(o, part("eye" + side, "sphere", "#ffffff", {s * x, y, z}, {r, r, r}));
        addChild(o, part("pupil" + side, "sphere", "#111111", {s * x * 1.05f, y, z + r * 0.35f},
                         {r * 0.5f, r * 0.5f, r * 0.5f}));
    }
}

void piranha(J& o) {
    addChild(o, part("body", "sphere", "#d9432f", {0, 0.42f, 0}, {0.72f, 0.72f, 0.86f}));
    addChild(o, part("belly", "sphere", "#f2b33a", {0, 0.3f, 0.06f}, {0.6f, 0.46f, 0.7f}));
    addChild(o, part("jaw", "box", "#f2b33a", {0, 0.2f, 0.32f}, {0.4f, 0.12f, 0.26f}));
    // Teeth stand 0.08 apart and centred on the snout, at x = -0.12, -0.04, 0.04 and 0.12.
    for (int t = 0; t < 4; ++t)
        addChild(o, part("tooth" + std::to_string(t), "cone", "#ffffff",
                         {-0.12f + 0.08f * float(t), 0.3f, 0.44f}, {0.05f, 0.09f, 0.05f}));
    addChild(o, part("dorsal", "wedge", "#b3321f", {0, 0.84f, -0.08f}, {0.05f, 0.24f, 0.3f}));
    addChild(o, part("tail", "wedge", "#b3321f", {0, 0.42f, -0.5f}, {0.05f, 0.46f, 0.22f}));
    eyes(o, 0.22f, 0.56f, 0.28f, 0.14f);
}

void crocodile(J& o) {
    const char* green = "#4f8a3b";
    addChild(o, part("body", "box", green, {0, 0.24f, -0.05f}, {0.46f, 0.3f, 0.56f}));
    addChild(o, part("snout", "box", green, {0, 0.2f, 0.36f}, {0.3f, 0.16f, 0.34f}));
    addChild(o, part("belly", "box", "#c9d98f", {0, 0.1f, -0.03f}, {0.42f, 0.04f, 0.5f}));
    addChild(o, part("tail", "cone", green, {0, 0.2f, -0.42f}, {0.26f, 0.36f, 0.2f}, {-90, 0, 0}));
    for (int t = 0; t < 4; ++t)
        addChild(o, part("ridge" + std::to_string(t), "cone", "#3c6e2c",
                         {0, 0.42f, 0.12f - 0.12f * float(t)}, {0.08f, 0.1f, 0.08f}));
    // Numbers the legs across both loops, so that they become leg0 to leg3 with no name used
    // twice.
    int i = 0;
    for (float sx : {-0.25f, 0.25f})
        for (float sz : {-0.22f, 0.14f})
            addChild(o, part("leg" + std::to_string(i++), "box", "#3c6e2c", {sx, 0.08f, sz},
                             {0.1f, 0.16f, 0.12f}));
    addChild(o, part("teeth", "box", "#ffffff", {0, 0.14f, 0.4f}, {0.31f, 0.03f, 0.26f}));
    eyes(o, 0.11f, 0.36f, 0.22f, 0.1f);
}

void octopus(J& o) {
    addChild(o, part("head", "sphere", "#9b59b6", {0, 0.52f, -0.04f}, {0.56f, 0.66f, 0.6f}));
    for (int t = 0; t < 8; ++t) {
        // The angle is measured from +z, with sine for x and cosine for z, so the same value in
        // degrees is the yaw. The pitch of 90 lays the upright capsule flat and the yaw then
        // points it outwards. Swapping sine and cosine would leave the tentacles crosswise.
        float a = float(t) * 6.2831853f / 8.0f;
        float deg = a * 57.29578f;
        addChild(o, part("tentacle" + std::to_string(t), "capsule", "#8e44ad",
                         {0.3f * std::sin(a), 0.09f, 0.3f * std::cos(a)}, {0.16f, 0.42f, 0.16f},
                         {90, deg, 0}));
    }
    for (int s = 0; s < 3; ++s)
        addChild(o, part("spot" + std::to_string(s), "sphere", "#c39bd3",
                         {-0.12f + 0.12f * float(s), 0.74f, -0.2f + 0.05f * float(s % 2)},
                         {0.09f, 0.05f, 0.09f}));
    eyes(o, 0.14f, 0.5f, 0.24f, 0.13f);
}

void orca(J& o) {
    addChild(o, part("body", "sphere", "#1d1f24", {0, 0.3f, 0}, {0.5f, 0.42f, 1.0f}));
    addChild(o, part("belly", "sphere", "#f4f4f4", {0, 0.19f, 0.08f}, {0.4f, 0.22f, 0.78f}));
    addChild(o, part("patchL", "sphere", "#f4f4f4", {-0.19f, 0.38f, 0.3f}, {0.08f, 0.07f, 0.16f}));
    addChild(o, part("patchR", "sphere", "#f4f4f4", {0.19f, 0.38f, 0.3f}, {0.08f, 0.07f, 0.16f}));
    addChild(o, part("dorsal", "wedge", "#1d1f24", {0, 0.72f, -0.02f}, {0.05f, 0.46f, 0.24f}));
    addChild(o, part("fluke", "box", "#1d1f24", {0, 0.3f, -0.56f}, {0.5f, 0.04f, 0.14f}));
    addChild(o, part("finL", "box", "#1d1f24", {-0.28f, 0.16f, 0.1f}, {0.26f, 0.03f, 0.16f},
                     {0, -20, -20}));
    addChild(o, part("finR", "box", "#1d1f24", {0.28f, 0.16f, 0.1f}, {0.26f, 0.03f, 0.16f},
                     {0, 20, 20}));
    addChild(o, part("eyeL", "sphere", "#111111", {-0.19f, 0.33f, 0.36f}, {0.05f, 0.05f, 0.05f}));
    addChild(o, part("eyeR", "sphere", "#111111", {0.19f, 0.33f, 0.36f}, {0.05f, 0.05f, 0.05f}));
}

void puffer(J& o) {
    addChild(o, part("body", "sphere", "#f4d03f", {0, 0.42f, 0}, {0.8f, 0.76f, 0.8f}));
    addChild(o, part("belly", "sphere", "#fdf2c4", {0, 0.3f, 0.08f}, {0.66f, 0.5f, 0.62f}));
    for (int s = 0; s < 10; ++s) {
        float a = float(s) * 6.2831853f / 10.0f;
        float deg = a * 57.29578f;
        // Odd spikes sit high and even ones low, which makes two staggered rows out of one loop.
        // Angle and rotation work as for the octopus's tentacles.
        float y = s % 2 ? 0.6f : 0.36f;
        addChild(o, part("spike" + std::to_string(s), "cone", "#c99a1a",
                         {0.44f * std::sin(a), y, 0.44f * std::cos(a)}, {0.08f, 0.18f, 0.08f},
                         {90, deg, 0}));
    }
    addChild(o, part("top", "cone", "#c99a1a", {0, 0.84f, 0}, {0.08f, 0.16f, 0.08f}));
    addChild(o, part("mouth", "sphere", "#e67e22", {0, 0.36f, 0.4f}, {0.14f, 0.1f, 0.08f}));
    addChild(o, part("tail", "wedge", "#e0b531", {0, 0.42f, -0.46f}, {0.05f, 0.3f, 0.16f}));
    eyes(o, 0.2f, 0.56f, 0.3f, 0.13f);
}

// Base speeds. A rival keeps its own speed (the template's, varied by a third either way)
// through its level changes, and slows to d * speed / 6 + 0.5 only within 5 units of its
// target; below 4.5 each level adds 0.25. Four kinds graze at 1.5 to 2.5, about as fast as
// rivals used to settle once their slowed speed became their base; the pufferfish at 6
// (4 to 8) hunts, as fast as the shark or faster. With these the autopilot wins most
// matches at stage 0 and loses some from stage 6 (docs/balance/README.md).
const std::vector<RivalKind> kRivals = {
    {"enemy0", "Piranha", 1.5f, piranha},   {"enemy1", "Crocodile", 1.5f, crocodile},
    {"enemy2", "Octopus", 2.0f, octopus},   {"enemy3", "Orca", 2.5f, orca},
    {"enemy4", "Pufferfish", 6.0f, puffer},
};

// The child that holds a creature's eating volume.
J eatZone(const Volume& mouth) {
    // A child of its own, because the creature's root already has a tag and a body volume. Player
    // and rivals share the tag and differ in the volume passed in.
    J eat = node("EatZone");
    eat["tag"] = "score";
    addComp(eat, volume(mouth));
    return eat;
}

J rivalTemplate(const RivalKind& k) {
    J o = node(k.name);
    o["tag"] = "enemy";
    // The same starting scale as the player's, so both begin at equal size. The model inside stays
    // at scale 1 and grows with this node.
    scl(o, {kScaleNum[0], kScaleNum[0], kScaleNum[0]});
    J e = comp("enemy");
    e["speed"] = k.speed;
    addComp(o, e);
    addComp(o, bodyVolume());
    J model = node("model");
    k.build(model);
    addChild(o, model);
    // Smaller than the body and set a little higher: what the rival's mouth reaches.
    addChild(o, eatZone(kRivalMouth));
    // Under the rival, coloured by the player's cues: red when it can eat the player, green
    // when the player can eat it.
    J ring = part("ThreatRing", "cylinder", "#ffffff", {0, 0.03f, 0}, {1.5f, 0.02f, 1.5f});
    ring["active"] = false;
    // Replaces the material of the first component, so it relies on part() putting the renderer
    // there. The path is the material that writeCreatures adds.
    ring["components"][0]["material"] = "effect/ring";
    addChild(o, ring);
    return o;
}

J nameLabel() {
    J o = node("name");
    J n = comp("name");
    n["colorList"] = J::array({"#ffffff", "#ffe066", "#8ee3ff", "#ff9f9f", "#b6f58c", "#ffc48a"});
    addComp(o, n);
    J nameText = node("nameText");
    J t = comp("Text3D");
    t["text"] = "";
    t["fontSize"] = 34;
    // Higher than the level text's 1.7, so the name stands above the level.
    t["offset"] = vec({0, 2.6f, 0});
    t["outline"] = 3;
    t["maxWidth"] = 420;  // a name written from outside the menu stays this wide at most
    addComp(nameText, t);
    addChild(o, nameText);
    J levelText = node("levelText");
    J l = comp("Text3D");
    l["text"] = "Lv.0";
    l["fontSize"] = 28;
    l["color"] = "#ffd23f";
    l["offset"] = vec({0, 1.7f, 0});
    l["outline"] = 3;
    addComp(levelText, l);
    addChild(o, levelText);
    return o;
}

}  // namespace

J playerObject() {
    J p = node("Player");
    p["tag"] = "Player";
    // The parts below are laid out for a creature of diameter 1, and this scale applies to all of
    // them, the eating volume included.
    scl(p, {kScaleNum[0], kScaleNum[0], kScaleNum[0]});
    J pc = comp("playerControl");
    pc["Level_Txt"] = "Canvas/HUD/LevelBadge";
    pc["anim"] = "Player";
    pc["CurrentHP_Img"] = "Canvas/HUD/HealthBar/Fill";
    // Six bullets: a shark that lingers in the gunmen's range pays for it.
    pc["MaxHP"] = 6;
    addComp(p, pc);
    J steer = comp("PlayerSteering");
    steer["speed"] = 7.0f;
    steer["sizeExponent"] = 0.3f;  // bigger is faster, but not so fast the city runs out
    // Keeps the player 3 units inside the walls' inner faces, between -97 and 97 on both axes.
    steer["arenaMin"] = vec2(-kArenaHalf + 3, -kArenaHalf + 3);
    steer["arenaMax"] = vec2(kArenaHalf - 3, kArenaHalf - 3);
    addComp(p, steer);
    J cues = comp("PlayerCues");
    // These paths name the three sound nodes added at the end of this function, so a change to
    // either side needs the other.
    cues["levelUpSound"] = "Player/LevelUpSound";
    cues["hurtSound"] = "Player/HurtSound";
    cues["eatSound"] = "Player/EatSound";
    // Two levels of food to each bite, the deepest for the biggest buildings.
    J bites = J::array();
    // Integer division pairs up the levels: 0 and 1 give eat0, 2 and 3 give eat1, and so on, with
    // level 8 alone on eat4. Nine entries use five clips.
    for (int level = 0; level < 9; ++level)
        bites.push_back("sounds/eat" + std::to_string(level / 2));
    cues["eatClips"] = bites;
    cues["hitFlash"] = "Canvas/HUD/HitFlash";
    cues["coinText"] = "Canvas/HUD/CoinPanel/CoinText";
    cues["bombEffect"] = "effect/EffectExplosionBuilding";
    addComp(p, cues);
    addComp(p, bodyVolume());
    J anim = comp("Animator");
    anim["clip"] = "open";
    anim["parameter"] = "isAttackNew";
    // Names the child that jaw() makes. The mouth and upper teeth added below are not listed, so
    // they stay still while the jaw swings.
    anim["parts"] = J::array({"jaw"});
    anim["speed"] = 3.0f;
    anim["amplitude"] = 35.0f;
    addComp(p, anim);
    addChild(p, jaw());
    addChild(p, part("mouth", "sphere", "#7a1f24", {0, 0.27f, 0.37f}, {0.24f, 0.08f, 0.3f}));
    addChild(p, part("upperTeeth", "box", "#ffffff", {0, 0.235f, 0.5f}, {0.2f, 0.03f, 0.02f}));
    J chars = node("Characters");
    // All the characters are present from the start and only the first is active, so changing the
    // shark means switching children on and off. The jaw and mouth sit outside this group and
    // serve whichever is shown.
    for (size_t i = 0; i < kCharacters.size(); ++i) {
        J c = node("character" + std::to_string(i));
        c["template"] = "characters/character" + std::to_string(i);
        if (i != 0) c["active"] = false;
        addChild(chars, c);
    }
    addChild(p, chars);
    // The eating volume: a little larger than the body and reaching ahead of it.
    addChild(p, eatZone(kPlayerMouth));
    // std::pair deduces plain const char* for both members, so the three entries have one type
    // despite their different lengths, which the braced list needs.
    for (auto [name, clip] :
         {std::pair{"LevelUpSound", "sounds/levelup"}, std::pair{"HurtSound", "sounds/hurt"},
          std::pair{"EatSound", "sounds/eat2"}}) {
        J s = node(name);
        J src = comp("AudioSource");
        src["clip"] = clip;
        addComp(s, src);
        addChild(p, s);
    }
    return p;
}

size_t characterCount() {
    return kCharacters.size();
}

void writeCreatures(Writer& w) {
    // Must give the same paths as the characters' template entries in playerObject; a mismatch
    // would leave the player pointing at a model that was not written.
    for (size_t i = 0; i < kCharacters.size(); ++i)
        w.resource("characters/character" + std::to_string(i),
                   sharkModel("character" + std::to_string(i), kCharacters[i]));
    for (auto& r : kRivals) w.resource(r.path, rivalTemplate(r));
    w.resource("name", nameLabel());
    // White at 0.6 opacity, the material the threat rings refer to.
    w.material("effect/ring", J{{"shader", "transparent"}, {"color", J::array({1, 1, 1, 0.6f})}});
}

}  // namespace arena

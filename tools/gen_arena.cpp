// Generates the game scene (assets/scenes/game.json) and the templates it uses
// (assets/resources/...): the city arena with its props and buildings, the player's
// creature and its eight characters, the five rivals, the name label, coin and effects,
// and the HUD with the pause overlay and the results screen.
//
//   gen_arena [ASSETS_DIR]     (default: the source tree's assets folder)
//
// Everything is built from the engine's primitive meshes. The layout is drawn from a fixed
// seed, so running the tool again gives the same files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using J = nlohmann::ordered_json;

namespace {

// ---- Small JSON builders ----------------------------------------------------------------

struct V3 {
    float x = 0, y = 0, z = 0;
};

float round3(float v) {
    return std::round(v * 1000.0f) / 1000.0f;
}
J vec(V3 v) {
    return J::array({round3(v.x), round3(v.y), round3(v.z)});
}
J vec2(float x, float y) {
    return J::array({round3(x), round3(y)});
}

J node(const std::string& name) {
    J o;
    o["name"] = name;
    return o;
}
J& at(J& o, V3 p) {
    o["position"] = vec(p);
    return o;
}
J& rot(J& o, V3 r) {
    o["rotation"] = vec(r);
    return o;
}
J& scl(J& o, V3 s) {
    o["scale"] = vec(s);
    return o;
}
J& addComp(J& o, J c) {
    o["components"].push_back(std::move(c));
    return o;
}
J& addChild(J& o, J c) {
    o["children"].push_back(std::move(c));
    return o;
}
J comp(const std::string& type) {
    return J{{"type", type}};
}

J meshR(const std::string& shape, const std::string& color) {
    J c = comp("MeshRenderer");
    c["mesh"] = shape;
    c["color"] = color;
    return c;
}
// A primitive drawn with a shared material (a texture tiled over it), tinted.
J texturedR(const std::string& shape, const std::string& material,
            const std::string& tint = "#ffffff") {
    J c = meshR(shape, tint);
    c["material"] = material;
    return c;
}

// A coloured primitive: position, scale and rotation in the parent's space.
J part(const std::string& name, const std::string& shape, const std::string& color, V3 p, V3 s,
       V3 r = {}) {
    J o = node(name);
    at(o, p);
    if (r.x != 0 || r.y != 0 || r.z != 0) rot(o, r);
    scl(o, s);
    addComp(o, meshR(shape, color));
    return o;
}
J boxCollider(V3 size, V3 center, bool trigger = false) {
    J c = comp("BoxCollider");
    c["center"] = vec(center);
    c["size"] = vec(size);
    if (trigger) c["isTrigger"] = true;
    return c;
}
J sphereCollider(float radius, V3 center, bool trigger) {
    J c = comp("SphereCollider");
    c["center"] = vec(center);
    c["radius"] = round3(radius);
    if (trigger) c["isTrigger"] = true;
    return c;
}
J rigidbody(bool gravity = true) {
    J c = comp("Rigidbody");
    c["useGravity"] = gravity;
    return c;
}
J objScoreComp(int level) {
    J c = comp("objScore");
    c["objLevel"] = level;
    return c;
}

// ---- Level table -------------------------------------------------------------------------
//
// Fourteen creature levels. Sizes grow by a third per level at first and by a seventh at the
// top, so that the gap |a/2 - b/2| between neighbours (how far inside the bigger one the
// smaller must be to be eaten) widens as creatures grow, while the biggest still fits the
// streets. The field of view widens with the size; with the camera backing off as
// (size ratio)^0.6 as well, the view always covers several body lengths.
//
// Thresholds were tuned on headless runs with the autopilot (--autopilot), with objects out
// of reach above the mouth's level (reachGate): it reaches level 5 by the end of a 45 s match,
// 6 or 7 after 60 s, and the top level in the last quarter of a 90 s one.

const std::vector<float> kScaleNum = {1.6f, 2.15f, 2.8f,  3.55f, 4.4f,  5.35f, 6.4f,
                                      7.6f, 8.9f,  10.4f, 12.0f, 13.8f, 15.8f, 18.0f};
const std::vector<float> kCameraField = {60,    62, 64,    66, 68,    70, 72,
                                         73.5f, 75, 76.5f, 78, 79.5f, 81, 82.5f};
// Score thresholds: the level rises once the score is above the entry of the current level.
const std::vector<int> kScoreLevelCount = {15,  35,  65,  110, 165, 230, 300,
                                           370, 440, 500, 560, 620, 680, 760};
// Points for eating an object of each level (props 0-2, buildings 3-10).
const std::vector<int> kScoreAddCount = {1, 2, 4, 6, 9, 13, 18, 25, 34, 46, 62, 82, 108, 140};
// Points for eating a rival of each level (and what a rival gets for an object it eats by
// contact).
const std::vector<int> kScoreAddEnemyCount = {5,  8,  12,  18,  26,  36,  50,
                                              68, 90, 118, 152, 194, 246, 310};

// ---- Creature volumes and the reach of a mouth --------------------------------------
//
// At scale 1 (a creature's size is its scale): the body volume that others touch, and the
// eating volumes of the player and of the rivals. A mouth is a sphere that grows with its
// creature, so what it can reach is set by height.
struct Volume {
    float y, z, radius;  // centre height, centre ahead of the creature, radius
    float top(float size) const { return (y + radius) * size; }
};
constexpr Volume kBody{0.3f, 0.0f, 0.5f};
constexpr Volume kPlayerMouth{0.3f, 0.12f, 0.56f};
constexpr Volume kRivalMouth{0.4f, 0.1f, 0.42f};

// Eating an edible object needs no level (whatever a mouth touches is eaten), so the level
// of an object is its height above the ground: its solid shape starts halfway between the
// top of the biggest mouth one level smaller, on the street, and the top of the lowest mouth
// of its own level when that creature has stopped growing short of its size and the object
// stands on a block's raised ground. A creature reaches what it may eat, and smaller ones
// pass under the rest.
constexpr float kGrowsShort = 0.1f;    // growth stops within this of the level's size
constexpr float kSidewalkTop = 0.14f;  // the blocks' raised ground
constexpr float kInteriorTop = 0.16f;
float reachGate(int level) {
    if (level <= 0) return 0.05f;  // the smallest creature eats these
    float smaller = kScaleNum[size_t(level - 1)];
    float below = std::max(kPlayerMouth.top(smaller), kRivalMouth.top(smaller));
    float s = kScaleNum[size_t(level)] - kGrowsShort;
    float own = std::min(kPlayerMouth.top(s), kRivalMouth.top(s)) - kInteriorTop;
    return 0.5f * (below + own);
}

// An edible prop: a solid box shape over its footprint from its level's reach up to its top,
// a rigid body (the edible object locks it in place) and the edible behaviour. Even the
// lowest shape starts a little above the ground so that standing props do not touch it.
J edible(const std::string& name, int level, V3 size) {
    J o = node(name);
    float bottom = reachGate(level), top = std::max(size.y + 0.05f, bottom + 0.3f);
    addComp(o, boxCollider({size.x, top - bottom, size.z}, {0, (bottom + top) / 2, 0}));
    addComp(o, rigidbody());
    J os = objScoreComp(level);
    os["EffectEnemyNoSplat"] = "effect/EffectDust";
    addComp(o, os);
    return o;
}

// ---- Palette ----------------------------------------------------------------------------

namespace pal {
const char* lane = "#e9d36a";
const char* zebra = "#e8e8e8";
const char* sidewalk = "#bdb7ab";
const char* grassDark = "#4f9a3c";
const char* path = "#dccb9f";
const char* paving = "#cfc3b0";
const char* trunk = "#7a5230";
const char* leaf = "#3f9e3a";
const char* leafLight = "#62bf48";
const char* wood = "#a8743f";
const char* metal = "#5d646e";
const char* darkMetal = "#33373d";
const char* glass = "#6f9cc7";
const char* glassDark = "#41617f";
const char* tyre = "#1f1f22";
const char* water = "#5fb8e6";
const char* stone = "#a9a49b";
const char* wall = "#8d8f94";
const char* hazard = "#f2c230";
}  // namespace pal

const std::vector<std::string> kCarColours = {"#d9423b", "#3b7dd9", "#f0f0f0", "#2d2d30",
                                              "#e8a531", "#49a86b", "#8e5bc4", "#c0c4c8"};
const std::vector<std::string> kBuildingColours = {"#e9d6b6", "#c8d5de", "#f0c7a1", "#a9c7a2",
                                                   "#dca9a3", "#bab4da", "#e3e1dc", "#d8c27a",
                                                   "#9fb9c9", "#e6b98c"};

// ---- Props: edible objects of levels 0 to 2 ---------------------------------------------

J propCone() {
    J o = edible("Cone", 0, {0.5f, 0.75f, 0.5f});
    addChild(o, part("base", "box", pal::tyre, {0, 0.04f, 0}, {0.55f, 0.08f, 0.55f}));
    addChild(o, part("body", "cone", "#f26a1b", {0, 0.42f, 0}, {0.45f, 0.7f, 0.45f}));
    addChild(o, part("band", "cylinder", "#f5f5f5", {0, 0.42f, 0}, {0.3f, 0.1f, 0.3f}));
    return o;
}

J propHydrant() {
    J o = edible("Hydrant", 0, {0.5f, 0.8f, 0.5f});
    addChild(o, part("body", "cylinder", "#d8322a", {0, 0.35f, 0}, {0.34f, 0.7f, 0.34f}));
    addChild(o, part("cap", "sphere", "#d8322a", {0, 0.72f, 0}, {0.34f, 0.25f, 0.34f}));
    addChild(o, part("nozzles", "cylinder", "#b02620", {0, 0.45f, 0}, {0.14f, 0.56f, 0.14f},
                     {0, 0, 90}));
    return o;
}

J propBin() {
    J o = edible("Bin", 0, {0.65f, 1.0f, 0.65f});
    addChild(o, part("body", "cylinder", "#3f8f55", {0, 0.45f, 0}, {0.6f, 0.9f, 0.6f}));
    addChild(o, part("lid", "cylinder", "#2f6b40", {0, 0.95f, 0}, {0.66f, 0.1f, 0.66f}));
    return o;
}

J propBench() {
    J o = edible("Bench", 0, {1.9f, 0.95f, 0.7f});
    addChild(o, part("seat", "box", pal::wood, {0, 0.45f, 0}, {1.8f, 0.1f, 0.5f}));
    addChild(o, part("back", "box", pal::wood, {0, 0.78f, 0.22f}, {1.8f, 0.4f, 0.08f}));
    addChild(o, part("legL", "box", pal::darkMetal, {-0.75f, 0.22f, 0}, {0.08f, 0.44f, 0.5f}));
    addChild(o, part("legR", "box", pal::darkMetal, {0.75f, 0.22f, 0}, {0.08f, 0.44f, 0.5f}));
    return o;
}

J propLamp() {
    J o = edible("Lamp", 0, {0.45f, 4.2f, 0.45f});
    addChild(o, part("pole", "cylinder", pal::darkMetal, {0, 2.0f, 0}, {0.16f, 4.0f, 0.16f}));
    addChild(o, part("head", "box", pal::darkMetal, {0, 4.05f, 0.3f}, {0.3f, 0.15f, 0.8f}));
    addChild(o, part("bulb", "sphere", "#fff2b0", {0, 3.95f, 0.45f}, {0.25f, 0.18f, 0.25f}));
    return o;
}

J propBush() {
    J o = edible("Bush", 0, {1.3f, 1.0f, 1.3f});
    addChild(o, part("leaves", "sphere", pal::grassDark, {0, 0.5f, 0}, {1.3f, 1.0f, 1.3f}));
    addChild(o, part("top", "sphere", pal::leafLight, {0.2f, 0.8f, -0.1f}, {0.7f, 0.55f, 0.7f}));
    return o;
}

J propMailbox() {
    J o = edible("Mailbox", 0, {0.6f, 1.2f, 0.5f});
    addChild(o, part("post", "box", pal::darkMetal, {0, 0.35f, 0}, {0.12f, 0.7f, 0.12f}));
    addChild(o, part("box", "box", "#2f5fb8", {0, 0.9f, 0}, {0.55f, 0.45f, 0.45f}));
    addChild(o,
             part("top", "cylinder", "#2f5fb8", {0, 1.12f, 0}, {0.45f, 0.55f, 0.1f}, {90, 0, 0}));
    return o;
}

J propTree() {
    J o = edible("Tree", 1, {1.8f, 5.0f, 1.8f});
    addChild(o, part("trunk", "cylinder", pal::trunk, {0, 1.2f, 0}, {0.4f, 2.4f, 0.4f}));
    addChild(o, part("crown", "sphere", pal::leaf, {0, 3.4f, 0}, {2.6f, 2.6f, 2.6f}));
    addChild(o, part("crownTop", "sphere", pal::leafLight, {0.3f, 4.3f, 0.2f}, {1.5f, 1.4f, 1.5f}));
    return o;
}

J propPine() {
    J o = edible("Pine", 1, {1.8f, 5.5f, 1.8f});
    addChild(o, part("trunk", "cylinder", pal::trunk, {0, 0.6f, 0}, {0.35f, 1.2f, 0.35f}));
    addChild(o, part("low", "cone", pal::grassDark, {0, 2.2f, 0}, {2.4f, 2.4f, 2.4f}));
    addChild(o, part("high", "cone", pal::leaf, {0, 3.9f, 0}, {1.7f, 2.2f, 1.7f}));
    return o;
}

J propCar(const std::string& colour) {
    J o = edible("Car", 1, {1.9f, 1.6f, 4.1f});
    addChild(o, part("body", "box", colour, {0, 0.65f, 0}, {1.8f, 0.7f, 4.0f}));
    addChild(o, part("cabin", "box", colour, {0, 1.25f, -0.2f}, {1.6f, 0.6f, 2.1f}));
    addChild(o, part("windows", "box", pal::glassDark, {0, 1.25f, -0.2f}, {1.64f, 0.42f, 2.0f}));
    const float wx = 0.85f, wz = 1.3f;
    int i = 0;
    for (float sx : {-wx, wx})
        for (float sz : {-wz, wz})
            addChild(o, part("wheel" + std::to_string(i++), "cylinder", pal::tyre, {sx, 0.35f, sz},
                             {0.7f, 0.25f, 0.7f}, {0, 0, 90}));
    addChild(o, part("lights", "box", "#fff4c2", {0, 0.72f, 2.0f}, {1.5f, 0.16f, 0.04f}));
    return o;
}

J propPhoneBooth() {
    J o = edible("PhoneBooth", 1, {1.1f, 2.5f, 1.1f});
    addChild(o, part("frame", "box", "#c92a2a", {0, 1.2f, 0}, {1.0f, 2.4f, 1.0f}));
    addChild(o, part("glass", "box", pal::glass, {0, 1.25f, 0}, {1.04f, 1.6f, 0.8f}));
    addChild(o, part("roof", "box", "#a32020", {0, 2.45f, 0}, {1.1f, 0.12f, 1.1f}));
    return o;
}

J propBusStop() {
    J o = edible("BusStop", 1, {3.2f, 2.6f, 1.4f});
    addChild(o, part("roof", "box", pal::metal, {0, 2.5f, 0}, {3.2f, 0.12f, 1.4f}));
    addChild(o, part("back", "box", pal::glass, {0, 1.3f, 0.6f}, {3.0f, 2.2f, 0.06f}));
    addChild(o, part("postL", "box", pal::darkMetal, {-1.5f, 1.25f, 0.6f}, {0.1f, 2.5f, 0.1f}));
    addChild(o, part("postR", "box", pal::darkMetal, {1.5f, 1.25f, 0.6f}, {0.1f, 2.5f, 0.1f}));
    addChild(o, part("seat", "box", pal::wood, {0, 0.5f, 0.35f}, {2.6f, 0.08f, 0.4f}));
    return o;
}

J propKiosk(const std::string& stripe) {
    J o = edible("Kiosk", 2, {3.2f, 3.4f, 3.2f});
    addChild(o, part("booth", "box", "#f3ead7", {0, 1.3f, 0}, {3.0f, 2.6f, 3.0f}));
    addChild(o, part("counter", "box", pal::wood, {0, 1.0f, 1.55f}, {2.6f, 0.15f, 0.3f}));
    addChild(o, part("window", "box", pal::glassDark, {0, 1.7f, 1.52f}, {2.4f, 1.0f, 0.04f}));
    addChild(o, part("awning", "wedge", stripe, {0, 2.85f, 1.7f}, {3.2f, 0.5f, 0.9f}));
    addChild(o, part("roof", "box", stripe, {0, 2.7f, 0}, {3.2f, 0.2f, 3.2f}));
    addChild(o, part("sign", "box", "#fbfbfb", {0, 3.15f, 0}, {2.0f, 0.5f, 0.3f}));
    return o;
}

J propVan(const std::string& colour) {
    J o = edible("Van", 2, {2.2f, 2.6f, 5.6f});
    addChild(o, part("body", "box", colour, {0, 1.35f, -0.4f}, {2.1f, 2.1f, 4.4f}));
    addChild(o, part("cab", "box", colour, {0, 1.0f, 2.3f}, {2.1f, 1.4f, 1.0f}));
    addChild(o, part("windscreen", "box", pal::glassDark, {0, 1.45f, 2.55f}, {1.9f, 0.6f, 0.55f}));
    int i = 0;
    for (float sx : {-0.95f, 0.95f})
        for (float sz : {-1.8f, 1.9f})
            addChild(o, part("wheel" + std::to_string(i++), "cylinder", pal::tyre, {sx, 0.4f, sz},
                             {0.8f, 0.3f, 0.8f}, {0, 0, 90}));
    return o;
}

J propBus() {
    J o = edible("Bus", 2, {2.6f, 3.2f, 10.2f});
    addChild(o, part("body", "box", "#f2b632", {0, 1.7f, 0}, {2.5f, 2.7f, 10.0f}));
    addChild(o, part("windows", "box", pal::glassDark, {0, 2.2f, 0.3f}, {2.56f, 0.9f, 8.6f}));
    addChild(o, part("stripe", "box", "#d4541e", {0, 1.3f, 0}, {2.56f, 0.25f, 10.04f}));
    int i = 0;
    for (float sx : {-1.15f, 1.15f})
        for (float sz : {-3.4f, 3.4f})
            addChild(o, part("wheel" + std::to_string(i++), "cylinder", pal::tyre, {sx, 0.45f, sz},
                             {0.9f, 0.3f, 0.9f}, {0, 0, 90}));
    return o;
}

J propFountain() {
    J o = edible("Fountain", 2, {4.2f, 2.6f, 4.2f});
    addChild(o, part("basin", "cylinder", pal::stone, {0, 0.35f, 0}, {4.2f, 0.7f, 4.2f}));
    // The water stands a little proud of the rim, so the two faces never fight.
    addChild(o, part("water", "cylinder", pal::water, {0, 0.68f, 0}, {3.7f, 0.08f, 3.7f}));
    addChild(o, part("column", "cylinder", pal::stone, {0, 1.3f, 0}, {0.5f, 1.6f, 0.5f}));
    addChild(o, part("bowl", "cylinder", pal::stone, {0, 2.1f, 0}, {1.6f, 0.25f, 1.6f}));
    addChild(o, part("spray", "sphere", "#a8e1ff", {0, 2.45f, 0}, {0.9f, 0.6f, 0.9f}));
    return o;
}

// ---- Buildings: edible objects of levels 3 and up ---------------------------------------
//
// A building's root carries its main body mesh, so that the see-through camera can switch
// the root's material. The root's origin stays on the ground (coins drop from there), so the
// root is scaled to twice the building's height: the lower half of the body lies under the
// ground and is never seen. Children are placed in that scaled space.

struct BuildingKind {
    const char* name;
    int level;
    float w, h, d;
    bool flatRoofExtras;
};

const std::vector<BuildingKind> kBuildings = {
    {"BuildingHouse", 3, 6, 5, 6, false},           {"BuildingShop", 4, 7.5f, 7, 7.5f, true},
    {"BuildingApartment", 5, 8.5f, 12, 8.5f, true}, {"BuildingOffice", 6, 9, 18, 9, true},
    {"BuildingTower", 7, 9, 26, 9, true},           {"BuildingSkyscraper", 8, 12, 34, 12, true},
    {"BuildingHighRise", 9, 14, 44, 14, true},      {"BuildingLandmark", 10, 16, 58, 16, true},
};

J building(const BuildingKind& k, const std::string& colour) {
    J o = node(k.name);
    const float H = 2 * k.h;  // root y scale
    scl(o, {k.w, H, k.d});
    addComp(o, meshR("box", colour));
    // In the root's scaled space the visible body runs from y = 0 to 0.5; the shape from the
    // level's reach to just under the roof.
    const float bottom = reachGate(k.level) / H, top = 0.5f - 0.05f / H;
    addComp(o, boxCollider({1, top - bottom, 1}, {0, (bottom + top) / 2, 0}));
    addComp(o, rigidbody());
    addComp(o, objScoreComp(k.level));
    auto local = [&](float worldY) { return worldY / H; };
    if (k.level == 3) {
        // A house: door, two windows and a pitched roof.
        addChild(o, part("door", "box", pal::wood, {0, local(1.1f), 0.505f},
                         {0.2f, local(2.2f), 0.02f}));
        addChild(o, part("windowL", "box", pal::glass, {-0.3f, local(2.8f), 0.505f},
                         {0.22f, local(1.2f), 0.02f}));
        addChild(o, part("windowR", "box", pal::glass, {0.3f, local(2.8f), 0.505f},
                         {0.22f, local(1.2f), 0.02f}));
        // Wedges rise toward -z: the front half unturned, the back half turned round.
        addChild(o, part("roofA", "wedge", "#b5523b", {0, local(k.h + 1.0f), 0.25f},
                         {1.08f, local(2.0f), 0.54f}));
        addChild(o, part("roofB", "wedge", "#b5523b", {0, local(k.h + 1.0f), -0.25f},
                         {1.08f, local(2.0f), 0.54f}, {0, 180, 0}));
        return o;
    }
    // Floors of glass: a band every 3 m, slightly proud of the walls.
    int floors = int(k.h / 3.0f);
    for (int f = 0; f < floors; ++f) {
        float y = 1.6f + 3.0f * float(f);
        if (y + 0.8f > k.h - 0.4f) break;
        addChild(o, part("floor" + std::to_string(f), "box", f % 2 ? pal::glass : pal::glassDark,
                         {0, local(y), 0}, {1.02f, local(1.4f), 1.02f}));
    }
    if (k.level == 4) {
        // A shop: an awning over the shop window.
        addChild(o, part("awning", "wedge", "#d9463b", {0, local(3.2f), 0.56f},
                         {0.9f, local(0.8f), 0.14f}));
    }
    addChild(
        o, part("roof", "box", "#6f7379", {0, local(k.h + 0.15f), 0}, {1.04f, local(0.3f), 1.04f}));
    if (k.flatRoofExtras) {
        addChild(o, part("tank", "cylinder", pal::metal, {0.25f, local(k.h + 1.2f), -0.2f},
                         {2.0f / k.w, local(2.0f), 2.0f / k.d}));
        if (k.level >= 7)
            addChild(o, part("antenna", "cylinder", "#d0d0d0", {-0.2f, local(k.h + 4.0f), 0.1f},
                             {0.3f / k.w, local(8.0f), 0.3f / k.d}));
        if (k.level >= 9)
            addChild(o, part("crown", "box", "#f1d77a", {0, local(k.h - 1.0f), 0},
                             {1.05f, local(1.2f), 1.05f}));
    }
    return o;
}

// ---- Crowd stickmen --------------------------------------------------------------------

// How far above its start a wandering stickman may walk (the edible object's wander area).
constexpr float kWanderHeight = 10.0f;

// A stickman: hips and shoulders are pivots named for the animator's walk clip.
J stickmanBody(J o, const std::string& shirt, const std::string& trousers,
               const std::string& skin) {
    addChild(o, part("head", "sphere", skin, {0, 1.62f, 0}, {0.34f, 0.34f, 0.34f}));
    addChild(o, part("torso", "box", shirt, {0, 1.12f, 0}, {0.34f, 0.62f, 0.2f}));
    auto limb = [&](const std::string& n, V3 pivot, V3 size, const std::string& colour) {
        J p = node(n);
        at(p, pivot);
        addChild(p, part("mesh", "box", colour, {0, -size.y / 2, 0}, size));
        addChild(o, p);
    };
    limb("legL", {-0.09f, 0.82f, 0}, {0.12f, 0.8f, 0.13f}, trousers);
    limb("legR", {0.09f, 0.82f, 0}, {0.12f, 0.8f, 0.13f}, trousers);
    limb("armL", {-0.23f, 1.4f, 0}, {0.09f, 0.62f, 0.09f}, shirt);
    limb("armR", {0.23f, 1.4f, 0}, {0.09f, 0.62f, 0.09f}, shirt);
    return o;
}

J crowdStickman(const std::string& shirt) {
    J o = node("stickmanEnemy");
    // A crowd stickman wanders up to 10 above where it started (objScore), so its shape
    // reaches from its head down to the ground from any height: a mouth passing under it
    // eats it, and a rival that picked it as its target does not stand beneath it for good.
    const float head = 1.85f, reach = kWanderHeight;
    J cap = comp("CapsuleCollider");
    cap["center"] = vec({0, (head - reach) / 2, 0});
    cap["radius"] = 0.3f;
    cap["height"] = head + reach;
    addComp(o, cap);
    // Kinematic: the wander sets the position itself and nothing should push the stickman.
    J body = rigidbody(false);
    body["isKinematic"] = true;
    addComp(o, body);
    J os = objScoreComp(0);
    os["EffectEnemyNoSplat"] = "effect/EffectPop";
    addComp(o, os);
    J anim = comp("Animator");
    anim["clip"] = "walk";
    anim["speed"] = 1.6f;
    anim["amplitude"] = 32.0f;
    addComp(o, anim);
    addComp(o, comp("AnimatorFlag"));
    return stickmanBody(o, shirt, "#34495e", "#f1c27d");
}

// ---- Creatures ---------------------------------------------------------------------------
//
// Every creature model is built at scale 1 to fit a circle of diameter 1 on the ground
// (a creature's size is its x scale, taken as its diameter), facing +z, standing on y = 0.

struct SharkLook {
    std::string top, belly, fin, eye;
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
        const std::string& c = k.extra == 1 ? std::string("#3a2a1e") : std::string("#ff6a1f");
        for (int s = 0; s < 4; ++s)
            addChild(o, part("stripe" + std::to_string(s), "box", c,
                             {0, 0.49f, 0.2f - 0.16f * float(s)}, {0.3f, 0.04f, 0.05f}));
    }
    if (k.extra == 5) {
        addChild(
            o, part("crownBand", "cylinder", "#f7d23e", {0, 0.54f, 0.26f}, {0.18f, 0.04f, 0.18f}));
        for (int s = 0; s < 5; ++s) {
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

// The shared bite: one lower jaw on the creature itself, which the animator's bite clip
// swings open about its hinge, whichever character is shown.
J jaw() {
    J o = node("jaw");
    at(o, {0, 0.2f, 0.16f});
    addChild(o, part("lowerJaw", "sphere", "#f2efe9", {0, 0, 0.2f}, {0.3f, 0.1f, 0.4f}));
    addChild(o, part("tongue", "box", "#c94a4a", {0, 0.04f, 0.16f}, {0.16f, 0.02f, 0.24f}));
    addChild(o, part("teeth", "box", "#ffffff", {0, 0.06f, 0.36f}, {0.22f, 0.04f, 0.02f}));
    return o;
}

struct RivalKind {
    const char* path;
    const char* name;
    float speed;
    std::function<void(J&)> build;
};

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

const std::vector<RivalKind> kRivals = {
    {"enemy0", "Piranha", 5.0f, piranha},   {"enemy1", "Crocodile", 4.5f, crocodile},
    {"enemy2", "Octopus", 5.5f, octopus},   {"enemy3", "Orca", 4.0f, orca},
    {"enemy4", "Pufferfish", 6.0f, puffer},
};

// ---- Creature templates ----------------------------------------------------------------

// The body volume and the eating volume of a creature, at scale 1.
J volume(const Volume& v) {
    return sphereCollider(v.radius, {0, v.y, v.z}, true);
}
J bodyVolume() {
    return volume(kBody);
}

J rivalTemplate(const RivalKind& k) {
    J o = node(k.name);
    o["tag"] = "enemy";
    scl(o, {kScaleNum[0], kScaleNum[0], kScaleNum[0]});
    J e = comp("enemy");
    e["speed"] = k.speed;
    addComp(o, e);
    addComp(o, bodyVolume());
    J model = node("model");
    k.build(model);
    addChild(o, model);
    // Smaller than the body and set a little higher: what the rival's mouth reaches.
    J eat = node("EatZone");
    eat["tag"] = "score";
    addComp(eat, volume(kRivalMouth));
    addChild(o, eat);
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
    t["offset"] = vec({0, 2.6f, 0});
    t["outline"] = 3;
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

// ---- Coin and effects ------------------------------------------------------------------

J coinTemplate(bool withSpin) {
    J o = node("Coin");
    addComp(o, sphereCollider(0.7f, {0, 0, 0}, true));
    if (withSpin) addComp(o, comp("CoinRotate"));
    addChild(o, part("disc", "cylinder", "#e9b824", {0, 0, 0}, {0.8f, 0.12f, 0.8f}, {90, 0, 0}));
    addChild(o, part("face", "cylinder", "#ffd95e", {0, 0, 0}, {0.6f, 0.14f, 0.6f}, {90, 0, 0}));
    addChild(o, part("mark", "box", "#e9b824", {0, 0, 0}, {0.12f, 0.34f, 0.16f}));
    return o;
}

J effectFade(float lifetime, float growTo, float rise, float spin) {
    J c = comp("EffectFade");
    c["lifetime"] = lifetime;
    c["growTo"] = growTo;
    c["rise"] = rise;
    c["spin"] = spin;
    return c;
}

// Puffs spread round a centre: n spheres at radius r, height y.
void puffs(J& o, const std::string& prefix, int n, float r, float y, float size,
           const std::vector<std::string>& colours, float phase = 0) {
    for (int i = 0; i < n; ++i) {
        float a = phase + float(i) * 6.2831853f / float(n);
        float s = size * (i % 2 ? 0.8f : 1.0f);
        addChild(o, part(prefix + std::to_string(i), "sphere", colours[size_t(i) % colours.size()],
                         {r * std::cos(a), y + (i % 3) * 0.08f, r * std::sin(a)}, {s, s, s}));
    }
}

J eatFx() {
    J o = node("eat_fx");
    addComp(o, effectFade(0.6f, 2.6f, 0.0f, 180.0f));
    puffs(o, "spark", 8, 0.5f, 0.5f, 0.22f, {"#ffffff", "#bff0ff", "#ffe98a"});
    addChild(o, part("flash", "sphere", "#ffffff", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}));
    return o;
}

J deadFx() {
    J o = node("dead_fx");
    addComp(o, effectFade(1.0f, 3.2f, 0.6f, 60.0f));
    puffs(o, "smoke", 8, 0.7f, 0.5f, 0.7f, {"#d9d9d9", "#bdbdbd", "#f0f0f0"});
    puffs(o, "bit", 6, 0.4f, 0.9f, 0.25f, {"#e74c3c", "#ffb142"}, 0.5f);
    return o;
}

J explosionFx() {
    J o = node("EffectExplosionBuilding");
    scl(o, {4, 4, 4});
    addComp(o, effectFade(1.2f, 3.0f, 4.0f, 40.0f));
    addChild(o, part("core", "sphere", "#fff3b0", {0, 0.8f, 0}, {1.2f, 1.2f, 1.2f}));
    puffs(o, "fire", 7, 0.8f, 0.8f, 0.9f, {"#ff8c1a", "#ffb833", "#ff5a1f"});
    puffs(o, "smoke", 6, 1.3f, 1.4f, 1.0f, {"#6e6e6e", "#8a8a8a"}, 0.4f);
    return o;
}

J popFx() {
    J o = node("EffectPop");
    addComp(o, effectFade(0.5f, 2.2f, 1.5f, 240.0f));
    puffs(o, "star", 5, 0.35f, 1.2f, 0.18f, {"#ffe066", "#ffffff"});
    return o;
}

J dustFx() {
    J o = node("EffectDust");
    addComp(o, effectFade(0.45f, 1.8f, 0.8f, 90.0f));
    puffs(o, "dust", 5, 0.45f, 0.25f, 0.28f, {"#f2eee6cc", "#e0d8c8cc"});
    return o;
}

// ---- User interface ----------------------------------------------------------------------

enum Align { UL, UC, UR, ML, MC, MR, LL, LC, LR };

J uiNode(const std::string& name, std::pair<float, float> aMin, std::pair<float, float> aMax,
         std::pair<float, float> pivot, std::pair<float, float> pos, std::pair<float, float> size) {
    J o = node(name);
    J r = comp("RectLayout");
    r["anchorMin"] = vec2(aMin.first, aMin.second);
    r["anchorMax"] = vec2(aMax.first, aMax.second);
    r["pivot"] = vec2(pivot.first, pivot.second);
    r["anchoredPosition"] = vec2(pos.first, pos.second);
    r["sizeDelta"] = vec2(size.first, size.second);
    addComp(o, r);
    return o;
}
// Anchored at one point of the parent (anchor = pivot).
J uiAt(const std::string& name, std::pair<float, float> anchor, std::pair<float, float> pos,
       std::pair<float, float> size) {
    return uiNode(name, anchor, anchor, anchor, pos, size);
}
// Fills the parent, inset by `inset` reference pixels on every side.
J uiFill(const std::string& name, float inset = 0) {
    return uiNode(name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset});
}
J text(const std::string& s, float size, const std::string& colour, Align align = MC,
       bool bold = true, float outline = 0, const std::string& outlineColour = "#00000099") {
    J c = comp("Text");
    c["text"] = s;
    c["fontSize"] = size;
    c["color"] = colour;
    c["alignment"] = int(align);
    c["bold"] = bold;
    if (outline > 0) {
        c["outline"] = outline;
        c["outlineColor"] = outlineColour;
    }
    return c;
}
J image(const std::string& sprite, const std::string& colour, bool raycast = false) {
    J c = comp("Image");
    if (!sprite.empty()) c["sprite"] = sprite;
    c["color"] = colour;
    c["raycastTarget"] = raycast;
    return c;
}
const char* kManager = "GameManager";
J button(const std::string& action) {
    J c = comp("Button");
    c["onClick"] =
        J::array({{{"target", kManager}, {"component", "gameManage"}, {"action", action}}});
    return c;
}
// A pill button: a tinted rounded panel with its label, calling a match manager action.
J pillButton(const std::string& name, const std::string& label, const std::string& colour,
             const std::string& action, std::pair<float, float> anchor, std::pair<float, float> pos,
             std::pair<float, float> size, float fontSize) {
    J o = uiNode(name, anchor, anchor, {0.5f, 0.5f}, pos, size);
    addComp(o, image("ui/panel_rounded", colour, true));
    addComp(o, text(label, fontSize, "#ffffff", MC, true, 3, "#00000066"));
    addComp(o, button(action));
    return o;
}

// A dialog panel: a plain face inside a thin lighter frame (the face is the first child, so
// everything added later draws over it).
J dialogPanel(std::pair<float, float> size) {
    J panel = uiAt("Panel", {0.5f, 0.5f}, {0, 0}, size);
    addComp(panel, image("", "#3d5a80", true));
    J face = uiFill("Face", 6);
    addComp(face, image("", "#1c2636"));
    addChild(panel, face);
    J band = uiNode("Band", {0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {-12, 200});
    addComp(band, image("", "#24324a"));
    addChild(panel, band);
    return panel;
}

// A leaderboard row: rank, flag, name and score. `big` is the results screen's size.
J scoreRow(bool big) {
    const float h = big ? 104 : 56, f = big ? 50 : 32;
    J o = uiNode("ScorePanelItem", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {big ? 800.0f : 440.0f, h});
    addComp(o, image("ui/panel_rounded", big ? "#ffffff1f" : "#0000004d"));
    J p = comp("ItemScorePanel");
    p["STT_Txt"] = "ScorePanelItem/STT";
    p["Name_Txt"] = "ScorePanelItem/Name";
    p["Score_Txt"] = "ScorePanelItem/Score";
    p["Flag"] = "ScorePanelItem/Flag";
    p["Top1Color"] = "#ffd23f";
    p["PlayerColor"] = "#7fe3ff";
    p["NormalColor"] = "#ffffff";
    addComp(o, p);
    const float s = big ? 1.8f : 1.0f;
    J stt = uiAt("STT", {0, 0.5f}, {12 * s, 0}, {72 * s, h});
    addComp(stt, text("1st", f, big ? "#d7e3f0" : "#ffffff", ML, true, 2));
    addChild(o, stt);
    J flag = uiAt("Flag", {0, 0.5f}, {88 * s, 0}, {48 * s, 32 * s});
    addComp(flag, image("Flags/0", "#ffffff"));
    addChild(o, flag);
    J nm = uiAt("Name", {0, 0.5f}, {146 * s, 0}, {big ? 390.0f : 200.0f, h});
    addComp(nm, text("Name", f, big ? "#d7e3f0" : "#ffffff", ML, false, 2));
    addChild(o, nm);
    J sc = uiAt("Score", {1, 0.5f}, {-14 * s, 0}, {big ? 170.0f : 90.0f, h});
    addComp(sc, text("0", f, big ? "#d7e3f0" : "#ffffff", MR, true, 2));
    addChild(o, sc);
    return o;
}

J hud() {
    J h = uiFill("HUD");
    // A soft band behind the top row keeps the numbers readable over a bright street.
    J band = uiNode("TopShade", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 300});
    addComp(band, image("", "#0000003a"));
    addChild(h, band);

    J score = uiAt("Score", {0, 1}, {36, -34}, {520, 72});
    addComp(score, text("Score:0", 58, "#ffffff", ML, true, 4));
    addChild(h, score);

    J lv = uiAt("LevelBadge", {0, 1}, {36, -116}, {150, 58});
    addComp(lv, image("ui/panel_rounded", "#2f7fd8"));
    addComp(lv, text("Lv.0", 40, "#ffffff", MC, true, 2));
    addChild(h, lv);

    J hp = uiAt("HealthBar", {0, 1}, {200, -127}, {250, 36});
    addComp(hp, image("ui/healthbar_frame", "#ffffff"));
    J fill = uiFill("Fill", 5);
    J fi = image("ui/bar_fill", "#ef4b3c");
    fi["fillMethod"] = 1;
    fi["fillAmount"] = 1.0f;
    addComp(fill, fi);
    addChild(hp, fill);
    addChild(h, hp);

    // The live leaderboard: rows are copies of the row template, stacked from the top.
    J board = uiAt("Leaderboard", {0, 1}, {24, -196}, {456, 5 * 56 + 4 * 6 + 16});
    J lg = comp("LayoutGroup");
    lg["vertical"] = true;
    lg["spacing"] = 6;
    lg["padding"] = J::array({8, 8, 8, 8});
    addComp(board, lg);
    addChild(h, board);

    J clock = uiAt("Clock", {0.5f, 1}, {0, -34}, {250, 104});
    addComp(clock, image("ui/panel_rounded", "#00000073"));
    addComp(clock, text("0:45", 68, "#ffffff", MC, true, 3));
    addChild(h, clock);

    J stage = uiAt("Stage", {0.5f, 1}, {0, -146}, {320, 56});
    addComp(stage, text("Level 1", 42, "#ffe066", MC, true, 3));
    addChild(h, stage);

    J coins = uiAt("CoinPanel", {1, 1}, {-36, -34}, {236, 80});
    addComp(coins, image("ui/panel_rounded", "#00000066"));
    J icon = uiAt("CoinIcon", {0, 0.5f}, {10, 0}, {62, 62});
    addComp(icon, image("ui/coin", "#ffffff"));
    addChild(coins, icon);
    J ct = uiAt("CoinText", {0, 0.5f}, {84, 0}, {140, 70});
    addComp(ct, text("0", 50, "#ffe066", ML, true, 3));
    addChild(coins, ct);
    addChild(h, coins);

    J pause = uiAt("PauseButton", {1, 1}, {-36, -134}, {116, 116});
    addComp(pause, image("ui/button_round", "#ffffff", true));
    addComp(pause, button("pauseBtn"));
    J pi = uiFill("Icon", 30);
    addComp(pi, image("ui/pause", "#2f3b4c"));
    addChild(pause, pi);
    addChild(h, pause);

    // The pop-up template: hidden by the player at set-up, copied for every score.
    // Each copy stands at twice the template's offset (a copy is placed as if made inside
    // the template), so this puts the pop-ups just above the creature.
    J pop = uiAt("ScoreAddText", {0.5f, 0.5f}, {0, 80}, {420, 96});
    pop["tag"] = "scoreAddText";
    addComp(pop, text("+1", 66, "#ffe066", MC, true, 5, "#000000b3"));
    addComp(pop, comp("TextRise"));
    addChild(h, pop);

    // The last seconds, large in the middle of the screen.
    J last = uiAt("TimeLast", {0.5f, 0.5f}, {0, 430}, {520, 320});
    last["active"] = false;
    J lt = uiFill("timeLastText");
    addComp(lt, text("10", 250, "#ff4d4d", MC, true, 8, "#000000b3"));
    addChild(last, lt);
    addChild(h, last);
    return h;
}

J pauseOverlay() {
    J o = uiFill("PauseUI");
    o["active"] = false;
    addComp(o, image("", "#000000a0", true));  // catches taps meant for the game
    J panel = dialogPanel({820, 1000});
    J title = uiAt("Title", {0.5f, 1}, {0, -60}, {760, 130});
    addComp(title, text("PAUSED", 100, "#ffffff", MC, true, 4));
    addChild(panel, title);
    addChild(panel, pillButton("Resume", "RESUME", "#2ecc71", "resumPauseBtn", {0.5f, 0.5f},
                               {0, 120}, {600, 160}, 60));
    addChild(panel, pillButton("Restart", "RESTART", "#3498db", "btnRestart", {0.5f, 0.5f},
                               {0, -70}, {600, 150}, 56));
    addChild(panel, pillButton("MainMenu", "MAIN MENU", "#e67e22", "btnMain", {0.5f, 0.5f},
                               {0, -250}, {600, 150}, 56));
    addChild(o, panel);
    return o;
}

J resultsScreen() {
    J o = uiFill("GameOverUI");
    o["active"] = false;
    addComp(o, image("", "#000000b3", true));
    J panel = dialogPanel({940, 1600});

    J title = uiAt("Title", {0.5f, 1}, {0, -56}, {880, 140});
    addComp(title, text("Level Complete", 94, "#ffe066", MC, true, 5));
    addChild(panel, title);

    auto stat = [&](const std::string& n, const std::string& caption, float y) {
        J row = uiAt(n, {0.5f, 1}, {0, y}, {800, 84});
        J cap = uiAt("Caption", {0, 0.5f}, {0, 0}, {400, 84});
        addComp(cap, text(caption, 46, "#9fb3c8", ML, true));
        addChild(row, cap);
        J val = uiAt("Value", {1, 0.5f}, {0, 0}, {400, 84});
        addComp(val, text("0", 60, "#ffffff", MR, true, 3));
        addChild(row, val);
        addChild(panel, row);
    };
    stat("ScoreRow", "SCORE", -220);
    stat("BestRow", "BEST", -310);

    // The final ranking: rows become this object's last children, stacked from the top.
    J rank = uiAt("Ranking", {0.5f, 1}, {0, -420}, {800, 5 * 104 + 4 * 12});
    J lg = comp("LayoutGroup");
    lg["vertical"] = true;
    lg["spacing"] = 12;
    addComp(rank, lg);
    J rg = comp("RankGameOver");
    rg["ScorePanelItem"] = "hud/ScorePanelItemBig";
    rg["Next_Btn"] = "Canvas/GameOverUI/Panel/Next";
    rg["LevelComplete_Txt"] = "Canvas/GameOverUI/Panel/Title";
    addComp(rank, rg);
    addChild(panel, rank);

    addChild(panel,
             pillButton("Next", "NEXT", "#2ecc71", "btnNext", {0.5f, 0}, {0, 470}, {720, 160}, 64));
    addChild(panel, pillButton("Restart", "RESTART", "#3498db", "btnRestart", {0.5f, 0}, {0, 290},
                               {720, 140}, 56));
    addChild(panel, pillButton("MainMenu", "MENU", "#e67e22", "btnMain", {0.5f, 0}, {-190, 120},
                               {340, 130}, 50));
    addChild(panel, pillButton("Shop", "SHOP", "#9b59b6", "shopBtn", {0.5f, 0}, {190, 120},
                               {340, 130}, 50));
    addChild(o, panel);
    return o;
}

J canvas() {
    J c = node("Canvas");
    addComp(c, comp("Canvas"));
    addChild(c, hud());
    J stick = node("Joystick");
    J js = comp("Joystick");
    addComp(stick, js);
    addChild(c, stick);
    addChild(c, pauseOverlay());
    addChild(c, resultsScreen());
    return c;
}

// ---- The city --------------------------------------------------------------------------
//
// A square arena 200 units across, walled in. Streets 8 wide run both ways every 32 units
// (centres at -96, -64, ..., 96); between them lie 6 x 6 blocks of 24 x 24: a raised
// sidewalk round a 20 x 20 interior. The middle blocks are plazas and parks full of small
// things to eat, the ring around them houses and shops, the outer ring downtown towers.

constexpr float kHalf = 100;
constexpr float kStreetHalf = 4;
constexpr float kBlockHalf = 12;

float streetCentre(int i) {
    return -96.0f + 32.0f * float(i);
}  // i = 0..6
float blockCentre(int j) {
    return -80.0f + 32.0f * float(j);
}  // j = 0..5

class City {
public:
    explicit City(std::mt19937& rng) : rng_(rng) {}

    J build() {
        J arena = node("Arena");
        addChild(arena, ground());
        addChild(arena, walls());
        streets_ = node("Streets");
        props_ = node("Props");
        buildings_ = node("Buildings");
        blocks_ = node("Blocks");
        crowd_ = node("Crowd");
        for (int i = 0; i <= 6; ++i) streetLines(i);
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k) block(j, k);
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j < 6; ++j) {
                streetSegment(true, i, j);
                streetSegment(false, i, j);
            }
        roadworks();
        addChild(arena, streets_);
        addChild(arena, blocks_);
        addChild(arena, props_);
        addChild(arena, buildings_);
        addChild(arena, crowd_);
        addChild(arena, spawnPoints());
        addChild(arena, outskirts());
        return arena;
    }

    int edibleCount() const { return edibles_; }
    int buildingCount() const { return buildingsPlaced_; }

private:
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(float p) { return uniform(0, 1) < p; }
    template <class T>
    const T& oneOf(const std::vector<T>& v) {
        return v[size_t(pick(int(v.size())))];
    }

    std::string uniqueName(const std::string& base) {
        return base + "_" + std::to_string(++counts_[base]);
    }

    // A copy of a template, named after its kind (which keeps the words objScore reads).
    J instance(const std::string& tmpl, const std::string& base, V3 p, float yaw) {
        J o = node(uniqueName(base));
        o["template"] = tmpl;
        at(o, p);
        if (yaw != 0) rot(o, {0, yaw, 0});
        return o;
    }
    void prop(const std::string& tmpl, const std::string& base, V3 p, float yaw = 0) {
        addChild(props_, instance(tmpl, base, p, yaw));
        ++edibles_;
    }
    void buildingAt(const BuildingKind& k, V3 p, float yaw) {
        J o = instance(std::string("city/") + k.name, k.name, p, yaw);
        J colour = comp("MeshRenderer");
        colour["color"] = oneOf(kBuildingColours);
        addComp(o, colour);
        addChild(buildings_, o);
        ++edibles_;
        ++buildingsPlaced_;
    }
    void car(V3 p, float yaw) {
        prop("props/car" + std::to_string(pick(int(kCarColours.size()))), "Car", p, yaw);
    }

    J ground() {
        J g = node("Ground");
        scl(g, {2 * kHalf + 4, 1, 2 * kHalf + 4});
        addComp(g, texturedR("plane", "city/asphalt"));
        addComp(g, boxCollider({1, 1, 1}, {0, -0.5f, 0}));
        return g;
    }

    J walls() {
        J w = node("Walls");
        const float t = 2, h = 4.5f, len = 2 * kHalf + 2 * t;
        struct Side {
            const char* n;
            V3 p, s;
        };
        const Side sides[] = {{"North", {0, h / 2, kHalf + t / 2}, {len, h, t}},
                              {"South", {0, h / 2, -kHalf - t / 2}, {len, h, t}},
                              {"East", {kHalf + t / 2, h / 2, 0}, {t, h, len}},
                              {"West", {-kHalf - t / 2, h / 2, 0}, {t, h, len}}};
        for (auto& s : sides) {
            J o = node(std::string("Wall") + s.n);
            at(o, s.p);
            scl(o, s.s);
            addComp(o, meshR("box", pal::wall));
            addComp(o, boxCollider({1, 1, 1}, {0, 0, 0}));
            // A hazard stripe along the top.
            addChild(o, part("stripe", "box", pal::hazard, {0, 0.45f, 0}, {1.01f, 0.1f, 1.01f}));
            addChild(w, o);
        }
        return w;
    }

    // Centre dashes along street i, both directions, and zebra crossings near the middle.
    void streetLines(int i) {
        float c = streetCentre(i);
        for (int j = 0; j < 6; ++j) {
            float b = blockCentre(j);
            for (int d = -1; d <= 1; ++d) {
                float along = b + 7.0f * float(d);
                addChild(streets_, part(uniqueName("Dash"), "box", pal::lane, {along, 0.01f, c},
                                        {3.6f, 0.02f, 0.25f}));
                addChild(streets_, part(uniqueName("Dash"), "box", pal::lane, {c, 0.01f, along},
                                        {0.25f, 0.02f, 3.6f}));
            }
        }
        if (i < 2 || i > 4) return;
        for (int k = 2; k <= 4; ++k) {
            float o = streetCentre(k);
            for (int s = -2; s <= 2; ++s) {
                float off = 1.4f * float(s);
                for (float side : {-1.0f, 1.0f}) {
                    addChild(streets_,
                             part(uniqueName("Zebra"), "box", pal::zebra,
                                  {c + off, 0.012f, o + side * 6.0f}, {0.7f, 0.02f, 2.6f}));
                    addChild(streets_,
                             part(uniqueName("Zebra"), "box", pal::zebra,
                                  {o + side * 6.0f, 0.012f, c + off}, {2.6f, 0.02f, 0.7f}));
                }
            }
        }
    }

    // Cars, vans, buses and street furniture along one block-long piece of street.
    void streetSegment(bool alongX, int i, int j) {
        float c = streetCentre(i), b = blockCentre(j);
        auto place = [&](float along, float across) -> V3 {
            return alongX ? V3{along, 0, c + across} : V3{c + across, 0, along};
        };
        float yawPos = alongX ? 90.0f : 0.0f;  // facing +x or +z
        for (float side : {-1.0f, 1.0f}) {
            float lane = side * 2.2f;
            float yaw = side > 0 ? yawPos : yawPos + 180.0f;
            float u = b - 9.0f;
            while (u < b + 9.0f) {
                float r = uniform(0, 1);
                if (r < 0.32f) {
                    car(place(u, lane), yaw);
                    u += 6.0f;
                } else if (r < 0.40f) {
                    prop("props/van" + std::to_string(pick(3)), "Van", place(u + 1, lane), yaw);
                    u += 7.5f;
                } else if (r < 0.44f && (i == 3 || j == 2 || j == 3)) {
                    prop("props/bus", "Bus", place(u + 3, lane), yaw);
                    u += 12.0f;
                } else {
                    u += uniform(3.0f, 6.0f);
                }
            }
        }
        // Furniture on the sidewalks either side (edge streets only on their inner side).
        for (float side : {-1.0f, 1.0f}) {
            float edge = c + side * (kStreetHalf + 1.0f);
            if (edge < -kHalf + 1 || edge > kHalf - 1) continue;
            float across = side * (kStreetHalf + 1.0f);
            auto at = [&](float along) {
                V3 p = place(along, across);
                p.y = kSidewalkTop;
                return p;
            };
            prop("props/lamp", "Lamp", at(b - 6.0f),
                 alongX ? (side > 0 ? 180.0f : 0.0f) : (side > 0 ? 270.0f : 90.0f));
            float r = uniform(0, 1);
            if (r < 0.3f)
                prop("props/hydrant", "Hydrant", at(b + 2.0f));
            else if (r < 0.55f)
                prop("props/bin", "Bin", at(b + 2.0f));
            else if (r < 0.7f)
                prop("props/mailbox", "Mailbox", at(b + 2.0f), alongX ? 0.0f : 90.0f);
            else if (r < 0.82f)
                prop("props/busstop", "BusStop", at(b + 3.0f),
                     alongX ? (side > 0 ? 0.0f : 180.0f) : (side > 0 ? 90.0f : 270.0f));
            else
                prop("props/phonebooth", "PhoneBooth", at(b + 2.0f));
            if (chance(0.5f)) prop("props/tree", "Tree", at(b + 7.5f));
        }
    }

    // A few rows of cones where the road is being mended.
    void roadworks() {
        const std::pair<int, int> spots[] = {{1, 2}, {4, 1}, {2, 5}, {5, 3}, {3, 0}, {0, 4}};
        for (auto [i, j] : spots) {
            float c = streetCentre(i), b = blockCentre(j);
            bool alongX = (i + j) % 2 == 0;
            for (int n = 0; n < 5; ++n) {
                float along = b - 4.0f + 2.0f * float(n);
                V3 p = alongX ? V3{along, 0, c - 1.0f} : V3{c - 1.0f, 0, along};
                prop("props/cone", "Cone", p);
            }
        }
    }

    void plate(J& parent, const std::string& name, float cx, float cz, float half, float top,
               const char* colour) {
        addChild(parent, part(name, "box", colour, {cx, top / 2, cz}, {2 * half, top, 2 * half}));
    }
    void lawn(J& parent, float cx, float cz) {
        const float half = kBlockHalf - 2;
        J o = node("interior");
        at(o, {cx, kInteriorTop / 2, cz});
        scl(o, {2 * half, kInteriorTop, 2 * half});
        addComp(o, texturedR("box", "city/lawn"));
        addChild(parent, o);
    }

    // Interior point of a block, (u, v) in [-1, 1] across its 20 x 20 interior.
    V3 in(float cx, float cz, float u, float v) {
        return {cx + u * (kBlockHalf - 2), kInteriorTop, cz + v * (kBlockHalf - 2)};
    }

    void block(int j, int k) {
        float cx = blockCentre(j), cz = blockCentre(k);
        float ring = std::max(std::fabs(float(j) - 2.5f), std::fabs(float(k) - 2.5f));
        J b = node("Block_" + std::to_string(j) + "_" + std::to_string(k));
        plate(b, "sidewalk", cx, cz, kBlockHalf, kSidewalkTop, pal::sidewalk);
        bool corner = ring > 2 && std::fabs(float(j) - 2.5f) > 2 && std::fabs(float(k) - 2.5f) > 2;
        if (ring < 1) {
            bool park = (j + k) % 2 == 0;
            if (park)
                lawn(b, cx, cz);
            else
                plate(b, "interior", cx, cz, kBlockHalf - 2, kInteriorTop, pal::paving);
            if (park)
                parkBlock(b, cx, cz);
            else
                plazaBlock(b, cx, cz);
        } else if (ring < 2) {
            bool park = (j * 7 + k * 3) % 5 == 0;
            if (park)
                lawn(b, cx, cz);
            else
                plate(b, "interior", cx, cz, kBlockHalf - 2, kInteriorTop, pal::paving);
            if (park)
                parkBlock(b, cx, cz);
            else
                residentialBlock(cx, cz);
        } else {
            plate(b, "interior", cx, cz, kBlockHalf - 2, kInteriorTop, pal::paving);
            downtownBlock(cx, cz, corner);
        }
        addChild(blocks_, b);
    }

    void parkBlock(J& b, float cx, float cz) {
        // Paths in a cross, a fountain where they meet.
        addChild(
            b, part("pathX", "box", pal::path, {cx, kInteriorTop + 0.005f, cz}, {20, 0.01f, 2.4f}));
        addChild(
            b, part("pathZ", "box", pal::path, {cx, kInteriorTop + 0.005f, cz}, {2.4f, 0.01f, 20}));
        prop("props/fountain", "Fountain", in(cx, cz, 0, 0));
        for (float u : {-0.6f, 0.6f})
            for (float v : {-0.6f, 0.6f}) {
                prop(chance(0.5f) ? "props/tree" : "props/pine", "Tree",
                     in(cx, cz, u + uniform(-0.15f, 0.15f), v + uniform(-0.15f, 0.15f)));
                prop("props/bush", "Bush", in(cx, cz, u * 1.3f, v * 0.35f));
            }
        prop("props/bench", "Bench", in(cx, cz, 0.45f, 0.18f), 0);
        prop("props/bench", "Bench", in(cx, cz, -0.45f, -0.18f), 180);
        prop("props/bench", "Bench", in(cx, cz, 0.18f, -0.45f), 90);
        prop("props/bench", "Bench", in(cx, cz, -0.18f, 0.45f), 270);
        prop("props/bin", "Bin", in(cx, cz, 0.2f, 0.2f));
        prop("props/bin", "Bin", in(cx, cz, -0.2f, -0.2f));
        prop("props/lamp", "Lamp", in(cx, cz, 0.2f, -0.2f));
        prop("props/lamp", "Lamp", in(cx, cz, -0.2f, 0.2f));
        if (chance(0.6f)) stickman(in(cx, cz, uniform(-0.3f, 0.3f), uniform(-0.9f, -0.7f)));
    }

    void plazaBlock(J& b, float cx, float cz) {
        addChild(b,
                 part("tiles", "box", "#d9cdb8", {cx, kInteriorTop + 0.005f, cz}, {12, 0.01f, 12}));
        prop("props/fountain", "Fountain", in(cx, cz, 0, 0));
        prop("props/kiosk" + std::to_string(pick(3)), "Kiosk", in(cx, cz, -0.7f, 0.7f), 180);
        prop("props/kiosk" + std::to_string(pick(3)), "Kiosk", in(cx, cz, 0.7f, -0.7f), 0);
        prop("props/phonebooth", "PhoneBooth", in(cx, cz, 0.75f, 0.75f));
        for (int n = 0; n < 4; ++n) {
            float a = float(n) * 1.5707963f + 0.785f;
            V3 p = in(cx, cz, 0.42f * std::cos(a), 0.42f * std::sin(a));
            prop("props/bench", "Bench", p, -a * 57.29578f + 90.0f);
        }
        for (float u : {-0.85f, 0.85f})
            for (float v : {-0.2f, 0.2f}) prop("props/tree", "Tree", in(cx, cz, u, v));
        prop("props/bin", "Bin", in(cx, cz, 0.3f, 0.05f));
        prop("props/bin", "Bin", in(cx, cz, -0.3f, -0.05f));
        prop("props/mailbox", "Mailbox", in(cx, cz, -0.75f, -0.75f));
        for (int n = 0; n < 3; ++n) prop("props/cone", "Cone", in(cx, cz, 0.1f * float(n), -0.55f));
        stickman(in(cx, cz, -0.3f, 0.3f));
    }

    void residentialBlock(float cx, float cz) {
        for (float v : {-0.5f, 0.5f}) {
            float yaw = v > 0 ? 0.0f : 180.0f;
            for (float u : {-0.5f, 0.5f}) {
                int kind = chance(0.55f) ? 0 : 1;  // house or shop
                buildingAt(kBuildings[size_t(kind)], in(cx, cz, u, v), yaw);
            }
            // A parked car or a hedge in the gap between the two lots of a row.
            V3 gap = in(cx, cz, 0, v);
            if (chance(0.5f))
                car(gap, yaw);
            else
                prop("props/bush", "Bush", gap);
        }
        prop("props/tree", "Tree", in(cx, cz, 0, 0));
        if (chance(0.5f)) prop("props/bin", "Bin", in(cx, cz, 0.1f, 0.1f));
    }

    void downtownBlock(float cx, float cz, bool corner) {
        if (corner) {
            // A landmark in the middle, small things at its feet.
            buildingAt(kBuildings[7], in(cx, cz, 0, 0), float(90 * pick(4)));
            for (float u : {-0.92f, 0.92f})
                for (float v : {-0.92f, 0.92f}) prop("props/tree", "Tree", in(cx, cz, u, v));
            return;
        }
        if (chance(0.35f)) {
            buildingAt(kBuildings[size_t(5 + pick(2))], in(cx, cz, 0, 0), float(90 * pick(4)));
            prop("props/bench", "Bench", in(cx, cz, 0.9f, 0), 90);
            prop("props/bench", "Bench", in(cx, cz, -0.9f, 0), 270);
            prop("props/bin", "Bin", in(cx, cz, 0, 0.92f));
            return;
        }
        for (float u : {-0.5f, 0.5f})
            for (float v : {-0.5f, 0.5f})
                buildingAt(kBuildings[size_t(2 + pick(3))], in(cx, cz, u, v),
                           v > 0 ? 0.0f : 180.0f);
        prop("props/lamp", "Lamp", in(cx, cz, 0, 0));
    }

    void stickman(V3 p) {
        static const char* shirts[] = {"crowd/stickmanEnemyRed", "crowd/stickmanEnemyBlue",
                                       "crowd/stickmanEnemyGreen"};
        J o = instance(shirts[pick(3)], "stickmanEnemy", p, float(pick(360)));
        addChild(crowd_, o);
        ++edibles_;
    }

    // Rival spawn points at the inner crossings, all but the one where the player starts:
    // rivals from the outer ring graze where the player seldom goes and are never met.
    J spawnPoints() {
        J g = node("SpawnPoints");
        int n = 0;
        for (int i = 1; i <= 5; ++i)
            for (int k = 1; k <= 5; ++k) {
                if (i == 3 && k == 3) continue;
                J p = node("SpawnPoint_" + std::to_string(++n));
                p["tag"] = "enemyCreatPoint";
                at(p, {streetCentre(i), 0, streetCentre(k)});
                addChild(g, p);
            }
        return g;
    }

    // Beyond the walls: fields and a ring of trees, for the look only.
    J outskirts() {
        J g = node("Outskirts");
        J field = node("Field");
        at(field, {0, -0.03f, 0});
        scl(field, {520, 1, 520});
        addComp(field, texturedR("plane", "city/field", "#b9d3a8"));
        addChild(g, field);
        for (int n = 0; n < 72; ++n) {
            float a = float(n) * 6.2831853f / 72.0f + uniform(-0.03f, 0.03f);
            float r = uniform(112, 150);
            V3 p{r * std::cos(a), 0, r * std::sin(a)};
            float s = uniform(1.6f, 3.0f);
            J t = node(uniqueName("OutTree"));
            at(t, p);
            scl(t, {s, s, s});
            addChild(t, part("trunk", "cylinder", pal::trunk, {0, 1.0f, 0}, {0.5f, 2.0f, 0.5f}));
            addChild(t, part("crown", "cone", n % 2 ? pal::leaf : pal::grassDark, {0, 3.2f, 0},
                             {2.6f, 3.6f, 2.6f}));
            addChild(g, t);
        }
        return g;
    }

    std::mt19937& rng_;
    J streets_, props_, buildings_, blocks_, crowd_;
    std::map<std::string, int> counts_;
    int edibles_ = 0;
    int buildingsPlaced_ = 0;
};

// ---- The scene ---------------------------------------------------------------------------

J intArray(const std::vector<int>& v) {
    return J(v);
}
J floatArray(const std::vector<float>& v) {
    J a = J::array();
    for (float x : v) a.push_back(round3(x));
    return a;
}

J playerObject() {
    J p = node("Player");
    p["tag"] = "Player";
    scl(p, {kScaleNum[0], kScaleNum[0], kScaleNum[0]});
    J pc = comp("playerControl");
    pc["Level_Txt"] = "Canvas/HUD/LevelBadge";
    pc["anim"] = "Player";
    pc["CurrentHP_Img"] = "Canvas/HUD/HealthBar/Fill";
    pc["MaxHP"] = 100;
    addComp(p, pc);
    J steer = comp("PlayerSteering");
    steer["speed"] = 9.0f;
    steer["sizeExponent"] = 0.35f;  // bigger is faster, but not so fast the city runs out
    steer["arenaMin"] = vec2(-kHalf + 3, -kHalf + 3);
    steer["arenaMax"] = vec2(kHalf - 3, kHalf - 3);
    addComp(p, steer);
    addComp(p, bodyVolume());
    J anim = comp("Animator");
    anim["clip"] = "bite";
    anim["speed"] = 3.0f;
    anim["amplitude"] = 35.0f;
    addComp(p, anim);
    // The jaw comes first among the children, so the animator finds it.
    addChild(p, jaw());
    addChild(p, part("mouth", "sphere", "#7a1f24", {0, 0.27f, 0.37f}, {0.24f, 0.08f, 0.3f}));
    addChild(p, part("upperTeeth", "box", "#ffffff", {0, 0.235f, 0.5f}, {0.2f, 0.03f, 0.02f}));
    J chars = node("Characters");
    for (size_t i = 0; i < kCharacters.size(); ++i) {
        J c = node("character" + std::to_string(i));
        c["template"] = "characters/character" + std::to_string(i);
        if (i != 0) c["active"] = false;
        addChild(chars, c);
    }
    addChild(p, chars);
    // The eating volume: a little larger than the body and reaching ahead of it.
    J eat = node("EatZone");
    eat["tag"] = "score";
    addComp(eat, volume(kPlayerMouth));
    addChild(p, eat);
    return p;
}

J managerObject() {
    J m = node(kManager);
    m["tag"] = "gameManage";
    J g = comp("gameManage");
    g["scoreText"] = "Canvas/HUD/Score";
    g["scoreAddCount"] = intArray(kScoreAddCount);
    g["scoreAddEnemyCount"] = intArray(kScoreAddEnemyCount);
    g["scoreLevelCount"] = intArray(kScoreLevelCount);
    g["cameraField"] = floatArray(kCameraField);
    g["scaleNum"] = floatArray(kScaleNum);
    J list = J::array();
    for (size_t i = 0; i < kCharacters.size(); ++i)
        list.push_back("Player/Characters/character" + std::to_string(i));
    g["listPlayers"] = list;
    g["Coin_Txt"] = "Canvas/HUD/CoinPanel/CoinText";
    g["timeShowText"] = "Canvas/HUD/Clock";
    g["gameOverUI"] = "Canvas/GameOverUI";
    g["createEnemyAgainCD"] = 3.0f;
    g["timeLastUI"] = "Canvas/HUD/TimeLast";
    g["Level_Txt"] = "Canvas/HUD/Stage";
    g["ScorePanelItem"] = "hud/ScorePanelItem";
    g["parentRank"] = "Canvas/HUD/Leaderboard";
    g["pauseUI"] = "Canvas/PauseUI";
    addComp(m, g);
    J best = comp("bestScore");
    best["scoreText"] = "Canvas/GameOverUI/Panel/ScoreRow/Value";
    best["bestScoreText"] = "Canvas/GameOverUI/Panel/BestRow/Value";
    addComp(m, best);
    addComp(m, comp("soundResources"));
    addComp(m, comp("AudioSource"));
    return m;
}

J cameraObject() {
    J c = node("MainCamera");
    c["tag"] = "MainCamera";
    at(c, {0, 14, -10});
    rot(c, {52, 0, 0});
    J cam = comp("Camera");
    cam["fieldOfView"] = kCameraField[0];
    cam["nearClip"] = 0.5f;
    cam["farClip"] = 1200.0f;
    cam["background"] = "#9fd6f7";
    cam["fogStart"] = 170.0f;
    cam["fogEnd"] = 560.0f;
    addComp(c, cam);
    J follow = comp("CameraFollow");
    follow["offset"] = vec({0, 14, -10});
    follow["lookOffset"] = vec({0, 0, 2.5f});
    follow["smoothTime"] = 0.25f;
    follow["sizeFollow"] = 0.6f;
    addComp(c, follow);
    return c;
}

J lightObject() {
    J l = node("DirectionalLight");
    rot(l, {50, -35, 0});
    J c = comp("Light");
    c["kind"] = 0;
    c["color"] = "#fff2dc";
    c["intensity"] = 1.05f;
    addComp(l, c);
    return l;
}

// ---- Output ------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(fs::path assets) : assets_(std::move(assets)) {}

    void resource(const std::string& path, const J& root) {
        J doc;
        doc["objects"] = J::array({root});
        write(assets_ / "resources" / (path + ".json"), doc);
    }
    void material(const std::string& path, const J& m) {
        write(assets_ / "resources" / (path + ".material.json"), m);
    }
    void scene(const std::string& name, const J& doc) {
        write(assets_ / "scenes" / (name + ".json"), doc);
    }
    int files() const { return files_; }

private:
    void write(const fs::path& file, const J& doc) {
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        if (!out) throw std::runtime_error("cannot write " + file.string());
        out << doc.dump(1) << "\n";
        if (!out) throw std::runtime_error("cannot write " + file.string());
        ++files_;
    }
    fs::path assets_;
    int files_ = 0;
};

void writeTemplates(Writer& w) {
    w.resource("props/cone", propCone());
    w.resource("props/hydrant", propHydrant());
    w.resource("props/bin", propBin());
    w.resource("props/bench", propBench());
    w.resource("props/lamp", propLamp());
    w.resource("props/bush", propBush());
    w.resource("props/mailbox", propMailbox());
    w.resource("props/tree", propTree());
    w.resource("props/pine", propPine());
    for (size_t i = 0; i < kCarColours.size(); ++i)
        w.resource("props/car" + std::to_string(i), propCar(kCarColours[i]));
    w.resource("props/phonebooth", propPhoneBooth());
    w.resource("props/busstop", propBusStop());
    const char* stripes[] = {"#e74c3c", "#2e86de", "#27ae60"};
    for (int i = 0; i < 3; ++i)
        w.resource("props/kiosk" + std::to_string(i), propKiosk(stripes[i]));
    const char* vans[] = {"#ecf0f1", "#d35400", "#2c3e50"};
    for (int i = 0; i < 3; ++i) w.resource("props/van" + std::to_string(i), propVan(vans[i]));
    w.resource("props/bus", propBus());
    w.resource("props/fountain", propFountain());
    for (auto& k : kBuildings)
        w.resource(std::string("city/") + k.name, building(k, kBuildingColours[0]));

    w.resource("crowd/stickmanEnemyRed", crowdStickman("#e74c3c"));
    w.resource("crowd/stickmanEnemyBlue", crowdStickman("#2e86de"));
    w.resource("crowd/stickmanEnemyGreen", crowdStickman("#27ae60"));

    for (size_t i = 0; i < kCharacters.size(); ++i)
        w.resource("characters/character" + std::to_string(i),
                   sharkModel("character" + std::to_string(i), kCharacters[i]));
    for (auto& r : kRivals) w.resource(r.path, rivalTemplate(r));
    w.resource("name", nameLabel());

    w.resource("Coin", coinTemplate(false));
    w.resource("eat_fx", eatFx());
    w.resource("dead_fx", deadFx());
    w.resource("effect/EffectExplosionBuilding", explosionFx());
    w.resource("effect/EffectPop", popFx());
    w.resource("effect/EffectDust", dustFx());

    // Ground textures, tiled about once every 7 units.
    auto textured = [&](const std::string& path, const std::string& texture, float tiling,
                        float specular) {
        w.material(path, J{{"shader", "lit"},
                           {"mainTexture", texture},
                           {"floats",
                            {{"tilingX", tiling}, {"tilingY", tiling}, {"specular", specular}}}});
    };
    textured("city/asphalt", "textures/asphalt", 30, 0.08f);
    textured("city/lawn", "textures/grass", 3, 0.04f);
    textured("city/field", "textures/grass", 70, 0.02f);

    w.resource("hud/ScorePanelItem", scoreRow(false));
    w.resource("hud/ScorePanelItemBig", scoreRow(true));
}

}  // namespace

int main(int argc, char** argv) {
    fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path(CHOMP_SOURCE_ASSETS);
    if (argc > 2 || !fs::is_directory(assets)) {
        std::cerr << "usage: gen_arena [ASSETS_DIR]  (an existing assets folder)\n";
        return 2;
    }
    try {
        Writer w(assets);
        writeTemplates(w);

        std::mt19937 rng(20261223);
        City city(rng);
        J doc;
        doc["comment"] = "Generated by tools/gen_arena.cpp; edit the tool, not this file.";
        J objects = J::array();
        objects.push_back(lightObject());
        objects.push_back(cameraObject());
        objects.push_back(managerObject());
        objects.push_back(playerObject());
        objects.push_back(city.build());
        objects.push_back(canvas());
        doc["objects"] = objects;
        w.scene("game", doc);
        std::cout << "gen_arena: " << w.files() << " files, " << city.edibleCount()
                  << " edible objects (" << city.buildingCount() << " buildings) in "
                  << (assets / "scenes" / "game.json").string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "gen_arena: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

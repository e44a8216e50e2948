#include "arena/crowd.hpp"

#include <algorithm>

#include "arena/palette.hpp"
#include "arena/reach.hpp"

namespace arena {

namespace {

constexpr float kHead = 1.85f;  // a stickman's height at scale 1

// Shirts the crowd's stickmen wear, one material each: the random skin picks one.
const std::vector<std::string> kShirts = {"#e74c3c", "#2e86de", "#27ae60",
                                          "#f1c40f", "#9b59b6", "#ff8a3d"};

J colour(const std::string& hex) {
    auto byte = [&](size_t at) { return float(std::stoi(hex.substr(at, 2), nullptr, 16)) / 255; };
    return J::array({round3(byte(1)), round3(byte(3)), round3(byte(5)), 1});
}

// A stickman: hips and shoulders are the pivots the walk swings. The torso is one mesh, the
// one the random skin dresses.
J stickmanBody(J o, const std::string& shirt, const std::string& trousers, const char* skin,
               bool armsForward) {
    addChild(o, part("head", "sphere", skin, {0, 1.62f, 0}, {0.34f, 0.34f, 0.34f}));
    addChild(o, part("torso", "box", shirt, {0, 1.12f, 0}, {0.34f, 0.62f, 0.2f}));
    auto limb = [&](const std::string& n, V3 pivot, V3 size, const std::string& c, V3 r) {
        J p = node(n);
        at(p, pivot);
        if (r.x != 0) rot(p, r);
        addChild(p, part("mesh", "box", c, {0, -size.y / 2, 0}, size));
        addChild(o, p);
    };
    limb("legL", {-0.09f, 0.82f, 0}, {0.12f, 0.8f, 0.13f}, trousers, {});
    limb("legR", {0.09f, 0.82f, 0}, {0.12f, 0.8f, 0.13f}, trousers, {});
    // A gunman holds his gun out in front with both hands.
    V3 arm = armsForward ? V3{-80, 0, 0} : V3{};
    limb("armL", {-0.23f, 1.4f, 0}, {0.09f, 0.62f, 0.09f}, skin, arm);
    limb("armR", {0.23f, 1.4f, 0}, {0.09f, 0.62f, 0.09f}, skin, arm);
    return o;
}

// The stickman's solid shape, at scale `size`: from `from` (a height in the parent's space)
// to its head. Kinematic: the wander sets the position itself and nothing should push a
// stickman.
void stickmanShape(J& o, float from, float size) {
    float bottom = from / size;
    float top = kHead + 0.05f;
    addComp(o, boxCollider({0.5f, top - bottom, 0.4f}, {0, (bottom + top) / 2, 0}));
    J body = rigidbody(false);
    body["isKinematic"] = true;
    addComp(o, body);
}

J walk(std::vector<std::string> parts, std::vector<int> directions) {
    J anim = comp("Animator");
    anim["clip"] = "swing";
    anim["parameter"] = "isWalking";
    anim["parts"] = parts;
    anim["directions"] = directions;
    anim["speed"] = 1.6f;
    anim["amplitude"] = 32.0f;
    return anim;
}

J crowdStickman() {
    J o = node("stickmanEnemy");
    stickmanShape(o, reachGate(0), 1);
    J os = objScoreComp(0);
    os["EffectEnemyNoSplat"] = "effect/EffectPop";
    addComp(o, os);
    // Legs swing against each other and each arm against its leg.
    addComp(o, walk({"legL", "legR", "armL", "armR"}, {1, -1, -1, 1}));
    addComp(o, comp("AnimatorFlag"));
    J skin = comp("ChangeSkinEnemy");
    skin["skinned"] = "stickmanEnemy/torso";
    J list = J::array();
    for (size_t i = 0; i < kShirts.size(); ++i) list.push_back("crowd/shirt" + std::to_string(i));
    skin["listMaterials"] = list;
    addComp(o, skin);
    J body = stickmanBody(o, "#ffffff", "#34495e", "#f1c27d", false);
    body["children"][1]["components"][0]["material"] = "crowd/shirt0";
    return body;
}

// ---- Gunmen ------------------------------------------------------------------------------
//
// Bigger than the crowd, in black with a red bandana, holding a gun whose muzzle is the
// point bullets leave from; the flash under it is off until the first shot. A gunman on the
// street is food from level 2 (his shape starts at that level's reach); one in a bunker
// stands on it, out of reach until the bunker has gone.

constexpr float kGunmanSize = 1.4f;
constexpr int kGunmanLevel = 2;
constexpr int kBunkerGunmanLevel = 9;

// `path`: the gunman's own path in its template file.
J gunman(const std::string& name, bool inBunker, const std::string& path) {
    J o = node(name);
    scl(o, {kGunmanSize, kGunmanSize, kGunmanSize});
    // In a bunker the whole gunman is out of reach up on the tower.
    stickmanShape(o, inBunker ? reachGate(0) : reachGate(kGunmanLevel), kGunmanSize);
    J os = objScoreComp(inBunker ? kBunkerGunmanLevel : kGunmanLevel);
    os["EffectEnemyNoSplat"] = "effect/EffectPop";
    addComp(o, os);
    J gun = comp("EnemyGunControl");
    gun["IsLoCotEnemy"] = inBunker;
    // Aim offsets of up to a unit, about the reach of a new shark's mouth (0.9 units round).
    gun["offPrecision"] = 1.0f;
    gun["BulletGunEnemy"] = "crowd/BulletGunEnemy";
    // Slow enough to be seen in flight and dodged by a quick shark.
    gun["bulletSpeed"] = 45.0f;
    gun["PointShooter"] = path + "/Muzzle";
    gun["EffectMuzzleFlash"] = path + "/Muzzle/Flash";
    gun["AimLine"] = path + "/AimLine";
    addComp(o, gun);
    if (!inBunker) {
        addComp(o, walk({"legL", "legR"}, {1, -1}));
        addComp(o, comp("AnimatorFlag"));
    }
    J b = stickmanBody(o, "#2b2b30", "#1d1d22", "#e0ac69", true);
    addChild(b, part("bandana", "box", "#d62c2c", {0, 1.68f, 0}, {0.36f, 0.08f, 0.36f}));
    addChild(b, part("gun", "box", pal::darkMetal, {0, 1.3f, 0.5f}, {0.09f, 0.14f, 0.5f}));
    addChild(b, part("grip", "box", pal::darkMetal, {0, 1.2f, 0.36f}, {0.07f, 0.16f, 0.08f}));
    J muzzle = node("Muzzle");
    at(muzzle, {0, 1.31f, 0.78f});
    J flash = node("Flash");
    flash["active"] = false;
    J star = part("burst", "sphere", "#fff1b8", {0, 0, 0.15f}, {0.5f, 0.5f, 0.6f});
    star["components"][0]["material"] = "crowd/glow";
    addChild(flash, star);
    J cone = part("cone", "cone", "#ff9b2e", {0, 0, 0.5f}, {0.36f, 0.7f, 0.36f}, {90, 0, 0});
    cone["components"][0]["material"] = "crowd/glow";
    addChild(flash, cone);
    addChild(muzzle, flash);
    addChild(b, muzzle);
    // The laser sight: from the muzzle to the shark while it is in range; the gunman
    // stretches it and brightens it as the shot comes.
    J aim = part("AimLine", "box", "#ff1f1f", {0, 1.31f, 0.78f}, {0.1f, 0.1f, 1});
    aim["active"] = false;
    aim["components"][0]["material"] = "crowd/aim";
    addChild(b, aim);
    return b;
}

// A bullet: a bright tracer trailing back from its tip, with a trigger shape as long as
// the distance it covers in a frame, so it cannot skip past an eating volume.
J bullet() {
    J o = node("BulletGunEnemy");
    addComp(o, comp("BulletGunEnemy"));
    addComp(o, boxCollider({0.3f, 0.3f, 1.2f}, {0, 0, -0.5f}, true));
    // Big enough to read on a phone and to dodge: a thick tracer with a bright head.
    J trail = part("tracer", "box", "#ffd75e", {0, 0, -0.6f}, {0.22f, 0.22f, 1.5f});
    trail["components"][0]["material"] = "crowd/glow";
    addChild(o, trail);
    J tip = part("tip", "sphere", "#ffffff", {0, 0, 0.05f}, {0.38f, 0.38f, 0.5f});
    tip["components"][0]["material"] = "crowd/glow";
    addChild(o, tip);
    return o;
}

// ---- Bunkers -----------------------------------------------------------------------------
//
// The spawner puts a bunker's origin at height 8, so a bunker is a watchtower: four legs
// down to the ground, a platform with a sandbag parapet, and a gunman on it. It is food
// from level 6, the height its shape starts at.

constexpr float kBunkerHeight = 8.0f;
constexpr int kBunkerLevel = 6;

J bunker() {
    J o = node("ObjectLoCot");
    const float H = kBunkerHeight, half = 1.8f, parapet = 1.1f;
    float bottom = reachGate(kBunkerLevel) - H, top = 0.4f + parapet;
    addComp(o, boxCollider({2 * half, top - bottom, 2 * half}, {0, (bottom + top) / 2, 0}));
    addComp(o, rigidbody());
    J os = objScoreComp(kBunkerLevel);
    os["EffectEnemyNoSplat"] = "effect/EffectDust";
    addComp(o, os);
    const char* olive = "#5f6f3e";
    const char* sand = "#b49a68";
    int n = 0;
    for (float x : {-1.4f, 1.4f})
        for (float z : {-1.4f, 1.4f})
            addChild(o, part("leg" + std::to_string(n++), "box", olive, {x, -H / 2, z},
                             {0.3f, H, 0.3f}));
    addChild(o, part("braceX", "box", olive, {0, -H / 2, 0}, {2.9f, 0.2f, 0.2f}, {0, 0, 70}));
    addChild(o, part("braceZ", "box", olive, {0, -H / 2, 0}, {0.2f, 0.2f, 2.9f}, {70, 0, 0}));
    addChild(o, part("platform", "box", "#4a5632", {0, 0.2f, 0}, {2 * half, 0.4f, 2 * half}));
    const float y = 0.4f + parapet / 2;
    addChild(o, part("wallN", "box", sand, {0, y, half - 0.2f}, {2 * half, parapet, 0.4f}));
    addChild(o, part("wallS", "box", sand, {0, y, -half + 0.2f}, {2 * half, parapet, 0.4f}));
    addChild(o, part("wallE", "box", sand, {half - 0.2f, y, 0}, {0.4f, parapet, 2 * half - 0.8f}));
    addChild(o, part("wallW", "box", sand, {-half + 0.2f, y, 0}, {0.4f, parapet, 2 * half - 0.8f}));
    J man = gunman("stickmanLoCotEnemy", true, "ObjectLoCot/stickmanLoCotEnemy");
    at(man, {0, 0.4f, 0});
    addChild(o, man);
    return o;
}

// ---- Bombs -------------------------------------------------------------------------------
//
// A black ball with a lit fuse on a red warning disc: the player's touch ends its match.

J bomb() {
    J o = node("Bomb");
    addComp(o, comp("BoomControl"));
    addComp(o, sphereCollider(0.8f, {0, 0.6f, 0}, true));
    addChild(o, part("warning", "cylinder", "#d62c2c", {0, 0.012f, 0}, {2.8f, 0.02f, 2.8f}));
    addChild(o, part("warningRim", "cylinder", pal::hazard, {0, 0.016f, 0}, {2.2f, 0.02f, 2.2f}));
    addChild(o, part("warningIn", "cylinder", "#d62c2c", {0, 0.02f, 0}, {1.6f, 0.02f, 1.6f}));
    addChild(o, part("ball", "sphere", "#1b1b20", {0, 0.62f, 0}, {1.1f, 1.1f, 1.1f}));
    addChild(o, part("shine", "sphere", "#5a5a66", {-0.2f, 0.85f, 0.2f}, {0.28f, 0.2f, 0.28f}));
    addChild(o, part("cap", "cylinder", "#4a4a52", {0, 1.18f, 0}, {0.34f, 0.14f, 0.34f}));
    addChild(o, part("fuse", "cylinder", "#8a6a3a", {0.06f, 1.36f, 0}, {0.06f, 0.3f, 0.06f},
                     {0, 0, -20}));
    J spark = part("spark", "sphere", "#ffb02e", {0.12f, 1.52f, 0}, {0.2f, 0.2f, 0.2f});
    spark["components"][0]["material"] = "crowd/glow";
    addChild(o, spark);
    return o;
}

}  // namespace

void writeCrowd(Writer& w) {
    w.resource("crowd/stickmanEnemy", crowdStickman());
    for (size_t i = 0; i < kShirts.size(); ++i)
        w.material("crowd/shirt" + std::to_string(i),
                   J{{"shader", "lit"}, {"color", colour(kShirts[i])}});
    w.material("crowd/glow", J{{"shader", "unlit"}, {"color", J::array({1, 1, 1, 1})}});
    w.material("crowd/aim", J{{"shader", "transparent"}, {"color", J::array({1, 1, 1, 0.5f})}});
    w.resource("crowd/stickmanGunEnemy", gunman("stickmanGunEnemy", false, "stickmanGunEnemy"));
    w.resource("crowd/BulletGunEnemy", bullet());
    w.resource("crowd/ObjectLoCot", bunker());
    w.resource("props/bomb", bomb());
}

}  // namespace arena

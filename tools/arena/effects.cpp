/*
 * Builds the coin and the short-lived effects as JSON templates and hands each to the Writer under
 * the path other templates name it by. An effect is a root node carrying a fade component, with
 * coloured primitives as children, most of them laid out in rings by one shared helper. The
 * explosion also borrows the crowd/glow material, which writeCrowd writes, so both writers have to
 * run for it to resolve.
 */
#include "arena/effects.hpp"

#include <cmath>

namespace arena {

namespace {

J coinTemplate(bool withSpin) {
    J o = node("Coin");
    addComp(o, sphereCollider(0.7f, {0, 0, 0}, true));
    if (withSpin) addComp(o, comp("CoinRotate"));
    // Disc, face and mark share one centre with depths 0.12, 0.14 and 0.16, so each stands 0.01
    // proud of the last on both sides of the coin.
    addChild(o, part("disc", "cylinder", "#e9b824", {0, 0, 0}, {0.8f, 0.12f, 0.8f}, {90, 0, 0}));
    addChild(o, part("face", "cylinder", "#ffd95e", {0, 0, 0}, {0.6f, 0.14f, 0.6f}, {90, 0, 0}));
    addChild(o, part("mark", "box", "#e9b824", {0, 0, 0}, {0.12f, 0.34f, 0.16f}));
    return o;
}

// Four floats in a row: swapped arguments still compile, so keep to the order lifetime, growTo,
// rise, spin.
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
        // Odd puffs shrink to 0.8 of the size and heights cycle through y, y + 0.08 and y + 0.16,
        // so the ring looks uneven. The colours repeat by index, so the list must not be empty.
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
    // The phase of 0.5 radians turns this ring against the smoke, whose first puff sits at angle
    // 0.
    puffs(o, "bit", 6, 0.4f, 0.9f, 0.25f, {"#e74c3c", "#ffb142"}, 0.5f);
    return o;
}

J explosionFx() {
    J o = node("EffectExplosionBuilding");
    // Everything below is in this scaled space: the fire ring's radius of 0.8 comes out as 3.2
    // units.
    scl(o, {4, 4, 4});
    addComp(o, effectFade(1.2f, 3.0f, 4.0f, 40.0f));
    J boom = comp("AudioSource");
    boom["clip"] = "sounds/explosion";
    boom["playOnSetUp"] = true;
    addComp(o, boom);
    // A white-hot core and flames that glow whatever the light, a ring of blast along the
    // ground, debris thrown out and smoke above: readable at a glance on a phone.
    auto glowing = [](J part) {
        // Relies on the drawn mesh being the part's first component; the part's own colour stays.
        part["components"][0]["material"] = "crowd/glow";
        return part;
    };
    addChild(o, glowing(part("core", "sphere", "#fff3b0", {0, 0.8f, 0}, {1.2f, 1.2f, 1.2f})));
    puffs(o, "fire", 7, 0.8f, 0.8f, 0.9f, {"#ff8c1a", "#ffb833", "#ff5a1f"});
    // puffs() returns nothing, so the flames are found again by their name prefix. The smoke is
    // added after this and keeps its ordinary material.
    for (auto& c : o["children"])
        if (c["name"].get<std::string>().rfind("fire", 0) == 0) c = glowing(c);
    addChild(o, glowing(part("blast", "cylinder", "#ffd27a", {0, 0.05f, 0}, {2.6f, 0.04f, 2.6f})));
    for (int i = 0; i < 8; ++i) {
        float a = 0.3f + float(i) * 6.2831853f / 8;
        // Radii cycle through 1.5, 1.75 and 2.0 while heights cycle through four steps, so
        // neighbouring pieces don't line up.
        float r = 1.5f + 0.25f * float(i % 3);
        addChild(o, part("debris" + std::to_string(i), "box", i % 2 ? "#5b4a3f" : "#8c7b6b",
                         {r * std::cos(a), 0.5f + 0.3f * float(i % 4), r * std::sin(a)},
                         {0.12f, 0.09f, 0.15f}, {25.0f * float(i), 40.0f * float(i), 0}));
    }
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

}  // namespace

void writeEffects(Writer& w) {
    w.resource("Coin", coinTemplate(true));
    w.resource("eat_fx", eatFx());
    w.resource("dead_fx", deadFx());
    w.resource("effect/EffectExplosionBuilding", explosionFx());
    // Crowd templates refer to this path and the dust's as plain strings, so a rename here has to
    // be made there too.
    w.resource("effect/EffectPop", popFx());
    w.resource("effect/EffectDust", dustFx());
}

}  // namespace arena

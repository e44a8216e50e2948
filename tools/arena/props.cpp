/*
 * Holds the tables of street props and buildings, and turns their rows into template files. A prop
 * is pure data: prop() starts from edible() and adds one child per Part, and writeProps repeats
 * that for each colour variant. A building is worked out from its width, height, depth and level
 * by building(), which adds its own collider, body and score component. Both paths end in
 * Writer::resource. To add a prop, add a row; a building whose look depends on its level may also
 * need a change in building().
 */
#include "arena/props.hpp"

#include "arena/palette.hpp"
#include "arena/reach.hpp"

namespace arena {

namespace {

// One coloured primitive of a prop. The colour "$" stands for the variant's colour.
struct Part {
    const char* name;
    const char* shape;
    const char* colour;
    // Centre, scale and rotation in degrees, in the prop's own space. A rotation left out stays
    // zero, and part() then writes none.
    V3 p, s, r = {};
};

struct PropKind {
    const char* path;  // a kind with variants writes PATH0, PATH1, ...
    const char* name;  // kept in every copy's name: the edible object reads it
    int level;
    V3 size;  // the footprint and height of its solid shape
    std::vector<Part> parts;
    // Left empty, the kind is saved once under its plain path. Otherwise there is one file per
    // colour, and the parts marked "$" take that colour.
    std::vector<std::string> variants = {};
};

using namespace pal;
// The quarter turn about z lays the cylinder's y axis along x. A wheel scaled {0.7, 0.25, 0.7} is
// therefore 0.7 across and 0.25 wide.
constexpr V3 kSide{0, 0, 90};  // a cylinder on its side: wheels, nozzles

const std::vector<PropKind> kProps = {
    {"props/cone",
     "Cone",
     0,
     {0.5f, 0.75f, 0.5f},
     {{"base", "box", tyre, {0, 0.04f, 0}, {0.55f, 0.08f, 0.55f}},
      {"body", "cone", "#f26a1b", {0, 0.42f, 0}, {0.45f, 0.7f, 0.45f}},
      {"band", "cylinder", "#f5f5f5", {0, 0.42f, 0}, {0.3f, 0.1f, 0.3f}}}},
    {"props/hydrant",
     "Hydrant",
     0,
     {0.5f, 0.8f, 0.5f},
     {{"body", "cylinder", "#d8322a", {0, 0.35f, 0}, {0.34f, 0.7f, 0.34f}},
      {"cap", "sphere", "#d8322a", {0, 0.72f, 0}, {0.34f, 0.25f, 0.34f}},
      {"nozzles", "cylinder", "#b02620", {0, 0.45f, 0}, {0.14f, 0.56f, 0.14f}, kSide}}},
    {"props/bin",
     "Bin",
     0,
     {0.65f, 1.0f, 0.65f},
     {{"body", "cylinder", "#3f8f55", {0, 0.45f, 0}, {0.6f, 0.9f, 0.6f}},
      {"lid", "cylinder", "#2f6b40", {0, 0.95f, 0}, {0.66f, 0.1f, 0.66f}}}},
    {"props/bench",
     "Bench",
     0,
     {1.9f, 0.95f, 0.7f},
     {{"seat", "box", wood, {0, 0.45f, 0}, {1.8f, 0.1f, 0.5f}},
      {"back", "box", wood, {0, 0.78f, 0.22f}, {1.8f, 0.4f, 0.08f}},
      {"legL", "box", darkMetal, {-0.75f, 0.22f, 0}, {0.08f, 0.44f, 0.5f}},
      {"legR", "box", darkMetal, {0.75f, 0.22f, 0}, {0.08f, 0.44f, 0.5f}}}},
    {"props/lamp",
     "Lamp",
     0,
     {0.45f, 4.2f, 0.45f},
     {{"pole", "cylinder", darkMetal, {0, 2.0f, 0}, {0.16f, 4.0f, 0.16f}},
      {"head", "box", darkMetal, {0, 4.05f, 0.3f}, {0.3f, 0.15f, 0.8f}},
      {"bulb", "sphere", "#fff2b0", {0, 3.95f, 0.45f}, {0.25f, 0.18f, 0.25f}}}},
    {"props/bush",
     "Bush",
     0,
     {1.3f, 1.0f, 1.3f},
     {{"leaves", "sphere", grassDark, {0, 0.5f, 0}, {1.3f, 1.0f, 1.3f}},
      {"top", "sphere", leafLight, {0.2f, 0.8f, -0.1f}, {0.7f, 0.55f, 0.7f}}}},
    {"props/mailbox",
     "Mailbox",
     0,
     {0.6f, 1.2f, 0.5f},
     {{"post", "box", darkMetal, {0, 0.35f, 0}, {0.12f, 0.7f, 0.12f}},
      {"box", "box", "#2f5fb8", {0, 0.9f, 0}, {0.55f, 0.45f, 0.45f}},
      {"top", "cylinder", "#2f5fb8", {0, 1.12f, 0}, {0.45f, 0.55f, 0.1f}, {90, 0, 0}}}},
    {"props/tree",
     "Tree",
     1,
     {1.8f, 5.0f, 1.8f},
     {{"trunk", "cylinder", trunk, {0, 1.2f, 0}, {0.4f, 2.4f, 0.4f}},
      {"crown", "sphere", leaf, {0, 3.4f, 0}, {2.6f, 2.6f, 2.6f}},
      {"crownTop", "sphere", leafLight, {0.3f, 4.3f, 0.2f}, {1.5f, 1.4f, 1.5f}}}},
    {"props/pine",
     "Pine",
     1,
     {1.8f, 5.5f, 1.8f},
     {{"trunk", "cylinder", trunk, {0, 0.6f, 0}, {0.35f, 1.2f, 0.35f}},
      {"low", "cone", grassDark, {0, 2.2f, 0}, {2.4f, 2.4f, 2.4f}},
      {"high", "cone", leaf, {0, 3.9f, 0}, {1.7f, 2.2f, 1.7f}}}},
    {"props/car",
     "Car",
     1,
     {1.9f, 1.6f, 4.1f},
     {{"body", "box", "$", {0, 0.65f, 0}, {1.8f, 0.7f, 4.0f}},
      {"cabin", "box", "$", {0, 1.25f, -0.2f}, {1.6f, 0.6f, 2.1f}},
      {"windows", "box", glassDark, {0, 1.25f, -0.2f}, {1.64f, 0.42f, 2.0f}},
      {"wheel0", "cylinder", tyre, {-0.85f, 0.35f, -1.3f}, {0.7f, 0.25f, 0.7f}, kSide},
      {"wheel1", "cylinder", tyre, {-0.85f, 0.35f, 1.3f}, {0.7f, 0.25f, 0.7f}, kSide},
      {"wheel2", "cylinder", tyre, {0.85f, 0.35f, -1.3f}, {0.7f, 0.25f, 0.7f}, kSide},
      {"wheel3", "cylinder", tyre, {0.85f, 0.35f, 1.3f}, {0.7f, 0.25f, 0.7f}, kSide},
      {"lights", "box", "#fff4c2", {0, 0.72f, 2.0f}, {1.5f, 0.16f, 0.04f}}},
     kCarColours},
    {"props/phonebooth",
     "PhoneBooth",
     1,
     {1.1f, 2.5f, 1.1f},
     {{"frame", "box", "#c92a2a", {0, 1.2f, 0}, {1.0f, 2.4f, 1.0f}},
      {"glass", "box", glass, {0, 1.25f, 0}, {1.04f, 1.6f, 0.8f}},
      {"roof", "box", "#a32020", {0, 2.45f, 0}, {1.1f, 0.12f, 1.1f}}}},
    {"props/busstop",
     "BusStop",
     1,
     {3.2f, 2.6f, 1.4f},
     {{"roof", "box", metal, {0, 2.5f, 0}, {3.2f, 0.12f, 1.4f}},
      {"back", "box", glass, {0, 1.3f, 0.6f}, {3.0f, 2.2f, 0.06f}},
      {"postL", "box", darkMetal, {-1.5f, 1.25f, 0.6f}, {0.1f, 2.5f, 0.1f}},
      {"postR", "box", darkMetal, {1.5f, 1.25f, 0.6f}, {0.1f, 2.5f, 0.1f}},
      {"seat", "box", wood, {0, 0.5f, 0.35f}, {2.6f, 0.08f, 0.4f}}}},
    {"props/kiosk",
     "Kiosk",
     2,
     {3.2f, 3.4f, 3.2f},
     {{"booth", "box", "#f3ead7", {0, 1.3f, 0}, {3.0f, 2.6f, 3.0f}},
      {"counter", "box", wood, {0, 1.0f, 1.55f}, {2.6f, 0.15f, 0.3f}},
      {"window", "box", glassDark, {0, 1.7f, 1.52f}, {2.4f, 1.0f, 0.04f}},
      {"awning", "wedge", "$", {0, 2.85f, 1.7f}, {3.2f, 0.5f, 0.9f}},
      {"roof", "box", "$", {0, 2.7f, 0}, {3.2f, 0.2f, 3.2f}},
      {"sign", "box", "#fbfbfb", {0, 3.15f, 0}, {2.0f, 0.5f, 0.3f}}},
     {"#e74c3c", "#2e86de", "#27ae60"}},
    {"props/van",
     "Van",
     2,
     {2.2f, 2.6f, 5.6f},
     {{"body", "box", "$", {0, 1.35f, -0.4f}, {2.1f, 2.1f, 4.4f}},
      {"cab", "box", "$", {0, 1.0f, 2.3f}, {2.1f, 1.4f, 1.0f}},
      {"windscreen", "box", glassDark, {0, 1.45f, 2.55f}, {1.9f, 0.6f, 0.55f}},
      {"wheel0", "cylinder", tyre, {-0.95f, 0.4f, -1.8f}, {0.8f, 0.3f, 0.8f}, kSide},
      {"wheel1", "cylinder", tyre, {-0.95f, 0.4f, 1.9f}, {0.8f, 0.3f, 0.8f}, kSide},
      {"wheel2", "cylinder", tyre, {0.95f, 0.4f, -1.8f}, {0.8f, 0.3f, 0.8f}, kSide},
      {"wheel3", "cylinder", tyre, {0.95f, 0.4f, 1.9f}, {0.8f, 0.3f, 0.8f}, kSide}},
     {"#ecf0f1", "#d35400", "#2c3e50"}},
    {"props/bus",
     "Bus",
     2,
     {2.6f, 3.2f, 10.2f},
     {{"body", "box", "#f2b632", {0, 1.7f, 0}, {2.5f, 2.7f, 10.0f}},
      {"windows", "box", glassDark, {0, 2.2f, 0.3f}, {2.56f, 0.9f, 8.6f}},
      {"stripe", "box", "#d4541e", {0, 1.3f, 0}, {2.56f, 0.25f, 10.04f}},
      {"wheel0", "cylinder", tyre, {-1.15f, 0.45f, -3.4f}, {0.9f, 0.3f, 0.9f}, kSide},
      {"wheel1", "cylinder", tyre, {-1.15f, 0.45f, 3.4f}, {0.9f, 0.3f, 0.9f}, kSide},
      {"wheel2", "cylinder", tyre, {1.15f, 0.45f, -3.4f}, {0.9f, 0.3f, 0.9f}, kSide},
      {"wheel3", "cylinder", tyre, {1.15f, 0.45f, 3.4f}, {0.9f, 0.3f, 0.9f}, kSide}}},
    // The water stands a little proud of the rim, so the two faces never fight.
    {"props/fountain",
     "Fountain",
     2,
     {4.2f, 2.6f, 4.2f},
     {{"basin", "cylinder", stone, {0, 0.35f, 0}, {4.2f, 0.7f, 4.2f}},
      {"water", "cylinder", water, {0, 0.68f, 0}, {3.7f, 0.08f, 3.7f}},
      {"column", "cylinder", stone, {0, 1.3f, 0}, {0.5f, 1.6f, 0.5f}},
      {"bowl", "cylinder", stone, {0, 2.1f, 0}, {1.6f, 0.25f, 1.6f}},
      {"spray", "sphere", "#a8e1ff", {0, 2.45f, 0}, {0.9f, 0.6f, 0.9f}}}},
};

J prop(const PropKind& k, const std::string& variant) {
    J o = edible(k.name, k.level, k.size);
    for (auto& p : k.parts) {
        // The std::string makes this a comparison of text; two const char* would compare
        // addresses. Only a colour that is exactly "$" is replaced, so a kind that uses it has to
        // list variants.
        std::string colour = std::string(p.colour) == "$" ? variant : p.colour;
        addChild(o, part(p.name, p.shape, colour, p.p, p.s, p.r));
    }
    return o;
}

}  // namespace

void writeProps(Writer& w) {
    for (auto& k : kProps) {
        if (k.variants.empty()) {
            w.resource(k.path, prop(k, ""));
            // Without this, nothing changes for an empty list, since the loop below would run zero
            // times; it marks the two cases as exclusive.
            continue;
        }
        // The index becomes the file's suffix, giving props/kiosk0 to props/kiosk2. The node name
        // stays "Kiosk" in each of them.
        for (size_t i = 0; i < k.variants.size(); ++i)
            w.resource(k.path + std::to_string(i), prop(k, k.variants[i]));
    }
}

// ---- Buildings ---------------------------------------------------------------------------

const std::vector<BuildingKind> kBuildings = {
    {"BuildingHouse", 3, 6, 5, 6, false},           {"BuildingShop", 4, 7.5f, 7, 7.5f, true},
    {"BuildingApartment", 5, 8.5f, 12, 8.5f, true}, {"BuildingOffice", 6, 9, 18, 9, true},
    {"BuildingTower", 7, 9, 26, 9, true},           {"BuildingSkyscraper", 8, 12, 34, 12, true},
    {"BuildingHighRise", 9, 14, 44, 14, true},      {"BuildingLandmark", 10, 16, 58, 16, true},
};

J building(const BuildingKind& k, const std::string& colour) {
    J o = node(k.name);
    // The body is a unit box centred on the root, so half of it lies below y = 0. Doubling the
    // height puts the roof at the right level: a house with h = 5 gets a y scale of 10, and its
    // top at local 0.5 is 5 m up.
    const float H = 2 * k.h;  // root y scale
    scl(o, {k.w, H, k.d});
    addComp(o, meshR("box", colour));
    // In the root's scaled space the visible body runs from y = 0 to 0.5; the shape from the
    // level's reach to just under the roof.
    const float bottom = reachGate(k.level) / H, top = 0.5f - 0.05f / H;
    // The shape covers the whole footprint, and its centre is the midpoint between bottom and top.
    // The level's reach has to stay below k.h - 0.05, or the height would turn negative.
    addComp(o, boxCollider({1, top - bottom, 1}, {0, (bottom + top) / 2, 0}));
    addComp(o, rigidbody());
    addComp(o, objScoreComp(k.level));
    // Converts metres to the root's y units, for heights and for sizes alike. In a house,
    // local(2.2f) is 0.22, which the root's scale of 10 turns back into 2.2 m. Offsets in x and z
    // are written directly as fractions of the width and depth, with the walls at 0.5.
    auto local = [&](float worldY) { return worldY / H; };
    // The house returns early, so the glass bands, coping and roof extras below apply only to the
    // other kinds.
    if (k.level == 3) {
        // A house: door, two windows and a pitched roof.
        addChild(o, part("door", "box", pal::wood, {0, local(1.1f), 0.505f},
                         {0.2f, local(2.2f), 0.02f}));
        // Centred at 2.8 m and 1.2 m tall, the windows span 2.2 to 3.4 m. At z 0.505 and 0.02 deep
        // they reach from 0.495 to 0.515, so they are set into the wall and stick out of it.
        addChild(o, part("windowL", "box", pal::glass, {-0.3f, local(2.8f), 0.505f},
                         {0.22f, local(1.2f), 0.02f}));
        addChild(o, part("windowR", "box", pal::glass, {0.3f, local(2.8f), 0.505f},
                         {0.22f, local(1.2f), 0.02f}));
        // Wedges rise toward -z: the front half unturned, the back half turned round.
        addChild(o, part("roofA", "wedge", "#b5523b", {0, local(k.h + 1.0f), 0.25f},
                         {1.08f, local(2.0f), 0.54f}));
        // Each half is 0.54 deep and centred 0.25 from the middle, so the two overlap by 0.04 at
        // the ridge and overhang the walls by 0.02. They are 2 m high and start at the top of the
        // body.
        addChild(o, part("roofB", "wedge", "#b5523b", {0, local(k.h + 1.0f), -0.25f},
                         {1.08f, local(2.0f), 0.54f}, {0, 180, 0}));
        return o;
    }
    // Floors of glass: a band every 3 m, slightly proud of the walls. The glass lets a
    // little light through, so a shark behind a see-through building stays in view.
    int floors = int(k.h / 3.0f);
    for (int f = 0; f < floors; ++f) {
        // Band centres lie 1.6, 4.6, 7.6 m up and so on. An office 18 m high has six, the last at
        // 16.6 m with its upper edge at 17.3 m.
        float y = 1.6f + 3.0f * float(f);
        if (y + 0.8f > k.h - 0.4f) break;
        J band = part("floor" + std::to_string(f), "box", f % 2 ? pal::glass : pal::glassDark,
                      {0, local(y), 0}, {1.02f, local(1.4f), 1.02f});
        // part() adds just one component, the mesh renderer, so index 0 is the right one. The
        // material has to be set before addChild, which stores a copy of the band.
        band["components"][0]["material"] = "city/glass";
        addChild(o, band);
    }
    // The awning spans 2.8 to 3.6 m, in the gap between the first band, which ends at 2.3 m, and
    // the second, which starts at 3.9 m.
    if (k.level == 4) {
        // A shop: an awning over the shop window.
        addChild(o, part("awning", "wedge", "#d9463b", {0, local(3.2f), 0.56f},
                         {0.9f, local(0.8f), 0.14f}));
    }
    // The roof is the body's own top face; a low coping runs round its edge.
    const float rimX = 0.4f / k.w, rimZ = 0.4f / k.d, rimY = local(k.h + 0.15f);
    // Dividing 0.4 by the width or depth keeps the coping 0.4 m thick on every building. It is
    // centred on the wall line, half inside and half outside, and rises from the roof to 0.3 m
    // above it.
    addChild(o, part("copingN", "box", "#6f7379", {0, rimY, 0.5f}, {1.04f, local(0.3f), rimZ}));
    addChild(o, part("copingS", "box", "#6f7379", {0, rimY, -0.5f}, {1.04f, local(0.3f), rimZ}));
    addChild(o, part("copingE", "box", "#6f7379", {0.5f, rimY, 0}, {rimX, local(0.3f), 1.04f}));
    addChild(o, part("copingW", "box", "#6f7379", {-0.5f, rimY, 0}, {rimX, local(0.3f), 1.04f}));
    // The tank and antenna are divided by the footprint for the same reason: the root's scale
    // would otherwise stretch a 2 m tank to 2 m times the building's width.
    if (k.flatRoofExtras) {
        addChild(o, part("tank", "cylinder", pal::metal, {0.25f, local(k.h + 1.2f), -0.2f},
                         {2.0f / k.w, local(2.0f), 2.0f / k.d}));
        // Levels 7 and up get an 8 m mast that starts at roof height.
        if (k.level >= 7)
            addChild(o, part("antenna", "cylinder", "#d0d0d0", {-0.2f, local(k.h + 4.0f), 0.1f},
                             {0.3f / k.w, local(8.0f), 0.3f / k.d}));
        // The crown is a band round the top of the body, from 1.6 to 0.4 m below the roof. At 1.05
        // wide it stands further out than the glass at 1.02, so it stays visible.
        if (k.level >= 9)
            addChild(o, part("crown", "box", "#f1d77a", {0, local(k.h - 1.0f), 0},
                             {1.05f, local(1.2f), 1.05f}));
    }
    return o;
}

void writeBuildings(Writer& w) {
    // The path must match the material name that building() sets on its bands. The double braces
    // after "floats" make an object with one key; single braces would give an array of two values.
    w.material("city/glass", J{{"shader", "transparent"},
                               {"color", J::array({1, 1, 1, 0.78f})},
                               {"floats", {{"specular", 0.6f}}}});
    // One template per kind, in the first palette colour; the palette's other entries are not used
    // here.
    for (auto& k : kBuildings)
        w.resource(std::string("city/") + k.name, building(k, pal::kBuildingColours[0]));
}

}  // namespace arena

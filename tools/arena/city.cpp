/*
 * Builds the arena as one tree of J nodes, placing streets, blocks, props and spawn points by
 * arithmetic on a fixed grid and picking variants with the caller's random generator. buildCity
 * makes one City, runs build() and then reads its two tallies. build() first runs the placing
 * passes, which drop their nodes into container members, and hangs those on the arena afterwards.
 * The block pass also records the middle fountains that the light pass needs. The draws share one
 * sequence, so adding, removing or moving a draw changes the random choices after it.
 */
#include "arena/city.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "arena/palette.hpp"
#include "arena/props.hpp"
#include "arena/reach.hpp"

namespace arena {

namespace {

constexpr float kHalf = kArenaHalf;
// The two half-widths add up to half the grid step of 32: 4 + 12 = 16. If one changes, the other
// or the step in streetCentre and blockCentre has to follow, or blocks overlap the road or leave
// gaps.
constexpr float kStreetHalf = 4;
constexpr float kBlockHalf = 12;
constexpr int kGunPoints = 40;           // the gunman spawner needs up to 40 at high stages
constexpr float kGunFreeRadius = 26.0f;  // no gunman starts this close to the player

float streetCentre(int i) {
    return -96.0f + 32.0f * float(i);
}  // i = 0..6
// Block j lies between streets j and j + 1: block 0 is centred on -80, midway between -96 and -64.
// The same values serve for x and z.
float blockCentre(int j) {
    return -80.0f + 32.0f * float(j);
}  // j = 0..5

// One object serves one build(): the name counters, tallies and fountain list only grow, and
// nothing resets them. The generator is held by reference and must outlive the object.
class City {
public:
    explicit City(chomp::Random& rng) : rng_(rng) {}

    J build() {
        J arena = node("Arena");
        addChild(arena, ground());
        addChild(arena, walls());
        streets_ = node("Streets");
        props_ = node("Props");
        buildings_ = node("Buildings");
        blocks_ = node("Blocks");
        crowdPoints_ = node("CrowdPoints");
        // Has the same name as blocks_ but another parent, so the two are reached as Arena/Blocks
        // and Arena/CrowdPoints/Blocks.
        blockCrowd_ = node("Blocks");
        pavementCrowd_ = node("Pavements");
        for (int i = 0; i <= 6; ++i) streetLines(i);
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k) block(j, k);
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j < 6; ++j) {
                // Each (i, j) is used twice, once for street i running along x and once for street
                // i running along z.
                streetSegment(true, i, j);
                streetSegment(false, i, j);
            }
        roadworks();
        // The containers are hung on the arena only when full, so the result does not depend on
        // whether addChild copies. For the same reason the two crowd groups go into crowdPoints_
        // before it goes into the arena.
        addChild(arena, streets_);
        addChild(arena, blocks_);
        addChild(arena, props_);
        addChild(arena, buildings_);
        addChild(crowdPoints_, blockCrowd_);
        addChild(crowdPoints_, pavementCrowd_);
        addChild(arena, crowdPoints_);
        addChild(arena, gunPoints());
        addChild(arena, bunkerPoints());
        addChild(arena, bombs());
        // Reads the list that block() fills, so an earlier call would give an empty Lights node.
        addChild(arena, fountainLights());
        addChild(arena, spawnPoints());
        addChild(arena, outskirts());
        return arena;
    }

    int edibleCount() const { return edibles_; }
    int buildingCount() const { return buildingsPlaced_; }

private:
    float uniform(float a, float b) { return rng_.rangeFloat(a, b); }
    // Callers use the result as an index into n things, so the upper bound of rangeInt has to be
    // exclusive, and n must be at least 1.
    int pick(int n) { return rng_.rangeInt(0, n); }
    bool chance(float p) { return uniform(0, 1) < p; }
    template <class T>
    const T& oneOf(const std::vector<T>& v) {
        return v[size_t(pick(int(v.size())))];
    }

    // A new base starts at 0 in the map, so the first name ends in _1. Different templates under
    // one base share the count, as the trees and pines in a park do.
    std::string uniqueName(const std::string& base) {
        return base + "_" + std::to_string(++counts_[base]);
    }

    // A copy of a template, named after its kind (which keeps the words Edible reads).
    J instance(const std::string& tmpl, const std::string& base, V3 p, float yaw) {
        J o = node(uniqueName(base));
        o["template"] = tmpl;
        at(o, p);
        if (yaw != 0) rot(o, {0, yaw, 0});
        return o;
    }
    // Adds one to the edible tally for each call. Bombs go through instance() directly and so stay
    // out of it.
    void prop(const std::string& tmpl, const std::string& base, V3 p, float yaw = 0) {
        addChild(props_, instance(tmpl, base, p, yaw));
        ++edibles_;
    }
    // Raises both tallies, so edibleCount() includes the buildings. The colour is drawn per
    // instance, which lets copies of one template differ.
    void buildingAt(const BuildingKind& k, V3 p, float yaw) {
        J o = instance(std::string("city/") + k.name, k.name, p, yaw);
        J colour = comp("MeshRenderer");
        colour["color"] = oneOf(pal::kBuildingColours);
        addComp(o, colour);
        addChild(buildings_, o);
        ++edibles_;
        ++buildingsPlaced_;
    }
    // The drawn index goes straight into the path, so each entry of kCarColours needs a template
    // of that number, from props/car0 up.
    void car(V3 p, float yaw) {
        prop("props/car" + std::to_string(pick(int(pal::kCarColours.size()))), "Car", p, yaw);
    }

    J ground() {
        J g = node("Ground");
        // 204 units each way, to reach the walls' outer faces at 102. The collider is centred half
        // a unit down, which puts its top at y = 0, level with the plane.
        scl(g, {2 * kHalf + 4, 1, 2 * kHalf + 4});
        addComp(g, texturedR("plane", "city/asphalt"));
        addComp(g, boxCollider({1, 1, 1}, {0, -0.5f, 0}));
        return g;
    }

    J walls() {
        J w = node("Walls");
        // The length covers the thickness at both ends, 200 + 4 = 204, so the walls overlap at the
        // corners and leave no gap.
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
            // A hazard stripe near the top, standing 5 cm proud of every face and stopping
            // short of the top: no face of it lies in a face of the wall, so the two never
            // fight for depth, even far off.
            auto proud = [](float size) { return 1 + 0.1f / size; };
            // The stripe's sizes are relative to the wall it hangs on, so the fixed 0.1 is divided
            // by the wall's size: at a thickness of 2 the factor is 1.05, or 2.1 units. In height
            // it runs from about 3.83 to 4.28, under the wall's top at 4.5.
            addChild(o, part("stripe", "box", pal::hazard, {0, 0.4f, 0},
                             {proud(s.s.x), 0.1f, proud(s.s.z)}));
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
                // Dashes lie at -7, 0 and 7 from the block's centre. With half a length of 1.8
                // they end 8.8 out, before the crossing that begins at 12.
                float along = b + 7.0f * float(d);
                addChild(streets_, part(uniqueName("Dash"), "box", pal::lane, {along, 0.01f, c},
                                        {3.6f, 0.02f, 0.25f}));
                addChild(streets_, part(uniqueName("Dash"), "box", pal::lane, {c, 0.01f, along},
                                        {0.25f, 0.02f, 3.6f}));
            }
        }
        if (i < 2 || i > 4) return;
        // Each k marks two arms at crossing (i, k), on the street along z, and two at (k, i), on
        // the street along x. Once i and k have both run from 2 to 4, the nine middle crossings
        // have all four arms marked.
        for (int k = 2; k <= 4; ++k) {
            float o = streetCentre(k);
            for (int s = -2; s <= 2; ++s) {
                float off = 1.4f * float(s);
                for (float side : {-1.0f, 1.0f}) {
                    // Zebras lie 0.002 higher than the dashes. A stripe reaches 7.3 from the
                    // crossing's centre and the nearest dash starts at 7.2, so at equal height
                    // their tops would fight for depth where they overlap.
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
            // Walks the lane from 9 before the block's centre to 9 past it. Each branch must move
            // u on, or the loop would not end: a vehicle by the room it needs, the last branch by
            // an empty stretch of 3 to 6.
            float u = b - 9.0f;
            while (u < b + 9.0f) {
                // One draw decides: below 0.32 a car, below 0.40 a van, below 0.44 a bus. Buses
                // keep to the middle streets and the two middle segments of the others; elsewhere
                // their share becomes empty road.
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
            // Five units from the street's centre is one unit in from the kerb. On street 0 the
            // outer side gives -101, past the limit of -99, and is skipped, as is 101 on street 6.
            float edge = c + side * (kStreetHalf + 1.0f);
            if (edge < -kHalf + 1 || edge > kHalf - 1) continue;
            float across = side * (kStreetHalf + 1.0f);
            // Hides the at(node, position) helper inside this loop. It lifts the point onto the
            // sidewalk, because place() returns y = 0.
            auto at = [&](float along) {
                V3 p = place(along, across);
                p.y = kSidewalkTop;
                return p;
            };
            // The yaw turns the lamp's +z towards the road: on the +z side of a street along x it
            // is 180. The bus stop below gets the opposite yaw.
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
            // People on the pavements of the middle of town.
            if (i >= 1 && i <= 5 && j >= 1 && j <= 4 && chance(0.3f))
                crowdPoint(at(b - 2.5f), pavementCrowd_);
        }
    }

    // A few rows of cones where the road is being mended.
    void roadworks() {
        const std::pair<int, int> spots[] = {{1, 2}, {4, 1}, {2, 5}, {5, 3}, {3, 0}, {0, 4}};
        for (auto [i, j] : spots) {
            float c = streetCentre(i), b = blockCentre(j);
            // The parity of the pair picks the direction: (5, 3) sums to 8, so its cones run along
            // x at z = 63, while (1, 2) sums to 3 and runs along z.
            bool alongX = (i + j) % 2 == 0;
            for (int n = 0; n < 5; ++n) {
                float along = b - 4.0f + 2.0f * float(n);
                V3 p = alongX ? V3{along, 0, c - 1.0f} : V3{c - 1.0f, 0, along};
                prop("props/cone", "Cone", p);
            }
        }
    }

    // Stands on y = 0 with its upper face at `top`. The interior lies within the sidewalk plate's
    // area, so it shows only if kInteriorTop is higher than kSidewalkTop.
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
        // Distance from the city's centre in blocks, by the larger axis: 0.5 for the 4 middle
        // blocks, 1.5 for the 12 around them and 2.5 for the outer 20.
        float ring = std::max(std::fabs(float(j) - 2.5f), std::fabs(float(k) - 2.5f));
        J b = node("Block_" + std::to_string(j) + "_" + std::to_string(k));
        plate(b, "sidewalk", cx, cz, kBlockHalf, kSidewalkTop, pal::sidewalk);
        bool corner = ring > 2 && std::fabs(float(j) - 2.5f) > 2 && std::fabs(float(k) - 2.5f) > 2;
        // A park (a lawn) or a paved block, filled by `paved` when it is not a park.
        auto parkOr = [&](bool park, auto paved) {
            if (park) {
                lawn(b, cx, cz);
                parkBlock(b, cx, cz);
            } else {
                plate(b, "interior", cx, cz, kBlockHalf - 2, kInteriorTop, pal::paving);
                paved();
            }
        };
        if (ring < 1) {
            // Blocks (2, 2) and (3, 3) become parks, (2, 3) and (3, 2) plazas.
            parkOr((j + k) % 2 == 0, [&] { plazaBlock(b, cx, cz); });
        } else if (ring < 2) {
            // In this ring the sum is a multiple of 5 only at (1, 1), which gives 10, and at (4,
            // 4), which gives 40. The other ten blocks are residential.
            parkOr((j * 7 + k * 3) % 5 == 0, [&] { residentialBlock(cx, cz); });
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
                // The shift of up to 0.15 is 1.5 units, so a tree stays between 4.5 and 7.5 from
                // each path's centre line, well off paths that are 1.2 to a side.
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
        crowdPoint(in(cx, cz, uniform(-0.3f, 0.3f), uniform(-0.9f, -0.7f)));
        // True only for blocks centred on 16 or -16. The parks at (1, 1) and (4, 4) are centred 48
        // out on each axis, so their fountains get no light.
        if (std::fabs(cx) < 20 && std::fabs(cz) < 20) fountains_.push_back(in(cx, cz, 0, 0));
        crowdPoint(in(cx, cz, uniform(-0.9f, -0.6f), uniform(-0.3f, 0.3f)));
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
            // Converts the angle to degrees and to a yaw measured from +z, so each bench's +z
            // points away from the fountain: the one at 45 degrees gets a yaw of 45.
            prop("props/bench", "Bench", p, -a * 57.29578f + 90.0f);
        }
        for (float u : {-0.85f, 0.85f})
            for (float v : {-0.2f, 0.2f}) prop("props/tree", "Tree", in(cx, cz, u, v));
        prop("props/bin", "Bin", in(cx, cz, 0.3f, 0.05f));
        prop("props/bin", "Bin", in(cx, cz, -0.3f, -0.05f));
        prop("props/mailbox", "Mailbox", in(cx, cz, -0.75f, -0.75f));
        for (int n = 0; n < 3; ++n) prop("props/cone", "Cone", in(cx, cz, 0.1f * float(n), -0.55f));
        crowdPoint(in(cx, cz, -0.3f, 0.3f));
        crowdPoint(in(cx, cz, 0.4f, -0.3f));
        if (std::fabs(cx) < 20 && std::fabs(cz) < 20) fountains_.push_back(in(cx, cz, 0, 0));
    }

    void residentialBlock(float cx, float cz) {
        for (float v : {-0.5f, 0.5f}) {
            // Turns each building's +z away from the block's middle, so the two rows stand back to
            // back.
            float yaw = v > 0 ? 0.0f : 180.0f;
            for (float u : {-0.5f, 0.5f}) {
                // Positions in kBuildings matter: 0 and 1 are used here, 2 to 7 in downtownBlock.
                // Reordering the table moves kinds to other districts, and it needs at least eight
                // entries.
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
        crowdPoint(in(cx, cz, 0.0f, 0.25f));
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
            // One building of kind 5 or 6 takes the whole interior, at a random quarter turn.
            // Failing this draw, the block gets four of kinds 2 to 4 instead.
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

    // A crowd spawn point: a crowd spawner puts its stickmen there. The blocks' points (parks,
    // plazas, houses) and the pavements' have a spawner each.
    void crowdPoint(V3 p, J& group) {
        // The number runs on through both groups, so no two crowd points share a name even though
        // their parents differ.
        J o = node("CrowdPoint_" + std::to_string(++crowdCount_));
        at(o, p);
        addChild(group, o);
    }
    void crowdPoint(V3 p) { crowdPoint(p, blockCrowd_); }

    // The gunmen's spawn points, on the corners of the blocks' sidewalks away from where the
    // player starts. The spawner fills the first ones at low stages, so they are ordered
    // farthest first: every leading run of the list is spread over the whole city.
    J gunPoints() {
        std::vector<V3> free;
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k)
                for (float u : {-1.0f, 1.0f})
                    for (float v : {-1.0f, 1.0f}) {
                        V3 p{blockCentre(j) + u * (kBlockHalf - 1), kSidewalkTop,
                             blockCentre(k) + v * (kBlockHalf - 1)};
                        // Of the 144 corners this drops just the four at 5 units on both axes,
                        // about 7 from the centre. The next nearest, such as (5, 27), are 27.5
                        // away and stay.
                        if (std::hypot(p.x, p.z) > kGunFreeRadius) free.push_back(p);
                    }
        // The one random choice here; the points after it follow from it. The list must not be
        // empty.
        std::vector<V3> chosen = {free[size_t(pick(int(free.size())))]};
        while (chosen.size() < size_t(kGunPoints)) {
            size_t best = 0;
            float bestD = -1;
            for (size_t n = 0; n < free.size(); ++n) {
                // Ends up as the distance to the nearest chosen point, and the free point with the
                // largest such distance wins, the first one on a tie. A chosen point scores 0, so
                // it is not taken twice while others remain; there are 140 for 40 places.
                float d = 1e9f;
                for (auto& c : chosen)
                    d = std::min(d, std::hypot(free[n].x - c.x, free[n].z - c.z));
                if (d > bestD) {
                    bestD = d;
                    best = n;
                }
            }
            chosen.push_back(free[best]);
        }
        J g = node("GunPoints");
        for (size_t n = 0; n < chosen.size(); ++n) {
            // Numbers follow the order of choice. Sorting or shuffling the list would lose the
            // even spread of its leading runs.
            J o = node("GunPoint_" + std::to_string(n + 1));
            at(o, chosen[n]);
            addChild(g, o);
        }
        return g;
    }

    // Ten bunker spawn points in the middle of streets of the outer rings; a bunker stands
    // on its own tower, so the spawn point only gives its place on the ground.
    J bunkerPoints() {
        const std::pair<int, int> spots[] = {{1, 0}, {1, 2}, {1, 3}, {1, 5}, {5, 0},
                                             {5, 2}, {5, 3}, {5, 5}, {3, 0}, {3, 5}};
        J g = node("BunkerPoints");
        int n = 0;
        for (auto [i, j] : spots) {
            J o = node("BunkerPoint_" + std::to_string(++n));
            at(o, {streetCentre(i), 0, blockCentre(j)});
            addChild(g, o);
        }
        return g;
    }

    // A handful of bombs on the streets' centre lines, between the lanes, out of the middle
    // of town where a new player starts.
    J bombs() {
        const std::pair<int, int> spots[] = {{1, 1}, {5, 4}, {1, 4}, {5, 1}, {2, 0}};
        J g = node("Bombs");
        for (auto [i, j] : spots) {
            bool alongX = (i + j) % 2 == 0;
            // (1, 1) has an even sum and gives (-48, -64); (5, 4) has an odd one and gives (64,
            // 48). None of the five falls on a bunker point, which a new pair should be checked
            // for.
            V3 p = alongX ? V3{blockCentre(j), 0, streetCentre(i)}
                          : V3{streetCentre(i), 0, blockCentre(j)};
            addChild(g, instance("props/bomb", "Bomb", p, 0));
        }
        return g;
    }

    // Coloured lights over the fountains of the middle blocks; each draws its colour.
    J fountainLights() {
        J g = node("Lights");
        int n = 0;
        for (V3 f : fountains_) {
            std::string name = "FountainLight_" + std::to_string(++n);
            J o = node(name);
            at(o, {f.x, 4.5f, f.z});
            J l = comp("Light");
            l["kind"] = 1;
            l["color"] = "#ffffff";
            l["intensity"] = 1.4f;
            l["range"] = 18.0f;
            addComp(o, l);
            J rc = comp("RandomColor");
            // A full path from the root, so renaming the arena, the Lights node or the light
            // itself would break the link.
            rc["light"] = "Arena/Lights/" + name;
            rc["colorList"] = J::array({"#ff5a5a", "#5ab4ff", "#ffd24a", "#7dff7a", "#d77dff"});
            addComp(o, rc);
            addChild(g, o);
        }
        return g;
    }

    // Rival spawn points at the crossings round the one where the player starts, and one
    // crossing further out along the two middle streets: rivals graze where the player
    // goes, so they meet it on screen within the match.
    J spawnPoints() {
        J g = node("SpawnPoints");
        int n = 0;
        for (int i = 1; i <= 5; ++i)
            for (int k = 1; k <= 5; ++k) {
                // The ring is the 8 crossings next to the centre; the spokes are the 4 that lie 64
                // units out on the middle streets. Together they give 12 points.
                bool ring = std::abs(i - 3) <= 1 && std::abs(k - 3) <= 1;
                bool spoke = (i == 3 || k == 3) && std::abs(i - 3) + std::abs(k - 3) == 2;
                if ((i == 3 && k == 3) || !(ring || spoke)) continue;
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
        // The field also runs beneath the arena's own ground at y = 0, so it lies 3 cm lower to
        // keep the two planes from fighting for depth.
        at(field, {0, -0.03f, 0});
        scl(field, {520, 1, 520});
        addComp(field, texturedR("plane", "city/field", "#b9d3a8"));
        addChild(g, field);
        for (int n = 0; n < 72; ++n) {
            // Steps of 5 degrees, shifted by at most 1.7 either way. That is less than half a
            // step, so neighbours never change order.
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

    chomp::Random& rng_;
    J streets_, props_, buildings_, blocks_, crowdPoints_, blockCrowd_, pavementCrowd_;
    int crowdCount_ = 0;
    // Centres of the middle blocks' fountains, added by parkBlock and plazaBlock and read by
    // fountainLights.
    std::vector<V3> fountains_;
    std::map<std::string, int> counts_;
    int edibles_ = 0;
    int buildingsPlaced_ = 0;
};

}  // namespace

J buildCity(chomp::Random& rng, CityStats& stats) {
    City city(rng);
    J arena = city.build();
    // The tallies are zero until build() has run. The braces fill CityStats in declaration order,
    // so swapping its fields would silently swap the numbers.
    stats = {city.edibleCount(), city.buildingCount()};
    return arena;
}

}  // namespace arena

// How often the player loses sight of the shark, over headless autopilot matches: the share
// of frames in which the line from the camera to the shark's body passes through something
// drawn opaque (a building, a vehicle, any prop that is not see-through at that moment), and
// in which the camera stands inside something drawn. Also how many wandering stickmen stand
// inside a building.
//
//   sight_check [--stages 0,4,9,12,20] [--seeds N] [--first-seed N] [--assets DIR] [--blockers]
//
// One line per stage (the saved "CurrentLevel"): frames played, the shark hidden (share of
// frames and the longest run in seconds), the camera inside something opaque, inside a
// building at all (see-through or not), and stickmen inside buildings (at the start and the
// most at one time). --blockers lists what hid the shark, by kind. What counts as hiding is
// the drawn shapes (platform/render/drawn_shape.hpp), never the collision shapes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/harness.hpp"
#include "platform/data/fields.hpp"
#include "platform/data/json.hpp"
#include "platform/render/drawn_shape.hpp"
#include "platform/render/render.hpp"

using namespace chomp;

namespace {

bool has(const std::string& s, const char* word) {
    return s.find(word) != std::string::npos;
}

// A field of the first component of that scene type on the object, as the dump reads it.
Json fieldOf(GameObject* o, const char* type, const char* field) {
    if (!o) return {};
    for (auto& c : o->components())
        if (c->type().name == type)
            if (const FieldDesc* f = c->type().field(field)) return saveField(*f, *c);
    return {};
}

// The outermost ancestor below the scene's grouping objects that carries a tag, or the
// root: what a player would call the thing (a building, a bus, a rival).
GameObject* thingOf(GameObject* o) {
    GameObject* thing = nullptr;
    GameObject* root = o;
    for (GameObject* p = o; p; p = p->parent()) {
        if (p->tag() != "Untagged" && !p->tag().empty()) thing = p;
        root = p;
    }
    return thing ? thing : root;
}

// Meshes that cannot hide the shark from the player: the shark itself, creatures (rivals
// and stickmen, which move and are small), coins, effects and pop-ups, and the flat ground.
bool canHide(GameObject& thing, MeshRenderer& m) {
    const std::string& tag = thing.tag();
    if (tag == "Player" || tag == "enemy" || tag == "score") return false;
    const std::string& n = thing.name();
    if (has(n, "stickman") || has(n, "Coin") || has(n, "Effect") || has(n, "fx") ||
        has(n, "Bullet"))
        return false;
    return m.mesh != "plane";
}

bool faded(MeshRenderer& m) {
    const Material& mat = m.drawnMaterial();
    return mat.shader == int(ShaderKind::LitTransparent) || mat.color.a * m.color.a < 0.99f;
}

struct Stage {
    long frames = 0, hidden = 0, inside = 0, insideBuilding = 0;
    double longestHidden = 0;
    int stickmenAtStart = 0, stickmenMost = 0, stickmen = 0;
    std::map<std::string, long> blockers;
};

std::string kindOf(const std::string& name) {
    std::string k = name.substr(0, name.find('_'));
    return k.empty() ? name : k;
}

// Wandering stickmen whose feet stand inside a building's drawn body.
int stickmenInBuildings(Engine& e, const std::vector<ComponentRef<MeshRenderer>>& buildings,
                        int& all) {
    int n = 0;
    all = 0;
    for (GameObject* o : e.findAllWithTag("obj")) {
        const std::string& name = o->name();
        if (!has(name, "stickmanEnemy") && !has(name, "stickmanGunEnemy")) continue;
        ++all;
        Vec3 feet = o->position() + Vec3(0, 0.3f, 0);
        for (auto& ref : buildings)
            if (MeshRenderer* b = ref.get();
                b && b->isActiveAndEnabled() && drawnShapeHolds(*b, feet)) {
                ++n;
                break;
            }
    }
    return n;
}

void playMatch(int stage, uint64_t seed, const std::string& assets, Stage& out) {
    HarnessOptions ho;
    ho.seed = seed;
    ho.assetsDir = assets;
    Harness h(ho);
    h.store().setInt("CurrentLevel", stage);
    h.engine.setFlag("autopilot", true);
    h.engine.setFlag("headless", true);
    h.loadScene("game");

    // Handles, not pointers: a mesh that goes (an effect, an eaten prop) may leave its
    // memory to the next one made.
    std::vector<ComponentRef<MeshRenderer>> meshes, buildings;
    auto gather = [&] {
        meshes.clear();
        buildings.clear();
        for (GameObject* r : h.engine.roots()) {
            std::vector<MeshRenderer*> all;
            r->getComponentsInChildren(all, true);
            for (MeshRenderer* m : all) {
                GameObject& thing = *thingOf(&m->gameObject());
                if (!canHide(thing, *m)) continue;
                meshes.push_back(ComponentRef<MeshRenderer>(m));
                // A building's body is its root's own mesh.
                if (&thing == &m->gameObject() && has(thing.name(), "Building"))
                    buildings.push_back(ComponentRef<MeshRenderer>(m));
            }
        }
    };
    h.frames(1);
    gather();
    int all = 0;
    int first = stickmenInBuildings(h.engine, buildings, all);
    out.stickmenAtStart = std::max(out.stickmenAtStart, first);
    out.stickmen = std::max(out.stickmen, all);

    const float dt = 1.0f / 60;
    double hiddenRun = 0;
    for (long f = 0; h.engine.time().time < 400; ++f) {
        h.frames(1, dt);
        GameObject* player = h.engine.findWithTag("Player");
        GameObject* manager = h.engine.findWithTag("gameManage");
        GameObject* camObj = h.engine.findWithTag("MainCamera");
        if (!player || !camObj) break;
        Json end = fieldOf(manager, "gameManage", "isEndGame");
        Json over = fieldOf(player, "playerControl", "gameOverDO");
        if ((end.is_boolean() && end.get<bool>()) || (over.is_boolean() && over.get<bool>())) break;
        if (f % 120 == 0) gather();  // effects and coins come and go; the city stays
        Vec3 cam = camObj->position();
        float size = player->localScale().x;
        Vec3 body = player->position() + Vec3(0, 0.3f * size, 0);
        bool hidden = false, inside = false, inBuilding = false;
        std::string by;
        for (auto& ref : meshes) {
            MeshRenderer* m = ref.get();
            if (!m || !m->isActiveAndEnabled()) continue;
            bool opaque = !faded(*m);
            if (opaque && !hidden && drawnShapeCrossesSegment(*m, cam, body)) {
                hidden = true;
                GameObject* thing = thingOf(&m->gameObject());
                by = kindOf(thing->name());
                if (thing != &m->gameObject()) by += "/" + kindOf(m->gameObject().name());
            }
            if (drawnShapeHolds(*m, cam)) {
                if (opaque) inside = true;
                if (has(thingOf(&m->gameObject())->name(), "Building")) inBuilding = true;
            }
        }
        ++out.frames;
        if (hidden) {
            ++out.hidden;
            ++out.blockers[by];
            hiddenRun += dt;
            out.longestHidden = std::max(out.longestHidden, hiddenRun);
        } else {
            hiddenRun = 0;
        }
        out.inside += inside;
        out.insideBuilding += inBuilding;
        if (f % 60 == 0)
            out.stickmenMost =
                std::max(out.stickmenMost, stickmenInBuildings(h.engine, buildings, all));
    }
}

std::vector<int> parseList(const std::string& s) {
    std::vector<int> v;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) v.push_back(std::atoi(item.c_str()));
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> stages = {0, 4, 9, 12, 20};
    int seeds = 4;
    uint64_t firstSeed = 1;
    std::string assets;
    bool listBlockers = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "sight_check: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--stages")
            stages = parseList(value());
        else if (a == "--seeds")
            seeds = std::max(1, std::atoi(value().c_str()));
        else if (a == "--first-seed")
            firstSeed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--assets")
            assets = value();
        else if (a == "--blockers")
            listBlockers = true;
        else {
            std::fprintf(stderr,
                         "usage: sight_check [--stages 0,4,9,12,20] [--seeds N] [--first-seed N] "
                         "[--assets DIR] [--blockers]\n");
            return 2;
        }
    }
    std::printf(
        "stage seeds frames  hidden%%  longest(s)  camera-inside%%  in-building%%  "
        "stickmen-in-buildings(start/most of)\n");
    for (int stage : stages) {
        Stage s;
        for (int k = 0; k < seeds; ++k) playMatch(stage, firstSeed + uint64_t(k), assets, s);
        auto pct = [&](long n) { return s.frames ? 100.0 * double(n) / double(s.frames) : 0.0; };
        std::printf("%5d %5d %6ld %8.2f %11.2f %15.2f %13.2f   %d/%d of %d\n", stage, seeds,
                    s.frames, pct(s.hidden), s.longestHidden, pct(s.inside), pct(s.insideBuilding),
                    s.stickmenAtStart, s.stickmenMost, s.stickmen);
        if (listBlockers)
            for (auto& [kind, n] : s.blockers)
                std::printf("      hidden by %-20s %6ld\n", kind.c_str(), n);
        std::fflush(stdout);
    }
    return 0;
}

// Offscreen pictures of the arena's threats and rewards, as a player would meet them: a
// gunman firing (flash, tracer and aim), the red flash of a hit, an explosion, a crowd, a
// bunker, a bomb, a rival with its ring, the edge wall, a building turned see-through in front
// of the shark, and towers the camera looks through or stands in. For looking at after
// changing the arena.
//
//   SDL_VIDEODRIVER=offscreen arena_shots OUT_DIR [STAGE [WIDTHxHEIGHT]]
//
// Each picture loads the game scene afresh, puts the shark where the thing is in view and
// steps frames until the moment shows (a shot, a see-through building), then saves
// OUT_DIR/NAME.png.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/harness.hpp"
#include "arena/gunman.hpp"
#include "arena/see_through_camera.hpp"
#include "game/progress.hpp"
#include "platform/app/window.hpp"
#include "platform/audio/audio.hpp"
#include "platform/render/render.hpp"
#include "platform/store/store.hpp"
#include "player/camera_follow.hpp"
#include "player/player.hpp"

namespace fs = std::filesystem;
using namespace chomp;

namespace {

GameObject* firstNamed(Engine& e, const std::string& word) {
    GameObject* found = nullptr;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (found) return;
        if (o->activeInHierarchy() && o->name().find(word) != std::string::npos) {
            found = o;
            return;
        }
        for (GameObject* c : o->children()) walk(c);
    };
    for (GameObject* r : e.roots()) walk(r);
    return found;
}

struct Shot {
    const char* name;
    const char* near;                                  // the kind word of what should be in view
    Vec3 offset;                                       // where the shark stands from it
    std::function<bool(Harness&, GameObject&)> ready;  // the moment to take
    int level = 0;                                     // the shark's level: bigger sharks see more
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: arena_shots OUT_DIR [STAGE [WIDTHxHEIGHT]]\n");
        return 2;
    }
    const fs::path out = argv[1];
    const int stage = argc >= 3 ? std::atoi(argv[2]) : 7;
    int width = 540, height = 960;
    if (argc == 4 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "arena_shots: the size is WIDTHxHEIGHT, not %s\n", argv[3]);
        return 2;
    }
    fs::create_directories(out);

    auto flashOn = [](Harness&, GameObject& o) {
        GameObject* f = o.findChild("Muzzle/Flash");
        GameObject* b = firstNamed(o.engine(), "BulletGunEnemy");
        // A little after the shot, so the tracer has left the muzzle.
        return f && f->activeSelf() && b && distance(b->position(), f->position()) > 2.5f;
    };
    auto seeThrough = [](Harness& h, GameObject&) {
        GameObject* cam = h.engine.findWithTag("MainCamera");
        auto* ray = cam ? cam->getComponent<SeeThroughCamera>() : nullptr;
        return ray && ray->hitObj.get() &&
               ray->hitObj->name().find("Building") != std::string::npos;
    };
    // A tall building faded by the sight line alone: its shape starts above the camera.
    auto tallFaded = [](Harness&, GameObject& o) {
        auto* m = o.getComponent<MeshRenderer>();
        return m && m->drawnMaterial().shader == int(ShaderKind::LitTransparent);
    };
    // Two frames after a bullet's hit: the red flash at its brightest.
    auto hit = [hitAt = uint64_t(0)](Harness& h, GameObject&) mutable {
        auto* p = h.engine.findWithTag("Player")->getComponent<Player>();
        if (!hitAt && h.engine.time().time > 1.0) {
            p->TakeDamgePlayer(1);
            hitAt = h.engine.time().frameCount;
        }
        return hitAt && h.engine.time().frameCount >= hitAt + 2;
    };
    // A building's explosion a third of a second in, beside the shark.
    auto boom = [startedAt = -1.0](Harness& h, GameObject&) mutable {
        double now = h.engine.time().time;
        if (startedAt < 0 && now > 1.0) {
            GameObject* p = h.engine.findWithTag("Player");
            h.engine.instantiate(h.engine.loadTemplate("effect/EffectExplosionBuilding"),
                                 p->position() + Vec3(0, 0, 14), identityQuat());
            startedAt = now;
        }
        return startedAt >= 0 && now >= startedAt + 0.2;
    };
    auto after = [](double seconds) {
        return [seconds](Harness& h, GameObject&) { return h.engine.time().time >= seconds; };
    };
    const Shot shots[] = {
        {"gunman", "stickmanGunEnemy", {2, 0, -9}, flashOn},
        {"hit", "stickmanGunEnemy", {2, 0, -9}, hit},
        {"explosion", "WallNorth", {0, 0, -30}, boom},
        {"crowd", "stickmanEnemy", {0, 0, -5}, after(1.5)},
        {"bunker", "ObjectLoCot", {2, 0, 7}, after(2.0), 5},
        {"bomb", "Bomb_", {0, 0, -5}, after(1.0)},
        {"rival", "#enemy", {-3, 0, -6}, after(2.0)},
        {"wall", "WallNorth", {0, 0, -6}, after(1.0)},
        {"seethrough", "BuildingShop", {0, 0, 6.5f}, seeThrough},
        {"tall_faded", "BuildingHighRise", {0, 0, 11}, tallFaded, 4},
        {"landmark_faded", "BuildingLandmark", {0, 0, 12}, tallFaded, 6},
        // A small shark by a landmark's wall: the camera behind it is in the landmark.
        {"camera_in_landmark", "BuildingLandmark", {0, 0, 9}, tallFaded},
    };
    int failed = 0;
    for (auto& s : shots) {
        HarnessOptions ho;
        ho.seed = 7;
        ho.window = WindowOptions{width, height, false, "arena_shots"};
        Harness h(ho);
        Progress progress(h.store());
        progress.setStage(stage);
        // A player past the first stage has seen the first match's hint.
        if (stage > 0) progress.setFirstMatchHintDone();
        Window* window = h.window.get();
        if (!window) {
            std::fprintf(stderr, "arena_shots: no window (try SDL_VIDEODRIVER=offscreen)\n");
            return 1;
        }
        h.loadScene("game");
        h.frames(2);
        // "#tag": the first object with that tag.
        GameObject* thing =
            s.near[0] == '#' ? h.engine.findWithTag(s.near + 1) : firstNamed(h.engine, s.near);
        GameObject* player = h.engine.findWithTag("Player");
        if (!thing || !player) {
            std::fprintf(stderr, "arena_shots: %s: no %s in the scene\n", s.name, s.near);
            ++failed;
            continue;
        }
        if (s.level > 0)
            if (auto* pc = player->getComponent<Player>()) {
                pc->scoreLevel = s.level;
                // The level's size: the camera backs off with it.
                if (pc->scaleNum && size_t(s.level) < pc->scaleNum->size())
                    player->setLocalScale(Vec3((*pc->scaleNum)[size_t(s.level)]));
            }
        bool took = false;
        for (int f = 0; f < 60 * 12 && !took; ++f) {
            // The shark keeps its place by the thing, which may be walking.
            Vec3 at = thing->position();
            player->setPosition({at.x + s.offset.x, 0, at.z + s.offset.z});
            h.frames(1);
            window->present(h.engine);
            if (h.engine.time().time > 0.6 && s.ready(h, *thing)) took = true;
        }
        std::string file = (out / (std::string(s.name) + ".png")).string();
        if (!took) std::fprintf(stderr, "arena_shots: %s: the moment never came\n", s.name);
        if (!window->screenshot(file)) ++failed;
        std::printf("%s%s\n", file.c_str(), took ? "" : " (late)");
    }
    return failed ? 1 : 0;
}

// How rivals and the player meet in one headless match: for tuning the danger of rivals.
//
//   rival_trace STAGE SEED [idle|careless|autopilot] [--every SECONDS] [--assets DIR]
//
// Prints, every few seconds, the player's level and size and each rival's level, size,
// distance to the player, speeds and whether it is chasing; at the end, per rival level
// above the player's, how close a bigger rival came to eating (the distance between centres
// less the difference of the radii: below 0 eats), how often a chase started and how long
// the player had a bigger rival within reach of a chase.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

#include "app/harness.hpp"
#include "match/match_manager.hpp"
#include "platform/data/dump.hpp"
#include "player/player.hpp"
#include "rivals/rival.hpp"

using namespace chomp;

namespace {

const Json* field(const Json& obj, const char* type, const char* name) {
    for (const Json& c : obj["components"])
        if (c["type"] == type) return &c[name];
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: rival_trace STAGE SEED [idle|careless|autopilot] [--every S] "
                     "[--assets DIR]\n");
        return 2;
    }
    int stage = std::atoi(argv[1]);
    uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    std::string mode = "idle";
    double every = 5;
    HarnessOptions ho;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--every" && i + 1 < argc)
            every = std::atof(argv[++i]);
        else if (a == "--assets" && i + 1 < argc)
            ho.assetsDir = argv[++i];
        else
            mode = a;
    }
    ho.seed = seed;
    Harness h(ho);
    h.store().setInt("CurrentLevel", stage);
    h.engine.setFlag("autopilot", mode != "idle");
    h.engine.setFlag("careless", mode == "careless");
    h.engine.setFlag("headless", true);
    h.loadScene("game");

    const float dt = 1.0f / 60;
    const double length = 91;
    double nextPrint = 0;
    int chases = 0;
    double chaseSeconds = 0, biggerNear = 0, biggerNear10 = 0;
    float closest = std::numeric_limits<float>::infinity();  // bigger rivals only
    std::map<const Rival*, bool> chasing;
    std::map<const Rival*, std::pair<int, float>> last;  // level and speedTemp a frame ago
    const bool levelUps = std::getenv("TRACE_LEVELUPS") != nullptr;
    while (h.engine.time().time < length) {
        h.frames(1, dt);
        GameObject* pl = h.engine.findWithTag("Player");
        auto* pc = pl ? pl->getComponent<Player>() : nullptr;
        GameObject* gm = h.engine.findWithTag("gameManage");
        auto* manage = gm ? gm->getComponent<MatchManager>() : nullptr;
        if (!pc) break;
        Vec3 pp = pl->position();
        float ps = pl->localScale().x;
        bool print = h.engine.time().time >= nextPrint;
        if (print) {
            nextPrint += every;
            std::printf("t=%5.1f player L%d size %.2f at (%.0f, %.0f)\n", h.engine.time().time,
                        pc->scoreLevel, ps, pp.x, pp.z);
        }
        bool near = false, near10 = false;
        for (GameObject* r : h.engine.findAllWithTag("enemy")) {
            auto* e = r->getComponent<Rival>();
            if (!e || !r->activeInHierarchy()) continue;
            float d = distance(r->position(), pp);
            float rs = r->localScale().x;
            Json j = dumpObject(*r);
            bool chase = field(j, "enemy", "objToGet")->is_string() &&
                         field(j, "enemy", "objToGet")->get<std::string>() == pl->path();
            if (chase && !chasing[e]) ++chases;
            float st = field(j, "enemy", "speedTemp")->get<float>();
            if (levelUps && last.count(e) && last[e].first != e->scoreLevel)
                std::printf("t=%5.1f %s L%d: speedTemp %.2f a frame before, speed now %.2f\n",
                            h.engine.time().time, e->enemyName.c_str(), e->scoreLevel,
                            last[e].second, e->speed);
            last[e] = {e->scoreLevel, st};
            chasing[e] = chase;
            if (chase) chaseSeconds += dt;
            if (e->scoreLevel > pc->scoreLevel) {
                closest = std::min(closest, d - std::fabs(rs / 2 - ps / 2));
                if (d < 20) near = true;
                if (d < 10) near10 = true;
            }
            if (print)
                std::printf(
                    "   %-12s L%d size %5.2f d %5.1f speed %4.1f speedTemp %4.1f "
                    "eatPlayer %d%s\n",
                    e->enemyName.c_str(), e->scoreLevel, rs, d, e->speed,
                    field(j, "enemy", "speedTemp")->get<float>(),
                    field(j, "enemy", "eatPlayerDO")->get<bool>() ? 1 : 0, chase ? " CHASE" : "");
        }
        if (near) biggerNear += dt;
        if (near10) biggerNear10 += dt;
        if (pc->gameOverDO || (manage && manage->isEndGame)) {
            const char* how = "bomb";
            if (manage && manage->currentTYPEGAMEOVER == MatchEnd::ENDTIME)
                how = "time";
            else if (manage && manage->currentTYPEGAMEOVER == MatchEnd::DIE)
                how = pc->currentHP <= 0 ? "gunfire" : "eaten";
            std::printf("t=%5.1f end: %s, player L%d, hp %.0f\n", h.engine.time().time, how,
                        pc->scoreLevel, pc->currentHP);
            break;
        }
    }
    std::printf(
        "chases %d, seconds chased %.1f, a bigger rival within 20: %.1f s, within "
        "10: %.1f s; closest margin of a bigger rival %.2f\n",
        chases, chaseSeconds, biggerNear, biggerNear10, closest);
}

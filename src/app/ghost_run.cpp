/*
 * Replays a recorded match in an engine of its own and reports its state as a GhostView. The
 * constructor assembles the engine on an in-memory store and hands it to a ReplayPlayer, advanceTo
 * plays frames until a given time, and view reads the player's object. ghostEntryOf packs a
 * recording so that a new ghost can be started from it later.
 */
#include "app/ghost_run.hpp"

#include "app/assemble.hpp"
#include "app/replay_run.hpp"
#include "game/eater.hpp"
#include "game/progress.hpp"
#include "match/match_manager.hpp"

namespace chomp {

GhostRun::GhostRun(Replay r, const std::string& assetsDir, const std::string& dataDir)
    : engine_(EngineOptions{assetsDir}) {
    store_ = openSqliteStore(":memory:", log_);
    assembleEngine(engine_, {.log = &log_,
                             .store = store_.get(),
                             .clock = &clock_,
                             .seed = std::nullopt,
                             .dataDir = dataDir,
                             .window = std::nullopt});
    engine_.setFlag("headless", true);
    try {
        player_ = std::make_unique<ReplayPlayer>(engine_, clock_, std::move(r));
    } catch (const LoadError& e) {
        // A recording that fails to load leaves player_ null, so ended() is true from the start
        // and advanceTo plays nothing.
        log_.error(std::string("ghost: ") + e.what());
    }
}

// Members are destroyed in reverse order: the player before the engine it drives, the engine
// before the clock, store and log it was given.
GhostRun::~GhostRun() = default;

bool GhostRun::ended() const {
    return !player_ || player_->finished();
}

void GhostRun::advanceTo(double seconds) {
    // The tolerance absorbs rounding in the running sum: for a target of 1.0, a sum of
    // 0.9999999999 has arrived and no extra frame is played.
    while (!ended() && played_ < seconds - 1e-9) {
        played_ += player_->playFrame();
    }
}

GhostView GhostRun::view() const {
    GhostView v;
    auto* gm = engine_.findComponent<MatchManager>();
    if (!gm) return v;
    v.matchOver = gm->isEndGame || ended();
    GameObject* p = gm->player.get();
    Eater* e = Eater::on(p);
    if (!p || !e) return v;
    v.score = e->points();
    v.level = e->level();
    v.present = p->activeInHierarchy() && !e->outOfMatch();
    v.position = p->position();
    v.rotation = p->rotation();
    v.scale = p->localScale();
    return v;
}

GhostEntry ghostEntryOf(const Replay& r, const std::string& assetsDir, const std::string& dataDir) {
    GhostEntry g;
    g.seed = r.seed;
    g.stage = r.stage;
    g.score = r.result.score;
    for (const Store::Entry& en : r.store) {
        if (!en.isInt && en.key == Progress::kName) g.name = en.stringValue;
        if (en.isInt && en.key == Progress::kChosen) g.character = en.intValue;
    }
    if (g.name.empty()) g.name = "Ghost";
    // The start function outlives `r`, so it holds a shared copy; each call copies that again into
    // a new GhostRun.
    auto shared = std::make_shared<const Replay>(r);
    g.start = [shared, assetsDir, dataDir]() -> std::unique_ptr<GhostDriver> {
        return std::make_unique<GhostRun>(*shared, assetsDir, dataDir);
    };
    return g;
}

}  // namespace chomp

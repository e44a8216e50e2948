#include "app/ghost_run.hpp"

#include "app/assemble.hpp"
#include "game/eater.hpp"
#include "match/match_manager.hpp"

namespace chomp {

GhostRun::GhostRun(GhostSetup s)
    : setup_(std::move(s)), clock_(setup_.start), engine_(EngineOptions{setup_.assetsDir}) {
    store_ = openSqliteStore(":memory:", log_);
    if (!setup_.ints.empty()) store_->setInts(setup_.ints);
    for (const auto& [k, v] : setup_.strings) store_->setString(k, v);
    assembleEngine(engine_, {.log = &log_,
                             .store = store_.get(),
                             .clock = &clock_,
                             .seed = setup_.seed,
                             .dataDir = setup_.dataDir,
                             .window = std::nullopt});
    engine_.setFlag("headless", true);
    for (const std::string& f : setup_.flags) engine_.setFlag(f, true);
    try {
        engine_.loadSceneNow(MatchPlan::kGameScene);
    } catch (const LoadError& e) {
        log_.error(std::string("ghost: ") + e.what());
        ended_ = true;
    }
}

GhostRun::~GhostRun() = default;

void GhostRun::advanceTo(double seconds) {
    while (!ended_ && played_ < seconds - 1e-9) {
        std::optional<float> dt = setup_.nextFrame ? setup_.nextFrame(engine_) : std::nullopt;
        if (!dt) {
            ended_ = true;
            break;
        }
        clock_.advance(*dt);
        engine_.frame(*dt);
        played_ += *dt;
    }
}

GhostView GhostRun::view() const {
    GhostView v;
    GameObject* gmObj = engine_.findWithTag("gameManage");
    auto* gm = gmObj ? gmObj->getComponent<MatchManager>() : nullptr;
    if (!gm) return v;
    v.matchOver = gm->isEndGame || ended_;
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

}  // namespace chomp

/*
 * Wraps one assembled engine with its own log, store and driven clock, and steps it by hand. Time
 * moves only when frames or run is called, so a caller decides how much passes between checks.
 */
#include "app/harness.hpp"

#include <unistd.h>

#include <filesystem>

#include "app/assemble.hpp"
#include "platform/data/json.hpp"

namespace chomp {

namespace fs = std::filesystem;

Harness::Harness(HarnessOptions o)
    : engine(EngineOptions{o.assetsDir.empty() ? std::string(CHOMP_SOURCE_ASSETS) : o.assetsDir}) {
    log.setEcho(o.echoLog);
    dataDir_ = o.dataDir;
    if (dataDir_.empty()) {
        char tmpl[] = "/tmp/chomp-test-XXXXXX";
        if (char* d = mkdtemp(tmpl)) dataDir_ = d;
        // Set even when mkdtemp fails; the destructor therefore also checks for an empty path
        // before removing the folder.
        ownDataDir_ = true;
    }
    storePtr = openSqliteStore((fs::path(dataDir_) / "prefs.db").string(), log);
    window = assembleEngine(engine, {.log = &log,
                                     .store = storePtr.get(),
                                     .clock = &clock,
                                     .seed = o.seed,
                                     .dataDir = dataDir_,
                                     .window = o.window});
    input = engine.system<InputSystem>();
}

Harness::~Harness() {
    std::error_code ec;
    if (ownDataDir_ && !dataDir_.empty()) fs::remove_all(dataDir_, ec);
}

void Harness::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        // The clock moves first, so the frame sees the wall time it ends at.
        clock.advance(dt);
        engine.frame(dt);
    }
}

void Harness::run(double seconds, float dt) {
    // Without the small margin, a sum of frame times that rounds to just under the target would
    // cost one more frame.
    double end = engine.time().unscaledTime + seconds - 1e-9;
    while (engine.time().unscaledTime < end) frames(1, dt);
}

void Harness::loadJson(const std::string& text, const std::string& label) {
    engine.loadSceneJson(parseDataText(text, label), label, "fixture");
}

}  // namespace chomp

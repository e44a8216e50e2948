/*
 * Assembles an engine without a window and steps it by hand. The constructor connects log, clock,
 * seed and store first, then registers the components and adds the systems, since the later steps
 * use the earlier ones. Frames advance the driven clock and the engine together, so time passes
 * only when a caller asks for it.
 */
#include "app/harness.hpp"

#include <unistd.h>

#include <filesystem>

#include "game/register.hpp"
#include "platform/app/setup.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/json.hpp"
#include "platform/services/services.hpp"
#include "platform/store/settings.hpp"

namespace chomp {

namespace fs = std::filesystem;

void registerAllComponents() {
    // The guard lets the program and any number of harnesses call this; later calls return at
    // once.
    static bool done = false;
    if (done) return;
    done = true;
    registerPlatformComponents(registry());
    registerGameComponents(registry());
}

void addSettings(Engine& e, const std::string& dataDir) {
    auto* s = e.addSystem(
        std::make_unique<Settings>((fs::path(dataDir) / "settings.json").string(), e.log()));
    // Applies the saved choice once, to an audio system that is already there. Without one the
    // settings are still added.
    if (auto* audio = e.system<AudioSystem>()) audio->setMuted(!s->soundOn());
}

Harness::Harness(HarnessOptions o)
    : engine(EngineOptions{o.assetsDir.empty() ? std::string(CHOMP_SOURCE_ASSETS) : o.assetsDir}) {
    log.setEcho(o.echoLog);
    engine.setLog(&log);
    engine.setClock(&clock);
    if (o.seed) engine.random().seed(*o.seed);
    dataDir_ = o.dataDir;
    if (dataDir_.empty()) {
        char tmpl[] = "/tmp/chomp-test-XXXXXX";
        if (char* d = mkdtemp(tmpl)) dataDir_ = d;
        // Marks the folder for removal by the destructor; a folder passed in by the caller is left
        // alone.
        ownDataDir_ = true;
    }
    storePtr = openSqliteStore((fs::path(dataDir_) / "prefs.db").string(), log);
    engine.setStore(storePtr.get());
    registerAllComponents();
    addHeadlessSystems(engine);
    engine.addSystem(makeSilentAudio(engine));
    addLocalServices(engine, readServiceSettings(dataDir_, log));
    addSettings(engine, dataDir_);
    input = engine.system<InputSystem>();
}

Harness::~Harness() {
    std::error_code ec;
    if (ownDataDir_ && !dataDir_.empty()) fs::remove_all(dataDir_, ec);
}

void Harness::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        // The clock moves first, so code that reads it during the frame sees that frame's time.
        clock.advance(dt);
        engine.frame(dt);
    }
}

void Harness::run(double seconds, float dt) {
    // The margin keeps rounding from adding a frame. Zero seconds steps none.
    double end = engine.time().unscaledTime + seconds - 1e-9;
    while (engine.time().unscaledTime < end) frames(1, dt);
}

void Harness::loadJson(const std::string& text, const std::string& label) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // Rethrown as LoadError, so callers catch one type for bad text and bad scenes.
        throw LoadError(label + ": malformed JSON: " + e.what());
    }
    engine.loadSceneJson(doc, label, "fixture");
}

}  // namespace chomp

/*
 * Builds an engine in an order that matters: the log, store, clock and seed go in first, since
 * what is added later may read them, as the service settings and Settings do with the log.
 * Components are registered before any system is added. Both chooseMsaa and assembleEngine open
 * settings.json in the same data folder.
 */
#include "app/assemble.hpp"

#include <filesystem>

#include "game/match_plan.hpp"
#include "game/register.hpp"
#include "platform/app/setup.hpp"
#include "platform/audio/audio.hpp"
#include "platform/services/services.hpp"
#include "platform/store/settings.hpp"

namespace chomp {

namespace fs = std::filesystem;

void registerAllComponents() {
    static bool done = false;
    // Each engine assembled in the process comes through here, a ghost's second one included; only
    // the first call fills the shared registry.
    if (done) return;
    done = true;
    registerPlatformComponents(registry());
    registerGameComponents(registry());
}

int chooseMsaa(const std::string& dataDir, std::optional<int> choice, Log& log) {
    // Read before the window opens; the settings system made later reads the same file.
    Settings s((fs::path(dataDir) / "settings.json").string(), log);
    if (choice) s.setMsaa(*choice);
    return s.msaa();
}

std::unique_ptr<Window> assembleEngine(Engine& e, const EngineParts& p) {
    if (p.log) e.setLog(p.log);
    if (p.store) e.setStore(p.store);
    if (p.clock) e.setClock(p.clock);
    if (p.seed) e.random().seed(*p.seed);
    registerAllComponents();
    addHeadlessSystems(e);
    e.addSystem(std::make_unique<MatchPlan>());
    addLocalServices(e, readServiceSettings(p.dataDir, e.log()));
    std::unique_ptr<Window> window;
    if (p.window) {
        window = openWindow(e, *p.window);
        if (!window) return nullptr;
        e.addSystem(makeSdlAudio(e));
    } else {
        e.addSystem(makeSilentAudio(e));
    }
    auto* settings = e.addSystem(
        std::make_unique<Settings>((fs::path(p.dataDir) / "settings.json").string(), e.log()));
    // Sound joined the engine before the settings were read, so the player's saved choice is
    // applied here.
    if (auto* audio = e.system<AudioSystem>()) audio->setMuted(!settings->soundOn());
    return window;
}

}  // namespace chomp

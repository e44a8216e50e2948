/*
 * Builds the common base of an engine: registers the platform's component types, adds the input,
 * user interface and physics systems, and finds the assets folder by probing a fixed list of
 * places.
 */
#include "platform/app/setup.hpp"

#include <filesystem>

#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

namespace fs = std::filesystem;

void registerPlatformComponents(ComponentRegistry& r) {
    registerPhysicsComponents(r);
    registerRenderComponents(r);
    registerUiComponents(r);
    registerAudioComponents(r);
    registerServiceClientComponents(r);
}

void addHeadlessSystems(Engine& e) {
    e.addSystem(std::make_unique<InputSystem>());
    // The click handler keeps a reference to the engine, so the engine must outlive it. The audio
    // system is looked up at each click; while there is none, buttons are silent.
    auto* ui = e.addSystem(std::make_unique<UiSystem>());
    // Every button clicks, through whichever audio system the program adds later.
    ui->onButtonClick = [&e](Button&) {
        auto* audio = e.system<AudioSystem>();
        if (!audio) return;
        if (AudioClipPtr clip = audio->loadClip("sounds/click")) audio->play(*clip, 0.5f);
    };
    e.addSystem(std::make_unique<PhysicsSystem>());
}

// The error_code overloads make a missing or unreadable path count as "no" instead of throwing.
static bool isAssetsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p / "scenes", ec) && fs::is_directory(p / "resources", ec);
}

std::string findAssetsDir(const std::string& argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    fs::path dir = exe.parent_path();
    // First match wins. For /opt/x/bin/chomp these are /opt/x/bin/assets, /opt/x/assets and
    // /opt/x/share/chomp/assets, then the two compiled-in paths.
    const fs::path candidates[] = {dir / "assets", dir.parent_path() / "assets",
                                   dir.parent_path() / "share" / "chomp" / "assets",
                                   fs::path(CHOMP_INSTALL_ASSETS), fs::path(CHOMP_SOURCE_ASSETS)};
    for (auto& c : candidates)
        if (isAssetsDir(c)) return fs::canonical(c, ec).string();
    return {};
}

}  // namespace chomp

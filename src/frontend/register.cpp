/*
 * Adds the front end's component types to the given registry, one call per type; a new one needs
 * its own line here to be registered along with the rest.
 */
#include "game/register.hpp"

#include "frontend/best_score_label.hpp"
#include "frontend/carousel.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/scroll_axis_switch.hpp"
#include "frontend/shop.hpp"
#include "frontend/sound_toggle.hpp"
#include "frontend/splash.hpp"
#include "frontend/turntable.hpp"

namespace chomp {

void registerFrontendComponents(ComponentRegistry& r) {
    r.add<BestScoreLabel>();
    r.add<Splash>();
    r.add<MainMenu>();
    r.add<SoundToggle>();
    r.add<Shop>();
    r.add<ScrollAxisSwitch>();
    r.add<Carousel>();
    r.add<Turntable>();
}

}  // namespace chomp

/*
 * Adds the front-end components, from splash and menu to shop and carousel, to the registry it is
 * given. A new one needs its own line here as well as its include.
 */
#include "game/register.hpp"

#include "frontend/ShopController.hpp"
#include "frontend/SnapScrollRect.hpp"
#include "frontend/SoundToggle.hpp"
#include "frontend/SplashControl.hpp"
#include "frontend/TouchController.hpp"
#include "frontend/Turntable.hpp"
#include "frontend/bestScore.hpp"
#include "frontend/gameManageMain.hpp"

namespace chomp {

void registerFrontendComponents(ComponentRegistry& r) {
    r.add<bestScore>();
    r.add<SplashControl>();
    r.add<gameManageMain>();
    r.add<SoundToggle>();
    r.add<ShopController>();
    r.add<TouchController>();
    r.add<SnapScrollRect>();
    r.add<Turntable>();
}

}  // namespace chomp

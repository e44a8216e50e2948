/*
 * Starts a routine at creation that waits, then loads the menu.
 */
#include "frontend/SplashControl.hpp"

namespace chomp {

void SplashControl::onCreate() {
    startRoutine(waitThenMenu());
}

Routine SplashControl::waitThenMenu() {
    co_await Wait{2.0};
    engine().loadScene("main");
}

}  // namespace chomp

/*
 * Times the splash with a coroutine, so frames keep running during the wait.
 */
#include "frontend/splash.hpp"

namespace chomp {

void Splash::onCreate() {
    startRoutine(waitThenMenu());
}

Routine Splash::waitThenMenu() {
    co_await Wait{2.0};
    engine().loadScene("main");
}

}  // namespace chomp

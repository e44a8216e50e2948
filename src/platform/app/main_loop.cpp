#include "platform/app/main_loop.hpp"

#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// What the run left in the store's folder goes out now, not at the next write; the page hears
// the status a program would exit with.
// JavaScript, which the C++ formatter would mangle.
// clang-format off
EM_JS(void, chomp_loop_ended, (int status), {
    if (Module["chompStore"]) Module["chompStore"].flush();
    if (window.chompPage) window.chompPage.exited(status);
});
// clang-format on
#endif

namespace chomp {

#ifdef __EMSCRIPTEN__

namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<int()> done;
};

void step(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    int status = loop->done();
    delete loop;
    chomp_loop_ended(status);
}

}  // namespace

int runMainLoop(std::function<bool()> frame, std::function<int()> done, bool paced) {
    auto* loop = new Loop{std::move(frame), std::move(done)};
    // 0: at the display's refresh rate. The loop is not simulated as infinite: main returns
    // and the frames keep what they need in their captures.
    emscripten_set_main_loop_arg(step, loop, 0, 0);
    if (!paced) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 0;
}

#else

int runMainLoop(std::function<bool()> frame, std::function<int()> done, bool) {
    while (frame()) {
    }
    return done();
}

#endif

}  // namespace chomp

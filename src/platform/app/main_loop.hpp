#pragma once
// Drives a program's frames. On a desktop the loop simply runs; in a browser the page must get
// the thread back between frames, so the browser calls the frame once per display refresh
// and runMainLoop returns at once. Whatever the frame uses must therefore outlive the call:
// keep it in the functions' captures.
#include <functional>

namespace chomp {

// Calls `frame` until it returns false, then `done` with the program's exit status.
// Returns that status on a desktop, and 0 at once in a browser. An unpaced loop (a headless
// run) does not wait for the display in a browser either: it gives the thread back between
// frames and runs the next one at once.
int runMainLoop(std::function<bool()> frame, std::function<int()> done, bool paced = true);

}  // namespace chomp

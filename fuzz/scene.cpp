// Scene files as the program loads them: parse, build, then a few frames of play, so a
// value that only breaks the simulation is caught too. A refused file is the expected
// outcome of most inputs; anything else that escapes, or any sanitizer report, is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/harness.hpp"
#include "common.hpp"

using namespace chomp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = [] {
        HarnessOptions o;
        o.dataDir = fuzz::workDir("scene").string();
        return new Harness(o);
    }();
    h->log.clear();
    try {
        h->loadJson(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const LoadError&) {
        return 0;
    }
    h->frames(12);
    return 0;
}

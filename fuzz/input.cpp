// Input scripts (--input): any text is read as a script or refused with one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input/script.hpp"

using namespace chomp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto steps =
            parseInputScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
        InputScript script(std::move(steps));
        (void)script.lastTime();
    } catch (const InputScriptError&) {
    }
    return 0;
}

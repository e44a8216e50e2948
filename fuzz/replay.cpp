// Replay files (--replay, the data folder's replays): any bytes are read as a replay or
// refused with one line.
#include "app/replay.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace chomp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto r = decodeReplay(std::string_view(reinterpret_cast<const char*>(data), size), true);
    // What reads back must write out and read back the same.
    if (const Replay* replay = std::get_if<Replay>(&r)) {
        auto again = decodeReplay(encodeReplay(*replay), true);
        if (!std::holds_alternative<Replay>(again) || std::get<Replay>(again) != *replay)
            __builtin_trap();
    }
    return 0;
}

// What a replay holds and where its bytes go: for tuning the format and reading bug reports.
//
//   replay_info FILE [--frames] [--events]
//
// Prints the replay's build, seed, stage, frames and result, then its coded bytes by stream
// (tools/replay_sizes.py records the matches whose sizes the docs give); --frames lists a
// window's frame times, --events the input events ("frame kind x y").
#include <cstdio>
#include <cstring>
#include <string>

#include "app/replay.hpp"

using namespace chomp;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: replay_info FILE [--frames] [--events]\n");
        return 2;
    }
    bool frames = false, events = false;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames"))
            frames = true;
        else if (!std::strcmp(argv[i], "--events"))
            events = true;
        else {
            std::fprintf(stderr, "replay_info: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    auto read = loadReplay(argv[1], true);
    if (auto* why = std::get_if<std::string>(&read)) {
        std::fprintf(stderr, "%s\n", why->c_str());
        return 1;
    }
    const Replay& r = std::get<Replay>(read);
    std::printf("build %s, seed %llu, stage %d, %u frames (%s), %zu events; %s\n", r.build.c_str(),
                (unsigned long long)r.seed, r.stage, r.frames,
                r.frameMs.empty() ? "fixed" : "windowed", r.events.size(),
                describeResult(r.result).c_str());
    for (const ReplayCost& c : replayCosts(r)) {
        std::printf("  %-12s %8.1f bytes  %7zu values\n", c.stream, c.bits / 8, c.values);
    }
    std::printf("  coded as %zu bytes\n", encodeReplay(r).size());
    if (frames)
        for (uint16_t ms : r.frameMs) std::printf("%u\n", ms);
    if (events)
        for (const ReplayEvent& e : r.events)
            std::printf("%u %d %d %d\n", e.frame, int(e.kind), e.x, e.y);
    return 0;
}

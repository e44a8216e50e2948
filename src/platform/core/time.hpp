#pragma once
#include <cstdint>

namespace chomp {

// The frame clock. `time` and `deltaTime` are scaled game time; pausing sets timeScale to 0.
struct Time {
    double time = 0;      // game seconds since the engine started
    float deltaTime = 0;  // scaled seconds of this frame
    float timeScale = 1;
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    static constexpr float fixedDeltaTime = 0.02f;
    uint64_t frameCount = 0;
};

}  // namespace chomp

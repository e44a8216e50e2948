#pragma once
// The player's creature steering itself (--autopilot): toward the nearest thing it may eat
// (an edible object of its level or lower, a rival of a lower level), away from bigger
// rivals close by and from bombs. For headless runs, demos and benchmarks.
#include <vector>

#include "platform/core/engine.hpp"

namespace chomp {

class playerControl;

class PlayerAutopilot {
public:
    // Bombs are placed by the scene and never spawned, so one look at set-up finds them.
    void setUp(Engine& e);
    // A heading on the ground (length 0 to 1) for the creature at `self`.
    Vec3 heading(Engine& e, GameObject& self, const playerControl& control);

    ObjectRef target() const { return target_; }

    static constexpr double kRetargetEvery = 0.25;  // game seconds between searches
    static constexpr double kGiveUpAfter = 5.0;     // a target not reached by then is skipped
    static constexpr double kSkipFor = 10.0;
    static constexpr float kDangerRange = 8.0f;  // beyond the two bodies' radii

private:
    void retarget(Engine& e, GameObject& self, const playerControl& control);
    bool skipped(const GameObject* o, double now) const;

    struct Skip {
        ObjectRef obj;
        double until;
    };
    std::vector<ObjectRef> bombs_;
    std::vector<Skip> skips_;
    ObjectRef target_;
    double targetSince_ = 0;
    double nextSearch_ = 0;
    Vec3 wander_{0};
    double nextWander_ = 0;
};

}  // namespace chomp

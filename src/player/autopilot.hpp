#pragma once
// The player's creature steering itself (--autopilot): toward the nearest thing it may eat
// (an edible object of its level or lower, a rival of a lower level; gunmen it can eat
// first), away from bigger rivals close by, from bombs, and out of the range of gunmen it
// cannot eat yet. For headless runs, demos and benchmarks.
#include <cstdint>
#include <vector>

#include "platform/core/engine.hpp"

namespace chomp {

class Player;

class PlayerAutopilot {
public:
    // Bombs are placed by the scene and never spawned, so one look at set-up finds them.
    void setUp(Engine& e);
    // A careless player eats what it sees and heeds no rival, gunman or bomb.
    bool careless = false;
    // A heading on the ground (length 0 to 1) for the creature at `self`.
    Vec3 heading(Engine& e, GameObject& self, const Player& control);

    ObjectRef target() const { return target_; }

    static constexpr double kRetargetEvery = 0.25;  // game seconds between searches
    static constexpr double kGiveUpAfter = 5.0;     // a target not reached by then is skipped
    static constexpr double kSkipFor = 10.0;
    static constexpr float kDangerRange = 8.0f;  // beyond the two bodies' radii
    static constexpr float kBombMargin = 3.0f;   // beyond the reach of the bomb and the mouth
    static constexpr float kGunRange = 16.0f;    // a gunman's range, in a bunker too
    static constexpr float kGunPenalty = 10.0f;  // a target under fire counts this much further
    static constexpr float kGunmanBonus = 8.0f;  // an edible gunman counts this much nearer
    // What a player sees on a phone: about this far round the creature at the starting size,
    // growing as the camera backs off. Nothing further is sought or fled.
    static constexpr float kSight = 16.0f;
    static float sight(float size);

private:
    void retarget(Engine& e, GameObject& self, const Player& control);
    bool skipped(const GameObject* o, double now) const;

    struct Skip {
        ObjectRef obj;
        double until;
    };
    std::vector<ObjectRef> bombs_;
    std::vector<Vec3> guns_;  // gunmen it cannot eat yet, at the last search
    std::vector<Skip> skips_;
    ObjectRef target_;
    double targetSince_ = 0;
    double nextSearch_ = 0;
    // Its own draws, so that roaming leaves the game's random source alone.
    static constexpr float kRoam = 70.0f;      // roams within this of the middle
    static constexpr double kWanderFor = 6.0;  // game seconds toward one spot
    Vec3 wander_{0};
    double nextWander_ = 0;
    Random wanderDraws_{12345};
};

}  // namespace chomp

#pragma once
// Moves the player's creature on the ground: the on-screen joystick (or arrow keys / WASD)
// gives a direction relative to the camera's view; the creature runs that way and turns to
// face where it goes. Bigger creatures run faster, so the arena does not shrink under them.
// With --autopilot the direction comes from PlayerAutopilot instead.
//
// Sits on the object tagged "Player", beside Player. Stops once the player is dead
// or the match is over (Player::gameOverDO).
#include "platform/core/engine.hpp"
#include "platform/input/joystick.hpp"
#include "player/autopilot.hpp"

namespace chomp {

class Player;

class PlayerSteering : public Component {
    CHOMP_COMPONENT(PlayerSteering, "PlayerSteering")
public:
    ComponentRef<Joystick> joystick;  // empty: the first Joystick of the scene, else keys
    float speed = 9.0f;               // units per second at the starting size, stick held fully
    float sizeExponent = 0.5f;        // speed grows as (size / starting size) ^ this
    float turnRate = 10.0f;           // how fast the facing follows the heading, per second
    float deadZone = 0.08f;           // stick deflection below this is no input
    Vec2 arenaMin{0};                 // ground bounds (x, z); no bounds when max <= min
    Vec2 arenaMax{0};

    static void describe(TypeBuilder<PlayerSteering>& t);

    void onSetUp() override;
    void onFrame() override;

    // Stick (x right, y up) to a world heading on the ground, seen from a camera that looks
    // along cameraForward.
    static Vec3 worldHeading(Vec2 stick, Vec3 cameraForward);
    float currentSpeed() const;

private:
    Vec2 stickInput();
    Player* control_ = nullptr;
    float startSize_ = 1;
    PlayerAutopilot autopilot_;
    bool autopilotOn_ = false;
};

}  // namespace chomp

#pragma once
// The edible object: props, buildings, crowd stickmen, gunmen and bunkers all carry it.
//
// The kind of an object is read from words in its name (case-sensitive):
//   "stickmanEnemy" / "stickmanGunEnemy"  wanders over the ground: x within 10 either side
//                                         of its start, z from it up to 10 ahead
//   "stickman" (any) / "ObjectLoCot"      switched off instead of destroyed when eaten
//   "Building"                            blown away when the player eats it
// Whatever eating volume (tag "score") first touches the object eats it: there is no level
// test. The eater is the volume's parent (see game/eater.hpp); an eater that leaves spoils
// (the player's creature) gets a coin and a splat, and blows buildings away.
#include <string_view>

#include "platform/core/engine.hpp"
#include "platform/physics/physics.hpp"

namespace chomp {

class Edible : public Component {
    CHOMP_COMPONENT(Edible, "objScore")
public:
    int objLevel = 0;
    TemplateRef EffectEnemyNoSplat;  // created where the player eats the object; may be empty
    Vec3 posStart{0};                // centre of the wander area
    Vec3 endStart{0};                // current wander target

    static void describe(TypeBuilder<Edible>& t);

    void onCreate() override;
    void onFrame() override;
    void onContactBegin(Collider& other) override;

    // Kind tests on a name.
    static bool isWanderer(std::string_view name);
    static bool isSwitchedOffWhenEaten(std::string_view name);
    static bool isBuilding(std::string_view name);

    // One wander step: fixed per frame, not scaled by the frame time.
    static constexpr float kWanderStep = 0.1f;
    // The push that blows a building away when the player eats it (a force, not an impulse).
    static constexpr Vec3 kBuildingForce{20000.0f, 30000.0f, 20000.0f};
    static constexpr float kBuildingDestroyDelay = 1.0f;
    static constexpr float kDestroyDelay = 0.05f;

private:
    void pickWanderTarget();
    void leaveSpoils();
    void hideOrDestroy();
    // Copies a template by resource path at a position; nothing when it is missing.
    void spawn(const char* resourcePath, Vec3 position);
};

}  // namespace chomp

#pragma once
// The see-through view: one ray per physics step from this object (the game camera) along
// its forward. The edible object it reaches first turns see-through ("touming") and gets
// its normal look back ("toumingOff") once the ray reaches something else; stickmen get a
// new random skin instead, bunkers keep their look. Materials are switched only when the
// object reached changes; each object keeps its own texture in both looks.
//
// The ray passes through trigger volumes (eating volumes, creature bodies, coins, bombs):
// only solid shapes hide the shark, and an invisible volume crossing the line of sight must
// not make a building in front of the shark flicker back. The ray through the shark's own
// (trigger) body reaches the ground behind it, which restores the last see-through object.
#include <string_view>

#include "platform/data/fields.hpp"

namespace chomp {

class SeeThroughCamera : public Component {
    CHOMP_COMPONENT(SeeThroughCamera, "cameraRay")
public:
    ObjectRef hitObj;

    static void describe(TypeBuilder<SeeThroughCamera>& t) {
        t.field("hitObj", &SeeThroughCamera::hitObj);
    }

    void onPhysicsStep() override;

    // Stickmen and bunkers, which never turn see-through.
    static bool keepsItsLook(std::string_view name);
    // Copies every property of the material at `path` onto the object's own material,
    // keeping its main texture. Nothing without a mesh renderer on the object itself.
    static void switchMaterial(GameObject& o, const char* path);

private:
    void restore();
};

}  // namespace chomp

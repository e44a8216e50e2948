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
//
// The ray alone misses what hides the shark without being the first thing on its way: a
// tall building whose solid shape starts above the camera, a second prop behind the first,
// the building the camera itself is in. So every edible object drawn on a sight line from
// the camera to the shark's body, or round the camera, is see-through as well, for as long
// as it stands there; a prop made of parts fades whole, each part restored afterwards to its
// own material. So do the children of the scenery listed in sceneryToFade.
#include <string_view>
#include <vector>

#include "arena/line_of_sight.hpp"
#include "platform/data/fields.hpp"
#include "platform/render/render.hpp"

namespace chomp {

class SeeThroughCamera : public Component {
    CHOMP_COMPONENT(SeeThroughCamera, "cameraRay")
public:
    ObjectRef hitObj;
    // Scenery that is no edible object but may hide the shark (the walls, the trees beyond
    // them): each child of these fades as edible objects do.
    std::vector<ObjectRef> sceneryToFade;

    static void describe(TypeBuilder<SeeThroughCamera>& t) {
        t.field("hitObj", &SeeThroughCamera::hitObj)
            .field("sceneryToFade", &SeeThroughCamera::sceneryToFade);
    }

    void onPhysicsStep() override;

    // Stickmen and bunkers, which never turn see-through.
    static bool keepsItsLook(std::string_view name);
    // Copies every property of the material at `path` onto the object's own material,
    // keeping its main texture. Nothing without a mesh renderer on the object itself.
    static void switchMaterial(GameObject& o, const char* path);

private:
    // Makes the look of every object in `wanted` see-through and restores the others that
    // were, restoring first.
    void settle();
    struct Faded {
        ObjectRef obj;
        std::vector<std::pair<ObjectRef, Material>> parts;  // each part's look before
    };
    Faded fade(GameObject& o);
    static void restore(Faded& f);
    LineOfSight sight_;
    std::vector<Faded> faded_;
    std::vector<GameObject*> wanted_;
};

}  // namespace chomp

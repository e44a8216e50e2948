#pragma once
// A random skin: the character's body mesh gets a material picked at random from a list
// when it appears (and again whenever the see-through view reaches the stickman). An empty
// list leaves the mesh as it is.
#include <vector>

#include "platform/data/fields.hpp"
#include "platform/render/render.hpp"

namespace chomp {

class RandomSkin : public Component {
    CHOMP_COMPONENT(RandomSkin, "ChangeSkinEnemy")
public:
    ComponentRef<MeshRenderer> skinned;
    std::vector<AssetPath> listMaterials;  // materials by resource path

    static void describe(TypeBuilder<RandomSkin>& t) {
        t.field("skinned", &RandomSkin::skinned).field("listMaterials", &RandomSkin::listMaterials);
    }

    void onCreate() override { pickSkin(); }
    // One draw from [0, count of materials).
    void pickSkin();
};

}  // namespace chomp

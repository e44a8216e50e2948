#include "arena/random_skin.hpp"

namespace chomp {

void RandomSkin::pickSkin() {
    MeshRenderer* mesh = skinned.get();
    if (!mesh || listMaterials.empty()) return;
    mesh->material = listMaterials[size_t(random().rangeInt(0, int(listMaterials.size())))];
    mesh->setSharedMaterial(nullptr);  // drop any instance: the mesh follows its material
}

}  // namespace chomp

#pragma once
// The floating name label over the player and every rival.
//
// Template "name" (resources/name.json):
//   name            this component; follows parentObj, removes itself once it is gone
//     nameText      child named exactly "nameText", with a Text3D: the name
//     (second child, index 1) with a Text3D: "Lv.N" for rivals, hidden for the player
// The creator sets parentObj right after creating the copy.
#include <vector>

#include "platform/core/engine.hpp"

namespace chomp {

class NameLabel : public Component {
    CHOMP_COMPONENT(NameLabel, "name")
public:
    ObjectRef parentObj;           // the owner
    std::vector<Color> colorList;  // the name's text colour is picked from these

    static void describe(TypeBuilder<NameLabel>& t);

    void onCreate() override;
    void onFrame() override;

    // Where the label stands for its owner: at the owner, half its own depth behind it.
    static Vec3 placementFor(const GameObject& owner);
};

}  // namespace chomp

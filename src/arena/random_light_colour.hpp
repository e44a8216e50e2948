#pragma once
// A random light colour: the light takes a colour picked at random from a list when it
// appears. An empty list leaves the colour as it is.
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/data/fields.hpp"
#include "platform/render/render.hpp"

namespace chomp {

class RandomLightColour : public Component {
    CHOMP_COMPONENT(RandomLightColour, "RandomColor")
public:
    ComponentRef<Light> light;
    std::vector<Color> colorList;

    static void describe(TypeBuilder<RandomLightColour>& t) {
        t.field("light", &RandomLightColour::light)
            .field("colorList", &RandomLightColour::colorList);
    }

    void onCreate() override {
        Light* l = light.get();
        if (!l || colorList.empty()) return;
        l->color = colorList[size_t(random().rangeInt(0, int(colorList.size())))];
    }
};

}  // namespace chomp

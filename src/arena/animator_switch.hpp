#pragma once
// Sets a boolean parameter of the animator on the same object when it is switched on: the
// crowd's stickmen walk all the time ("isWalking").
#include <string>

#include "platform/core/engine.hpp"
#include "platform/render/render.hpp"

namespace chomp {

class AnimatorSwitch : public Component {
    CHOMP_COMPONENT(AnimatorSwitch, "AnimatorFlag")
public:
    std::string parameter = "isWalking";
    bool value = true;

    static void describe(TypeBuilder<AnimatorSwitch>& t);

    void onSwitchOn() override {
        if (auto* a = gameObject().getComponent<Animator>()) a->setBool(parameter, value);
    }
};

}  // namespace chomp

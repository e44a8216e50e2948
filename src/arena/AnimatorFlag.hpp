#pragma once
// Sets a boolean parameter of the animator on the same object when it is switched on: the
// crowd's stickmen walk all the time ("isWalking").
#include <string>

#include "platform/core/engine.hpp"
#include "platform/render/render.hpp"

namespace chomp {

class AnimatorFlag : public Component {
    CHOMP_COMPONENT(AnimatorFlag)
public:
    std::string parameter = "isWalking";
    bool value = true;

    static void describe(TypeBuilder<AnimatorFlag>& t);

    void onSwitchOn() override {
        if (auto* a = gameObject().getComponent<Animator>()) a->setBool(parameter, value);
    }
};

}  // namespace chomp

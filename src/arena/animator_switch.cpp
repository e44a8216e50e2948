/*
 * Registers the flag's name and the value it takes as data fields.
 */
#include "arena/animator_switch.hpp"

#include "platform/data/fields.hpp"

namespace chomp {

void AnimatorSwitch::describe(TypeBuilder<AnimatorSwitch>& t) {
    t.field("parameter", &AnimatorSwitch::parameter).field("value", &AnimatorSwitch::value);
}

}  // namespace chomp

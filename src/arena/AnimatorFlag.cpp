/*
 * Exposes the animator parameter's name and its value as named data fields.
 */
#include "arena/AnimatorFlag.hpp"

#include "platform/data/fields.hpp"

namespace chomp {

void AnimatorFlag::describe(TypeBuilder<AnimatorFlag>& t) {
    t.field("parameter", &AnimatorFlag::parameter).field("value", &AnimatorFlag::value);
}

}  // namespace chomp

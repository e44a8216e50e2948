/*
 * Turns a back press into a click on a button, leaving the press untaken when it has no use for
 * it.
 */
#include "platform/ui/back_key.hpp"

#include "platform/data/fields.hpp"
#include "platform/input/input.hpp"

namespace chomp {

void BackKey::describe(TypeBuilder<BackKey>& t) {
    t.field("button", &BackKey::button).field("overlay", &BackKey::overlay);
}

bool BackKey::canPress() const {
    Button* b = button.get();
    return b && b->interactable && b->isActiveAndEnabled();
}

bool BackKey::takePress(InputSystem& in) {
    if (!in.backPressed()) return false;
    bool press = canPress();
    // With overlay set, the press is used up even when nothing can be clicked.
    if (!press && !overlay) return false;
    in.takeBack();
    if (press) button->click();
    return true;
}

}  // namespace chomp

#include "platform/ui/back_key.hpp"

#include "platform/data/fields.hpp"
#include "platform/input/input.hpp"

namespace chomp {

void BackKey::describe(TypeBuilder<BackKey>& t) {
    t.field("button", &BackKey::button);
}

void BackKey::onFrame() {
    InputSystem* in = engine().system<InputSystem>();
    if (!in) return;
    // A field that was being edited took this Escape to finish: it has let go of the focus
    // already, but it was still focused when the last frame ended.
    bool editing = editing_ || in->textInputActive;
    editing_ = in->textInputActive;
    if (!in->backPressed() || editing) return;
    if (Button* b = button.get()) b->click();
}

}  // namespace chomp

#include "platform/ui/back_key.hpp"

#include "platform/data/fields.hpp"
#include "platform/input/input.hpp"

namespace chomp {

void BackKey::describe(TypeBuilder<BackKey>& t) {
    t.field("button", &BackKey::button);
}

void BackKey::onFrame() {
    InputSystem* in = engine().system<InputSystem>();
    Button* b = button.get();
    // A focused text field has taken the press already (it only drops the focus).
    if (!in || !in->backPressed() || !b || !b->interactable) return;
    in->takeBack();
    b->click();
}

}  // namespace chomp

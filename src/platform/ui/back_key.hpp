#pragma once
// The phone's Back key (Escape on a desktop) as a press of one button of the screen.
#include "platform/ui/ui.hpp"

namespace chomp {

// While switched on, Back clicks `button` (only when it is interactable, as a tap would).
// Back is left to a focused text field, which takes it to finish editing.
class BackKey : public Component {
    CHOMP_COMPONENT(BackKey)
public:
    ComponentRef<Button> button;
    static void describe(TypeBuilder<BackKey>& t);
    void onFrame() override;

private:
    bool editing_ = false;  // a text field had the focus at the end of the last frame
};

}  // namespace chomp

#pragma once
// The phone's Back key (Escape on a desktop) as a press of one button of the screen.
#include "platform/ui/ui.hpp"

namespace chomp {

// While switched on, Back clicks `button` and takes the press (InputSystem::takeBack), when
// the button is interactable and nothing took the press before (a focused text field does).
class BackKey : public Component {
    CHOMP_COMPONENT(BackKey, "BackKey")
public:
    ComponentRef<Button> button;
    static void describe(TypeBuilder<BackKey>& t);
    void onFrame() override;
};

}  // namespace chomp

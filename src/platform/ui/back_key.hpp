#pragma once
// The phone's Back key (Escape on a desktop) as a press of one button of the screen.
#include "platform/input/input.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

// Back closes what is on top first, as a phone's Back does: an overlay (a full-screen ad),
// then a focused text field (it only drops the focus), then the screen's own Back. The UI
// system hands each press to one BackKey: the topmost overlay's, else, when no field took it,
// the topmost other one (one outside every canvas counts as the bottom of the screen). The
// key clicks `button` when it is on screen and interactable, and takes the press
// (InputSystem::takeBack); an overlay takes it even when its button cannot be pressed yet.
class BackKey : public Component {
    CHOMP_COMPONENT(BackKey, "BackKey")
public:
    ComponentRef<Button> button;
    bool overlay = false;
    static void describe(TypeBuilder<BackKey>& t);

    // Whether a press now would click the button.
    bool canPress() const;
    // Takes the press when this key acts on it: it clicks, or it is an overlay.
    bool takePress(InputSystem& in);
};

}  // namespace chomp

#include "platform/data/fields.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

void BackAction::describe(TypeBuilder<BackAction>& t) {
    t.field("onBack", &BackAction::onBack);
}

void BackAction::onFrame() {
    InputSystem* in = engine().system<InputSystem>();
    if (!in || !in->backPressed()) return;
    in->takeBack();          // one press, one action
    auto bindings = onBack;  // a handler may change the list
    for (auto& b : bindings) engine().guarded("back action", [&] { b.invoke(log()); });
}

}  // namespace chomp

#pragma once
// A timed prop: removes itself eTime seconds after it appears.
#include "platform/core/engine.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

class existTime : public Component {
    CHOMP_COMPONENT(existTime)
public:
    float eTime = 2;

    static void describe(TypeBuilder<existTime>& t) { t.field("eTime", &existTime::eTime); }

    void onCreate() override { engine().destroy(&gameObject(), eTime); }
};

}  // namespace chomp

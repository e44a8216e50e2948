#pragma once
// A timed prop: removes itself eTime seconds after it appears.
#include "platform/core/engine.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

class Lifetime : public Component {
    CHOMP_COMPONENT(Lifetime, "existTime")
public:
    float eTime = 2;

    static void describe(TypeBuilder<Lifetime>& t) { t.field("eTime", &Lifetime::eTime); }

    void onCreate() override { engine().destroy(&gameObject(), eTime); }
};

}  // namespace chomp

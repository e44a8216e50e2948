#pragma once
// The crowd spawner: NumberEnemy crowd stickmen under each spawn point (the direct children
// of posParentInitEnemy), named after the template with the suffix "<point>-<copy>", then
// every MaxTimer seconds it switches the eaten ones (switched off where they were eaten)
// back on.
#include "platform/data/fields.hpp"

namespace chomp {

class CreateObjectEnemy : public Component {
    CHOMP_COMPONENT(CreateObjectEnemy)
public:
    ObjectRef posParentInitEnemy;
    TemplateRef objectEnemy;

private:
    int NumberEnemy = 3;
    float timer = 0;
    float MaxTimer = 6.5f;

public:
    static void describe(TypeBuilder<CreateObjectEnemy>& t) {
        t.field("posParentInitEnemy", &CreateObjectEnemy::posParentInitEnemy)
            .field("objectEnemy", &CreateObjectEnemy::objectEnemy)
            .field("NumberEnemy", &CreateObjectEnemy::NumberEnemy)
            .field("timer", &CreateObjectEnemy::timer)
            .field("MaxTimer", &CreateObjectEnemy::MaxTimer);
    }

    void onSetUp() override;
    void onFrame() override;
    void CheckInitEnemy();
};

}  // namespace chomp

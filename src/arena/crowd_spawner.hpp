#pragma once
// The crowd spawner: NumberEnemy crowd stickmen under each spawn point (the direct children
// of posParentInitEnemy), named after the template with the suffix "<point>-<copy>", then
// every MaxTimer seconds it switches the eaten ones (switched off where they were eaten)
// back on.
#include "platform/data/fields.hpp"

namespace chomp {

class CrowdSpawner : public Component {
    CHOMP_COMPONENT(CrowdSpawner, "CreateObjectEnemy")
public:
    ObjectRef posParentInitEnemy;
    TemplateRef objectEnemy;

private:
    int NumberEnemy = 3;
    float timer = 0;
    float MaxTimer = 6.5f;

public:
    static void describe(TypeBuilder<CrowdSpawner>& t) {
        t.field("posParentInitEnemy", &CrowdSpawner::posParentInitEnemy)
            .field("objectEnemy", &CrowdSpawner::objectEnemy)
            .field("NumberEnemy", &CrowdSpawner::NumberEnemy)
            .field("timer", &CrowdSpawner::timer)
            .field("MaxTimer", &CrowdSpawner::MaxTimer);
    }

    void onSetUp() override;
    void onFrame() override;
    void CheckInitEnemy();
};

}  // namespace chomp

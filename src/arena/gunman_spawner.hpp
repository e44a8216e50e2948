#pragma once
// The gunman spawner: one gunman under each of the first spawn points (more at higher saved
// stages, see gunmenForStage), or in bunker mode ten bunkers at height 8. Outside bunker
// mode it switches eaten gunmen back on every MaxTimer seconds; bunkers never come back.
// Spawn points are the direct children of posParentInitEnemy; with fewer than needed it
// fills those that exist.
#include "platform/data/fields.hpp"

namespace chomp {

class GunmanSpawner : public Component {
    CHOMP_COMPONENT(GunmanSpawner, "CreatGunEnemy")
public:
    ObjectRef posParentInitEnemy;
    TemplateRef objectGunEnemy;
    TemplateRef objectLoCot;
    bool isInitLoCotEnemy = false;
    int numberGunEnemy = 20;

private:
    float timer = 0;
    float MaxTimer = 10.0f;

public:
    static void describe(TypeBuilder<GunmanSpawner>& t) {
        t.field("posParentInitEnemy", &GunmanSpawner::posParentInitEnemy)
            .field("objectGunEnemy", &GunmanSpawner::objectGunEnemy)
            .field("objectLoCot", &GunmanSpawner::objectLoCot)
            .field("isInitLoCotEnemy", &GunmanSpawner::isInitLoCotEnemy)
            .field("numberGunEnemy", &GunmanSpawner::numberGunEnemy)
            .field("timer", &GunmanSpawner::timer)
            .field("MaxTimer", &GunmanSpawner::MaxTimer);
    }

    void onSetUp() override;
    void onFrame() override;
    void CheckInitGunEnemy();

    static int gunmenForStage(int stage);
    static constexpr int kBunkers = 10;
    static constexpr float kBunkerHeight = 8.0f;
};

}  // namespace chomp

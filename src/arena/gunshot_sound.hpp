#pragma once
// The one gunshot sound of the game scene: every gunman's shot goes through it, and a shot
// while the clip still sounds is not played again, so many gunmen firing together make one
// shot, not a pile-up.
#include "platform/audio/audio.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

class GunshotSound : public Component {
    CHOMP_COMPONENT(GunshotSound, "AudioManager")
public:
    ComponentRef<AudioSource> SoundGunEnemy;
    // The engine's own (the last one created): a second engine in the process, such as a
    // race's ghost, keeps its shots to itself.
    static GunshotSound* of(Engine& e) {
        GunshotSound* last = nullptr;
        e.forEachOfType<GunshotSound>([&](GunshotSound& g) { last = &g; });
        return last;
    }

    static void describe(TypeBuilder<GunshotSound>& t) {
        t.field("SoundGunEnemy", &GunshotSound::SoundGunEnemy);
    }

    void playSoundGun() {
        if (AudioSource* s = SoundGunEnemy.get(); s && !s->isPlaying()) s->play();
    }
};

}  // namespace chomp

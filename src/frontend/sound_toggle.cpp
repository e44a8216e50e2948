/*
 * Flips the game's sound and shows the matching icon. Settings has the first word on the current
 * state, and the audio system's mute flag answers only when there are no settings.
 */
#include "frontend/sound_toggle.hpp"

#include "platform/audio/audio.hpp"
#include "platform/data/fields.hpp"
#include "platform/store/settings.hpp"

namespace chomp {

void SoundToggle::describe(TypeBuilder<SoundToggle>& t) {
    t.field("icon", &SoundToggle::icon)
        .field("onSprite", &SoundToggle::onSprite)
        .field("offSprite", &SoundToggle::offSprite)
        .action("toggle", &SoundToggle::toggle);
}

bool SoundToggle::soundOn() const {
    if (auto* s = engine().system<Settings>()) return s->soundOn();
    auto* audio = engine().system<AudioSystem>();
    // With neither system present the sound counts as on.
    return !audio || !audio->muted();
}

void SoundToggle::onCreate() {
    show();
}

void SoundToggle::toggle() {
    // Worked out once, before either system changes, so both receive the same new state.
    bool on = !soundOn();
    if (auto* s = engine().system<Settings>()) s->setSoundOn(on);
    if (auto* audio = engine().system<AudioSystem>()) audio->setMuted(!on);
    show();
}

void SoundToggle::show() {
    if (Image* i = icon.get()) i->setSprite(soundOn() ? onSprite.path : offSprite.path);
}

}  // namespace chomp

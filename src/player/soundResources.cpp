/*
 * Turns a sound name into a clip and plays it through the object's AudioSource, which is added on
 * first need.
 */
#include "player/soundResources.hpp"

namespace chomp {

void soundResources::play(std::string str) {
    auto* audio = engine().system<AudioSystem>();
    // Without an audio system the clip counts as missing.
    clip = audio ? audio->loadClip("sounds/" + str) : nullptr;
    PlayAudioClip();
}

void soundResources::PlayAudioClip() {
    if (!clip) {
        log().error("1");
        return;
    }
    auto* source = gameObject().getComponent<AudioSource>();
    if (!source) source = gameObject().addComponent<AudioSource>();
    source->setClip(clip);  // also while playing: the next playback uses it
    if (source->isPlaying()) return;
    source->play();
}

}  // namespace chomp

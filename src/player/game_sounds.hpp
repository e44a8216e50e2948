#pragma once
// The game's one sound player, on the match manager's object (tag "gameManage"). Every game
// sound goes through the single AudioSource of that object: a request that comes while a
// sound plays swaps the source's clip but starts nothing new.
#include <string>

#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"

namespace chomp {
class GameSounds : public Component {
    CHOMP_COMPONENT(GameSounds, "soundResources")
public:
    AudioClipPtr clip;  // the clip most recently requested

    static void describe(TypeBuilder<GameSounds>& t);

    // Loads "sounds/" + str (nothing when there is no such clip) and plays it.
    void play(std::string str);
    // Logs the error "1" when there is no clip.
    void PlayAudioClip();
};

}  // namespace chomp

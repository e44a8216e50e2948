#pragma once
// The game's one sound player, on the match manager's object (tag "gameManage"). Every game
// sound goes through the single AudioSource of that object: a request that comes while a
// sound plays swaps the source's clip but starts nothing new.
#include <string>

#include "platform/audio/audio.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

// A clip field is saved as its resource path ("sounds/Coin") and loaded through the audio
// system; copies share the clip.
template <>
struct FieldCodec<AudioClipPtr> {
    static const char* name() { return "audioclip"; }
    static Json save(const AudioClipPtr& v) { return v ? Json(v->path) : Json(nullptr); }
    static void load(AudioClipPtr& v, const Json& j, LoadContext& c) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) c.fail("expected a sound's resource path");
        auto* audio = c.engine().system<AudioSystem>();
        v = audio ? audio->loadClip(j.get<std::string>()) : nullptr;
        if (audio && !v) c.fail("no sound \"" + j.get<std::string>() + "\"");
    }
    static void copy(AudioClipPtr& d, const AudioClipPtr& s, const RemapTable&) { d = s; }
};

class soundResources : public Component {
    CHOMP_COMPONENT(soundResources)
public:
    AudioClipPtr clip;  // the clip most recently requested

    static void describe(TypeBuilder<soundResources>& t) { t.field("clip", &soundResources::clip); }

    // Loads "sounds/" + str (nothing when there is no such clip) and plays it.
    void play(std::string str);
    // Logs the error "1" when there is no clip.
    void PlayAudioClip();
};

}  // namespace chomp

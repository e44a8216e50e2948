#include "player/game_sounds.hpp"

#include "platform/data/json.hpp"

namespace chomp {

// A clip field is saved as its resource path ("sounds/Coin") and loaded through the audio
// system; copies share the clip.
template <>
struct FieldCodec<AudioClipPtr> {
    static const char* name() { return "audioclip"; }
    static void save(const AudioClipPtr& v, Json& out) { out = v ? Json(v->path) : Json(nullptr); }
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

void GameSounds::describe(TypeBuilder<GameSounds>& t) {
    t.field("clip", &GameSounds::clip);
}

void GameSounds::play(std::string str) {
    auto* audio = engine().system<AudioSystem>();
    clip = audio ? audio->loadClip("sounds/" + str) : nullptr;
    PlayAudioClip();
}

void GameSounds::PlayAudioClip() {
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

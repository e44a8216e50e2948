#pragma once
// Sound: clips loaded by resource path (WAV) and sources that play them on a fixed number
// of channels. Silent when there is no audio device.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/engine.hpp"

namespace chomp {

struct AudioClip {
    std::string path;
    float lengthSeconds = 0;
    void* backendData = nullptr;  // owned by the audio system
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioSystem : public EngineSystem {
public:
    // Every back end mixes this many sounds at once; a request beyond that is dropped.
    static constexpr int kChannels = 16;

    virtual ~AudioSystem() = default;
    // assets/resources/PATH.wav, cached by resource path; nullptr (and one log line, the
    // first time) when missing or not a WAV file.
    virtual AudioClipPtr loadClip(const std::string& resourcePath) = 0;
    // Starts the clip on a free channel. The result names this one playback (a channel is
    // reused later, the handle is not); -1 when no channel is free.
    virtual int play(const AudioClip& clip, float volume) = 0;
    virtual void stop(int playback) = 0;
    virtual bool isPlaying(int playback) const = 0;

    // Sound off: sounds still start and last as long as ever (so nothing in the game
    // depends on the setting), but none is heard.
    void setMuted(bool muted) {
        if (muted == muted_) return;
        muted_ = muted;
        applyMuted();
    }
    bool muted() const { return muted_; }
    // How many playbacks of the clip at that resource path have started so far (what the
    // game made heard, for its tests and the frame statistics).
    int started(const std::string& resourcePath) const {
        auto it = started_.find(resourcePath);
        return it == started_.end() ? 0 : it->second;
    }

protected:
    virtual void applyMuted() {}
    void noteStarted(const AudioClip& clip) { ++started_[clip.path]; }

private:
    bool muted_ = false;
    std::unordered_map<std::string, int> started_;
};

// Measures clips and keeps time, but makes no sound (tests, headless runs, no device):
// a playback lasts the clip's length in unscaled time, as it would on a device.
std::unique_ptr<AudioSystem> makeSilentAudio(Engine& e);
// SDL2_mixer on the default device (SDL_AUDIODRIVER=dummy works). Without a device it logs
// one line and returns the silent back end.
std::unique_ptr<AudioSystem> makeSdlAudio(Engine& e);

// Plays one clip at a time through the engine's AudioSystem; does nothing when the engine
// has none. Fields: "clip" (resource path), "volume" (0 to 1), "playOnSetUp".
class AudioSource : public Component {
    CHOMP_COMPONENT(AudioSource, "AudioSource")
public:
    AssetPath clipPath;
    float volume = 1;
    bool playOnSetUp = false;
    static void describe(TypeBuilder<AudioSource>& t);

    AudioClipPtr clip() const { return clip_; }
    // Assigning a clip does not stop or restart what is playing.
    void setClip(AudioClipPtr c) { clip_ = std::move(c); }
    // Starts the clip from the beginning (stopping what this source was playing). Without a
    // clip, the one at `clipPath` is loaded first.
    void play();
    void stop();
    bool isPlaying() const;
    // The clip that is sounding now, which setClip does not change; nullptr when silent.
    const AudioClip* playingClip() const { return isPlaying() ? playing_.get() : nullptr; }
    void onSetUp() override;
    void onSwitchOff() override { stop(); }

private:
    AudioClipPtr clip_;
    int playback_ = -1;     // handle from AudioSystem::play
    AudioClipPtr playing_;  // kept alive while it sounds, whatever setClip does
};

void registerAudioComponents(ComponentRegistry& r);

}  // namespace chomp

#pragma once
// Sound: clips loaded by resource path (WAV) and sources that play them on a fixed number
// of channels. Silent when there is no audio device.
#include <memory>
#include <string>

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
    virtual ~AudioSystem() = default;
    // Cached by resource path; nullptr (and one log line) when missing.
    virtual AudioClipPtr loadClip(const std::string& resourcePath) = 0;
    virtual int play(const AudioClip& clip, float volume) = 0;  // channel, -1 if none
    virtual void stop(int channel) = 0;
    virtual bool isPlaying(int channel) const = 0;
};

// Measures clips and keeps time, but makes no sound (tests, headless runs, no device).
std::unique_ptr<AudioSystem> makeSilentAudio(Engine& e);

class AudioSource : public Component {
    CHOMP_COMPONENT(AudioSource)
public:
    AssetPath clipPath;
    float volume = 1;
    bool playOnSetUp = false;
    static void describe(TypeBuilder<AudioSource>& t);

    AudioClipPtr clip() const { return clip_; }
    // Assigning a clip does not stop or restart what is playing.
    void setClip(AudioClipPtr c) { clip_ = std::move(c); }
    void play();
    void stop();
    bool isPlaying() const;
    void onSetUp() override;
    void onSwitchOff() override { stop(); }

private:
    AudioClipPtr clip_;
    int channel_ = -1;
    const AudioClip* playingClip_ = nullptr;
};

void registerAudioComponents(ComponentRegistry& r);

}  // namespace chomp

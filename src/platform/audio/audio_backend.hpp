#pragma once
// Parts shared by the audio back ends: the WAV header reader, the clip cache and the
// bookkeeping that turns channels into playback handles.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/audio/audio.hpp"

namespace chomp {

struct WavInfo {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    uint32_t byteRate = 0;
    uint32_t dataBytes = 0;  // of the data chunk, as far as the file really holds it
    float lengthSeconds() const { return byteRate ? float(double(dataBytes) / byteRate) : 0.0f; }
};

// Reads the RIFF/WAVE header of a file; nullopt and a reason when it is not a usable WAV.
std::optional<WavInfo> readWavInfo(const std::string& file, std::string& error);

// Loads clips once per resource path (a missing one is remembered too, so it is reported
// once) and hands out playback handles: channel + kChannels * serial.
class ClipCacheAudio : public AudioSystem {
public:
    explicit ClipCacheAudio(Engine& e) : engine_(e) {}
    AudioClipPtr loadClip(const std::string& resourcePath) override;

protected:
    // Attaches the back end's data to a measured clip; false (with a reason) to refuse it.
    virtual bool attach(AudioClip& clip, const std::string& file, std::string& error) = 0;

    int beginPlayback(int channel);  // the handle of a new playback on that channel
    // The channel of a handle that still names the current playback there, else -1.
    int channelOf(int playback) const;

    Engine& engine_;
    std::unordered_map<std::string, AudioClipPtr> clips_;  // nullptr: known to be missing

private:
    std::array<int, kChannels> serial_{};
};

}  // namespace chomp

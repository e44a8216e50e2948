/*
 * Reads WAV headers to learn how long clips last, caches clips by resource path, and gives
 * components a source that plays them. A source asks the engine's audio system for a clip, then
 * keeps the integer handle that play returns and uses it to stop or query that playback. Handles
 * carry a per-channel serial, so one kept too long stops matching once its channel is reused. The
 * silent back end runs on the same cache and handles but replaces the mixer with an end time per
 * channel.
 */
#include "platform/audio/audio.hpp"

#include <algorithm>
#include <climits>
#include <fstream>

#include "platform/audio/audio_backend.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

// ---- WAV header ----------------------------------------------------------------

namespace {

// Each byte is widened before shifting, because a top byte of 128 or more shifted by 24 would
// overflow a signed int.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

// Walks the chunks until the data chunk, skipping unknown ones by their length. With a byte rate
// of 176400 and 352800 data bytes, the clip lasts 2 seconds.
std::optional<WavInfo> readWavInfo(const std::string& file, std::string& error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        error = "cannot be opened";
        return std::nullopt;
    }
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    f.seekg(0);
    unsigned char head[12];
    if (size < 12 || !f.read(reinterpret_cast<char*>(head), 12) ||
        std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE") {
        error = "is not a WAV file";
        return std::nullopt;
    }
    WavInfo info;
    bool haveFormat = false;
    std::streamoff pos = 12;
    while (pos + 8 <= size) {
        unsigned char ch[8];
        f.seekg(pos);
        if (!f.read(reinterpret_cast<char*>(ch), 8)) break;
        const std::string id(reinterpret_cast<char*>(ch), 4);
        const uint32_t len = le32(ch + 4);
        const std::streamoff body = pos + 8;
        if (id == "fmt ") {
            unsigned char fmt[16];
            if (len < 16 || body + 16 > size || !f.read(reinterpret_cast<char*>(fmt), 16)) {
                error = "has a broken format chunk";
                return std::nullopt;
            }
            info.channels = le16(fmt + 2);
            info.sampleRate = int(le32(fmt + 4));
            info.byteRate = le32(fmt + 8);
            info.bitsPerSample = le16(fmt + 14);
            // A sample rate too big for int turns negative in the cast above and is refused here
            // too.
            if (info.channels <= 0 || info.sampleRate <= 0 || info.byteRate == 0) {
                error = "has an unusable format (channels, rate)";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "has its sound data before its format";
                return std::nullopt;
            }
            // Streamed files may leave the length unset; count what is really there.
            info.dataBytes = uint32_t(std::min<std::streamoff>(len, size - body));
            return info;
        }
        // A chunk at 12 with length 5 has its body at 20, so the next one starts at 20 + 5 + 1 =
        // 26.
        pos = body + std::streamoff(len) + (len & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "has no sound data" : "has no format chunk";
    return std::nullopt;
}

// ---- Clip cache and playback handles ----------------------------------------------

AudioClipPtr ClipCacheAudio::loadClip(const std::string& resourcePath) {
    if (auto it = clips_.find(resourcePath); it != clips_.end()) return it->second;
    AudioClipPtr clip;
    const std::string file = engine_.resourceFile(resourcePath, {".wav"});
    if (file.empty()) {
        engine_.log().error("sound clip \"" + resourcePath + "\" not found");
    } else {
        std::string why;
        auto info = readWavInfo(file, why);
        auto c = std::make_shared<AudioClip>();
        c->path = resourcePath;
        if (info) c->lengthSeconds = info->lengthSeconds();
        // The reason logged below comes from whichever step failed: attach runs only if the header
        // was readable.
        if (info && attach(*c, file, why))
            clip = std::move(c);
        else
            engine_.log().error("sound clip \"" + resourcePath + "\": " + file + " " + why);
    }
    clips_[resourcePath] = clip;
    return clip;
}

int ClipCacheAudio::beginPlayback(int channel) {
    int& s = serial_[size_t(channel)];
    // Wraps early enough that channel + kChannels * s still fits in an int and stays non-negative.
    s = s >= INT_MAX / kChannels - 1 ? 0 : s + 1;
    return channel + kChannels * s;
}

// If channel 3 has serial 1, its handle is 19: 19 % 16 gives 3 and 19 / 16 gives 1, a match. The
// next playback there is 35, and 19 then yields -1.
int ClipCacheAudio::channelOf(int playback) const {
    if (playback < 0) return -1;
    const int ch = playback % kChannels;
    return serial_[size_t(ch)] == playback / kChannels ? ch : -1;
}

// ---- Silent back end ---------------------------------------------------------------

namespace {

class SilentAudio : public ClipCacheAudio {
public:
    using ClipCacheAudio::ClipCacheAudio;

    int play(const AudioClip& clip, float /*volume*/) override {
        const double now = engine_.time().unscaledTime;
        for (int ch = 0; ch < kChannels; ++ch) {
            // A channel is free once its end time is reached, so nothing has to be cleared when a
            // clip runs out.
            if (endTime_[size_t(ch)] > now) continue;
            endTime_[size_t(ch)] = now + clip.lengthSeconds;
            noteStarted(clip);
            return beginPlayback(ch);
        }
        return -1;
    }
    void stop(int playback) override {
        // An end time of 0 makes the channel free at once; a stale handle changes nothing, so it
        // cannot cut off a newer sound.
        if (int ch = channelOf(playback); ch >= 0) endTime_[size_t(ch)] = 0;
    }
    bool isPlaying(int playback) const override {
        const int ch = channelOf(playback);
        return ch >= 0 && engine_.time().unscaledTime < endTime_[size_t(ch)];
    }

protected:
    bool attach(AudioClip&, const std::string&, std::string&) override { return true; }

private:
    std::array<double, kChannels> endTime_{};
};

}  // namespace

std::unique_ptr<AudioSystem> makeSilentAudio(Engine& e) {
    return std::make_unique<SilentAudio>(e);
}

// ---- Audio source --------------------------------------------------------------------

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clipPath)
        .field("volume", &AudioSource::volume)
        .field("playOnSetUp", &AudioSource::playOnSetUp);
    t.action("play", &AudioSource::play).action("stop", &AudioSource::stop);
}

void AudioSource::onSetUp() {
    auto* sys = engine().system<AudioSystem>();
    // Loading here spares the first play() the file access; a clip given earlier through setClip
    // is kept.
    if (sys && !clip_ && !clipPath.empty()) clip_ = sys->loadClip(clipPath.path);
    if (playOnSetUp) play();
}

void AudioSource::play() {
    auto* sys = engine().system<AudioSystem>();
    if (!sys) return;
    if (!clip_ && !clipPath.empty()) clip_ = sys->loadClip(clipPath.path);
    // Comes before the clip check, so a source without a clip still falls silent, and frees this
    // source's channel for the new playback.
    stop();
    if (!clip_) return;
    playback_ = sys->play(*clip_, std::clamp(volume, 0.0f, 1.0f));
    if (playback_ >= 0) playing_ = clip_;
}

void AudioSource::stop() {
    if (playback_ >= 0)
        if (auto* sys = engine().system<AudioSystem>()) sys->stop(playback_);
    playback_ = -1;
    playing_.reset();
}

// The handle is kept after a clip ends by itself, so the audio system must be asked.
bool AudioSource::isPlaying() const {
    if (playback_ < 0) return false;
    auto* sys = engine().system<AudioSystem>();
    return sys && sys->isPlaying(playback_);
}

// Must run before the type is looked up: ComponentType::of throws for an unregistered type.
void registerAudioComponents(ComponentRegistry& r) {
    r.add<AudioSource>();
}

}  // namespace chomp

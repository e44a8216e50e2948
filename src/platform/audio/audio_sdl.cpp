// The SDL2_mixer back end: clips are decoded once into mixer chunks and played on a fixed
// set of mixer channels.
#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "platform/audio/audio_backend.hpp"

namespace chomp {

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// alsa-lib prints every step of a failed device search to stderr (nine lines on a machine with
// no sound card) before SDL reports the one failure we turn into a warning. Its messages go to
// a handler of ours that drops them; SDL loads alsa-lib itself, so we reach it the same way
// rather than linking it.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(dropAlsaMessage);
    // Left loaded: the handler must outlive every later call into the library.
}
#else
void quietAlsa() {}
#endif

class SdlAudio : public ClipCacheAudio {
public:
    using ClipCacheAudio::ClipCacheAudio;

    // Returns false, with the reason in SDL's error, when no device opens.
    bool open() {
        quietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
        mixer_ = true;
        Mix_AllocateChannels(kChannels);
        return true;
    }

    ~SdlAudio() override {
        if (mixer_) Mix_HaltChannel(-1);
        for (auto& [path, clip] : clips_)
            if (clip && clip->backendData) {
                Mix_FreeChunk(static_cast<Mix_Chunk*>(clip->backendData));
                clip->backendData = nullptr;  // a clip may outlive us in a source
            }
        if (mixer_) Mix_CloseAudio();
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int play(const AudioClip& clip, float volume) override {
        auto* chunk = static_cast<Mix_Chunk*>(clip.backendData);
        if (!chunk) return -1;
        const int ch = Mix_PlayChannel(-1, chunk, 0);
        if (ch < 0 || ch >= kChannels) return -1;  // every channel busy
        Mix_Volume(ch, int(volume * MIX_MAX_VOLUME + 0.5f));
        noteStarted(clip);
        return beginPlayback(ch);
    }
    void stop(int playback) override {
        if (int ch = channelOf(playback); ch >= 0) Mix_HaltChannel(ch);
    }
    bool isPlaying(int playback) const override {
        const int ch = channelOf(playback);
        return ch >= 0 && Mix_Playing(ch) != 0;
    }

protected:
    void applyMuted() override { Mix_MasterVolume(muted() ? 0 : MIX_MAX_VOLUME); }
    bool attach(AudioClip& clip, const std::string& file, std::string& error) override {
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            error = std::string("cannot be decoded: ") + Mix_GetError();
            return false;
        }
        clip.backendData = chunk;
        return true;
    }

private:
    bool subsystem_ = false;
    bool mixer_ = false;
};

}  // namespace

std::unique_ptr<AudioSystem> makeSdlAudio(Engine& e) {
    auto sdl = std::make_unique<SdlAudio>(e);
    if (sdl->open()) return sdl;
    e.log().warning(std::string("no sound device (") + SDL_GetError() + "), playing silently");
    sdl.reset();
    return makeSilentAudio(e);
}

}  // namespace chomp

// Audio sources on the silent back end (which keeps the same time a device would) and the
// SDL2_mixer back end on SDL's dummy driver.
#include "platform/audio/audio.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/data/json.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;

// ---- WAV files for the fixture ---------------------------------------------------

void put32(std::string& s, uint32_t v) {
    // The low byte goes first, as WAV headers want it: 22050 is 0x5622, so it is written as 22 56
    // 00 00.
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, uint16_t v) {
    s += char(v & 0xff);
    s += char(v >> 8);
}
// Builds the 16-byte PCM format body, always 16 bits a sample. The byte rate and block size are
// derived from the arguments: 22050 Hz mono gives 44100 bytes a second in blocks of 2, 44100 Hz
// stereo gives 176400 in blocks of 4. A rate of 0 is passed through on purpose for the refusal
// test.
std::string fmtChunk(int rate = 22050, int channels = 1) {
    std::string s = "fmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, uint16_t(channels));
    put32(s, uint32_t(rate));
    put32(s, uint32_t(rate * channels * 2));
    put16(s, uint16_t(channels * 2));
    put16(s, 16);
    return s;
}
// A non-zero claimed size is written in place of the real one, which lets a test build a file that
// promises more data than it holds. The padding byte of an odd body is not counted: "odd" has size
// 3 but takes 4 bytes.
std::string chunk(const std::string& id, const std::string& body, uint32_t claimed = 0) {
    std::string s = id;
    put32(s, claimed ? claimed : uint32_t(body.size()));
    s += body;
    if (body.size() % 2) s += '\0';
    return s;
}
// The size field covers "WAVE" and the chunks but not the 8 bytes before them, hence the 4.
std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    put32(s, uint32_t(4 + chunks.size()));
    return s + "WAVE" + chunks;
}
// 16-bit mono silence of the given length at 22050 Hz.
std::string pcm(double seconds) {
    // The cast comes before the doubling so that the result is a whole number of 16-bit samples:
    // 0.05 s is 1102.5 samples, cut to 1102, or 2204 bytes.
    return std::string(size_t(seconds * 22050) * 2, '\0');
}
std::string wav(double seconds) {
    return riff(fmtChunk() + chunk("data", pcm(seconds)));
}

// The clip files are written once per suite and shared by its tests, while each test gets an
// engine of its own that reads from that folder. A test has to install an audio system before it
// asks source() for a clip.
struct AudioFixture : ::testing::Test {
    // One folder per process: ctest runs every test in its own process, side by side.
    static fs::path dir() {
        return fs::temp_directory_path() / ("chomp_audio_test_assets-" + std::to_string(getpid()));
    }
    static void TearDownTestSuite() { fs::remove_all(dir()); }
    // Takes a resource path without its extension, the same spelling loadClip() is given, so
    // "hdr/plain" becomes resources/hdr/plain.wav under dir().
    static void write(const std::string& path, const std::string& bytes) {
        fs::path p = dir() / "resources" / (path + ".wav");
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static void SetUpTestSuite() {
        // Two suites use this set-up, so in a process that runs both it is called twice. The
        // static flag keeps the components from being registered again.
        static bool registered = false;
        if (!registered) registerAudioComponents(registry());
        registered = true;
        // Clears whatever an earlier process with the same id may have left behind.
        fs::remove_all(dir());
        write("sounds/half", wav(0.5));
        write("sounds/two", wav(2.0));
        write("sounds/short", wav(0.05));
    }

    AudioFixture() : engine(EngineOptions{dir().string()}) { engine.log().setEcho(false); }

    AudioSystem* useSilent() { return engine.addSystem<AudioSystem>(makeSilentAudio(engine)); }
    // Uses the engine's audio system without a null check, so a named clip needs the system to be
    // added first. An empty name leaves the source without a clip.
    AudioSource* source(const std::string& clip, const std::string& name = "speaker") {
        auto* s = engine.createObject(name)->addComponent<AudioSource>();
        if (!clip.empty()) s->setClip(engine.system<AudioSystem>()->loadClip(clip));
        return s;
    }
    // With the default step every frame is 0.1 s, so the tests read their times off the frame
    // count.
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    bool logged(const std::string& part) {
        for (auto& l : engine.log().lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Counts every error line since the log was last cleared, so a test can demand exactly one
    // report.
    size_t errors() {
        size_t n = 0;
        for (auto& l : engine.log().lines()) n += l.level == LogLevel::Error;
        return n;
    }

    Engine engine;
};

// ---- Silent back end ---------------------------------------------------------------

using SilentAudio = AudioFixture;

TEST_F(SilentAudio, PlaysForTheClipsLengthInUnscaledTime) {
    useSilent();
    auto* s = source("sounds/half");
    ASSERT_NE(s->clip(), nullptr);
    // The length comes from the header and data size: 22050 bytes at 44100 bytes a second is 0.5
    // s.
    EXPECT_NEAR(s->clip()->lengthSeconds, 0.5f, 1e-4f);
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_TRUE(s->isPlaying());
    engine.time().timeScale = 0;  // a paused game still hears its sounds end
    frames(4);                    // 0.4 s
    EXPECT_TRUE(s->isPlaying());
    frames(2);  // 0.6 s
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playingClip(), nullptr);
}

TEST_F(SilentAudio, SetClipWhilePlayingNeitherRestartsNorStops) {
    useSilent();
    auto* s = source("sounds/half");
    auto half = s->clip();
    s->play();
    frames(3);  // 0.3 s
    s->setClip(engine.system<AudioSystem>()->loadClip("sounds/two"));
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->playingClip(), half.get());
    EXPECT_EQ(s->clip()->path, "sounds/two");
    frames(3);  // 0.6 s: the first clip has ended and the new one was never started
    EXPECT_FALSE(s->isPlaying());

    s->play();  // the next play uses the clip assigned last
    // 1.5 s would have outlasted the half-second clip, so still playing shows that the two-second
    // one was started. The six frames further down bring it to 2.1 s, past its end.
    frames(15);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->playingClip(), s->clip().get());
    frames(6);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, PlayRestartsAndStopEnds) {
    useSilent();
    auto* s = source("sounds/half");
    s->play();
    frames(3);
    s->play();  // from the start again: runs to 0.8 s
    // 0.7 s after the first play() but only 0.4 s after the second. Without the restart the sound
    // would have ended at 0.5 s.
    frames(4);
    EXPECT_TRUE(s->isPlaying());
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    s->stop();  // stopping a silent source is harmless
    s->play();
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(SilentAudio, AnEndedSourceDoesNotClaimTheNextSoundOnItsChannel) {
    useSilent();
    auto* first = source("sounds/short", "first");
    auto* second = source("sounds/half", "second");
    first->play();
    // One frame of 0.1 s outlasts the 0.05 s clip, so the first source has ended without a call to
    // stop().
    frames(1);
    ASSERT_FALSE(first->isPlaying());
    second->play();  // most likely on the channel the first one used
    EXPECT_TRUE(second->isPlaying());
    EXPECT_FALSE(first->isPlaying());
    // The ended source may still remember the channel it used. Its stop() must not cut off the
    // sound that has since taken that channel.
    first->stop();
    EXPECT_TRUE(second->isPlaying());
}

TEST_F(SilentAudio, ASoundBeyondTheChannelsIsDroppedUntilOneIsFree) {
    useSilent();
    std::vector<AudioSource*> all;
    // Takes every channel, one source each, with no frame in between so that none of them can end.
    for (int i = 0; i < AudioSystem::kChannels; ++i) {
        all.push_back(source("sounds/half", "s" + std::to_string(i)));
        all.back()->play();
    }
    auto* extra = source("sounds/half", "extra");
    extra->play();
    EXPECT_FALSE(extra->isPlaying());
    for (auto* s : all) EXPECT_TRUE(s->isPlaying());
    all[3]->stop();
    // With one channel given back, the dropped sound is asked for again by a new play().
    extra->play();
    EXPECT_TRUE(extra->isPlaying());
}

TEST_F(SilentAudio, SwitchingTheObjectOffStopsItsSound) {
    useSilent();
    auto* s = source("sounds/two");
    s->play();
    s->gameObject().setActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->gameObject().setActive(true);
    frames(1);
    // The clip lasts 2 s, so it would still be heard here if switching the object back on had
    // resumed it.
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, ClipFieldAndPlayOnSetUpFromASceneFile) {
    useSilent();
    engine.loadSceneJson(Json::parse(R"({"objects": [{"name": "radio", "components": [
        {"type": "AudioSource", "clip": "sounds/two", "volume": 0.5, "playOnSetUp": true}]}]})"),
                         "radio.json", "radio");
    // playOnSetUp acts during set-up, which waits for the first frame after the load.
    frames(1);
    auto* s = engine.find("radio")->getComponent<AudioSource>();
    ASSERT_NE(s->clip(), nullptr);
    EXPECT_EQ(s->clip()->path, "sounds/two");
    EXPECT_TRUE(s->isPlaying());
    // A missing clip named in a scene file refuses the whole load with an exception, unlike
    // loadClip(), which logs and returns null.
    EXPECT_THROW(engine.loadSceneJson(Json::parse(R"({"objects": [{"name": "x", "components": [
        {"type": "AudioSource", "clip": "sounds/none"}]}]})"),
                                      "bad.json", "bad"),
                 LoadError);
}

TEST_F(SilentAudio, ClipsAreCachedByResourcePath) {
    auto* audio = useSilent();
    auto a = audio->loadClip("sounds/half");
    // Comparing shared pointers compares addresses, so this asks for the same clip object and not
    // merely an equal one.
    EXPECT_EQ(a, audio->loadClip("sounds/half"));
    EXPECT_NE(a, audio->loadClip("sounds/two"));
}

TEST_F(SilentAudio, AMissingClipLogsOneLineAndPlaysNothing) {
    auto* audio = useSilent();
    EXPECT_EQ(audio->loadClip("sounds/none"), nullptr);
    EXPECT_EQ(audio->loadClip("sounds/none"), nullptr);  // reported once
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(logged("sounds/none"));

    auto* s = source("");
    // Only the path is set, so the clip has to be looked up when play() is called. That path was
    // already reported above, which is why the error count stays at 1.
    s->clipPath.path = "sounds/none";
    s->play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(errors(), 1u);
    // A path that climbs out of the resource folder yields no clip.
    EXPECT_EQ(audio->loadClip("../outside"), nullptr);
}

TEST_F(SilentAudio, WavHeadersAreReadOrRefusedWithOneLine) {
    auto* audio = useSilent();
    struct Case {
        const char* name;
        std::string bytes;
        float length;  // < 0: refused
    };
    std::string padded = chunk("LIST", "odd");  // odd size: padded to even
    // The expected length is the data present divided by the byte rate of the header. For
    // stereo44k that is 22050 bytes / 176400 = 0.125 s. The truncated file claims 1000000 bytes
    // but holds 4410, and counts as 0.1 s. An empty data chunk is a valid clip of length 0. The
    // cut format chunk promises 16 bytes and has 2; its string is given an explicit length because
    // it contains zero bytes.
    const Case cases[] = {
        {"plain", wav(0.25), 0.25f},
        {"stereo44k", riff(fmtChunk(44100, 2) + chunk("data", pcm(0.5))), 0.125f},
        {"padded", riff(fmtChunk() + padded + chunk("data", pcm(0.1))), 0.1f},
        {"truncated", riff(fmtChunk() + chunk("data", pcm(0.1), 1000000)), 0.1f},
        {"empty", riff(fmtChunk() + chunk("data", "")), 0.0f},
        {"garbage", "definitely not a sound file", -1},
        {"nothing", "", -1},
        {"nodata", riff(fmtChunk()), -1},
        {"noformat", riff(chunk("data", pcm(0.1))), -1},
        {"zerorate", riff(fmtChunk(0) + chunk("data", pcm(0.1))), -1},
        {"cutformat", riff("fmt " + std::string("\x10\0\0\0\1\0", 6)), -1},
    };
    for (auto& c : cases) {
        // Each case has a path of its own, since clips are cached by path and a failure is
        // reported only once per path. Clearing the log makes the error count belong to this case
        // alone.
        write(std::string("hdr/") + c.name, c.bytes);
        engine.log().clear();
        auto clip = audio->loadClip(std::string("hdr/") + c.name);
        if (c.length < 0) {
            EXPECT_EQ(clip, nullptr) << c.name;
            EXPECT_EQ(errors(), 1u) << c.name;
            EXPECT_TRUE(logged(std::string("hdr/") + c.name)) << c.name;
        } else {
            ASSERT_NE(clip, nullptr) << c.name;
            EXPECT_NEAR(clip->lengthSeconds, c.length, 1e-3f) << c.name;
            EXPECT_EQ(errors(), 0u) << c.name;
        }
    }
}

TEST_F(SilentAudio, WithoutAnAudioSystemSourcesDoNothing) {
    auto* s = engine.createObject("mute")->addComponent<AudioSource>();
    // The path names a clip that exists, so the null clip() below comes from the lack of an audio
    // system and not from a missing file.
    s->clipPath.path = "sounds/half";
    s->play();
    frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->clip(), nullptr);
    EXPECT_EQ(errors(), 0u);
}

// ---- SDL2_mixer back end -----------------------------------------------------------

struct SdlAudio : AudioFixture {
    // The driver is read when SDL opens the device, which happens in makeSdlAudio(), so setting it
    // after the engine has been built is early enough.
    SdlAudio() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudio, OpensTheDummyDevicePlaysAndFinishes) {
    auto* audio = engine.addSystem<AudioSystem>(makeSdlAudio(engine));
    // The message after << is evaluated only when the check fails, and then there is a first line
    // to show.
    EXPECT_EQ(engine.log().lines().size(), 0u) << engine.log().lines()[0].text;
    auto* s = source("sounds/short");
    ASSERT_NE(s->clip(), nullptr);
    ASSERT_NE(s->clip()->backendData, nullptr);  // really decoded by the mixer
    EXPECT_NEAR(s->clip()->lengthSeconds, 0.05f, 1e-3f);
    s->play();
    EXPECT_TRUE(s->isPlaying());
    // The dummy device consumes sound in real time; wait (bounded) for the clip to end.
    for (int i = 0; i < 300 && s->isPlaying(); ++i) SDL_Delay(10);
    // The wait is at most 300 steps of 10 ms, 3 s for a 0.05 s clip. A sound that never ended
    // would fail here instead of hanging the test.
    EXPECT_FALSE(s->isPlaying());

    auto* longer = source("sounds/two", "longer");
    longer->play();
    EXPECT_TRUE(longer->isPlaying());
    // Same rule as on the silent back end: a new clip leaves the sound in progress alone.
    longer->setClip(audio->loadClip("sounds/half"));
    EXPECT_TRUE(longer->isPlaying());
    longer->stop();
    EXPECT_FALSE(longer->isPlaying());
    EXPECT_EQ(audio->loadClip("sounds/none"), nullptr);
    EXPECT_EQ(errors(), 1u);
}

TEST_F(SdlAudio, PlaysTheShippedClips) {
    // A second engine, rooted at the program's own assets instead of the fixture's generated
    // folder.
    Engine shipped(EngineOptions{CHOMP_SOURCE_ASSETS});
    shipped.log().setEcho(false);
    auto* audio = shipped.addSystem<AudioSystem>(makeSdlAudio(shipped));
    for (const char* name :
         {"Coin", "kill", "eat", "shoot", "explosion", "click", "levelup", "hurt"}) {
        auto clip = audio->loadClip(std::string("sounds/") + name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->lengthSeconds, 0.02f) << name;
        EXPECT_LT(clip->lengthSeconds, 2.0f) << name;
        // Plays through the system directly, without a source; the returned number is what
        // isPlaying() is asked about. Earlier clips are not stopped, so several may sound at once.
        int playback = audio->play(*clip, 1.0f);
        EXPECT_TRUE(audio->isPlaying(playback)) << name;
    }
    EXPECT_TRUE(shipped.log().lines().empty());
}

TEST_F(SdlAudio, WithoutADeviceFallsBackToSilenceWithOneLine) {
    // A driver name SDL does not know makes opening the device fail. The dummy driver is put back
    // right after the attempt.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto audio = makeSdlAudio(engine);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(engine.log().lines().size(), 1u);
    auto clip = audio->loadClip("sounds/half");
    ASSERT_NE(clip, nullptr);
    int playback = audio->play(*clip, 1.0f);
    EXPECT_TRUE(audio->isPlaying(playback));
    // The audio object was never added to the engine as a system, yet its sound must end after 0.6
    // s of frames, so the fallback has to follow the clock of the engine it was made with.
    frames(6);
    EXPECT_FALSE(audio->isPlaying(playback));
}

}  // namespace
}  // namespace chomp

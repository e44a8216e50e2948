// Synthesises the game's sound effects as 16-bit mono 22050 Hz WAV files.
//
//   gen_sounds [ASSETS_DIR]     writes ASSETS_DIR/resources/sounds/*.wav (tools/gen/generator.hpp)
//
// Everything is computed from fixed formulas and a fixed-seed noise source, so running it
// again gives the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gen/generator.hpp"
#include "platform/core/random.hpp"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// White noise in [-1, 1] from the game's own random source, the same on every library.
class Noise {
public:
    explicit Noise(uint32_t seed) : r_(seed) {}
    double next() { return double(r_.next()) / 2147483647.5 - 1.0; }

private:
    chomp::Random r_;
};

int samplesFor(double seconds) {
    return int(std::lround(seconds * kRate));
}

// A percussive envelope: linear attack, then exponential decay.
double env(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Adds a tone whose frequency follows freq(t), starting at `start` seconds.
void addTone(
    Samples& out, double start, double length, const std::function<double(double)>& freq,
    const std::function<double(double)>& amp,
    const std::function<double(double)>& wave = [](double ph) { return std::sin(2 * kPi * ph); }) {
    double phase = 0;
    int first = samplesFor(start);
    int n = samplesFor(length);
    if (out.size() < size_t(first + n)) out.resize(size_t(first + n), 0.0);
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        out[size_t(first + i)] += wave(phase) * amp(t);
        phase += freq(t) / kRate;
        phase -= std::floor(phase);
    }
}

// Adds noise through a one-pole low-pass filter whose cut-off follows cutoff(t).
void addNoise(Samples& out, double start, double length, uint32_t seed,
              const std::function<double(double)>& cutoff,
              const std::function<double(double)>& amp) {
    Noise noise(seed);
    int first = samplesFor(start);
    int n = samplesFor(length);
    if (out.size() < size_t(first + n)) out.resize(size_t(first + n), 0.0);
    double y = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double a = 1.0 - std::exp(-2 * kPi * cutoff(t) / kRate);
        y += a * (noise.next() - y);
        out[size_t(first + i)] += y * amp(t);
    }
}

double square(double ph) {
    return ph < 0.5 ? 1.0 : -1.0;
}
double triangle(double ph) {
    return 4 * std::fabs(ph - 0.5) - 1;
}
double saw(double ph) {
    return 2 * ph - 1;
}

// Scales to the given peak and fades the last few milliseconds, so no effect ends in a click.
void finish(Samples& s, double peak) {
    double m = 0;
    for (double v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double& v : s) v *= peak / m;
    int fade = std::min<int>(samplesFor(0.005), int(s.size()));
    for (int i = 0; i < fade; ++i) s[s.size() - 1 - size_t(i)] *= double(i) / fade;
}

bool writeWav(const std::filesystem::path& file, const Samples& s) {
    std::ofstream f(file, std::ios::binary);
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) f.put(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        f.put(char(v & 0xff));
        f.put(char(v >> 8));
    };
    uint32_t dataBytes = uint32_t(s.size() * 2);
    f.write("RIFF", 4);
    u32(36 + dataBytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    for (double v : s) {
        long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        u16(uint16_t(int16_t(q)));
    }
    return bool(f);
}

// A bell-like note: a sine with a quieter octave partial.
void chimeNote(Samples& s, double start, double freq, double length) {
    auto a = [](double t) { return env(t, 0.003, 0.12); };
    addTone(
        s, start, length, [freq](double) { return freq; }, a);
    addTone(
        s, start, length, [freq](double) { return 2 * freq; },
        [a](double t) { return 0.3 * a(t) * std::exp(-t / 0.05); });
}

Samples coin() {
    Samples s;
    chimeNote(s, 0.0, 987.77, 0.09);   // B5
    chimeNote(s, 0.07, 1318.5, 0.35);  // E6
    finish(s, 0.8);
    return s;
}

Samples kill() {
    Samples s;
    // Two jaw crunches: a dropping square thump under a rough noise burst each.
    for (int k = 0; k < 2; ++k) {
        double at = 0.11 * k;
        addTone(
            s, at, 0.16, [](double t) { return 180 * std::exp(-t / 0.06) + 55; },
            [](double t) { return 0.6 * env(t, 0.002, 0.05); }, square);
        addNoise(
            s, at, 0.18, 7u + uint32_t(k),
            [](double t) { return 5000 * std::exp(-t / 0.05) + 400; },
            [](double t) {
                // Gated noise reads as crunching rather than hiss.
                double gate = std::fmod(t * 90, 1.0) < 0.55 ? 1.0 : 0.25;
                return gate * env(t, 0.001, 0.06);
            });
    }
    finish(s, 0.85);
    return s;
}

// A bite: a falling thump and a crunch of noise. `pitch` above 1 is a small snack (higher,
// shorter), below 1 a big meal (deeper, longer).
Samples bite(double pitch) {
    Samples s;
    const double k = 1 / pitch;
    addTone(
        s, 0, 0.12 * k,
        [pitch, k](double t) { return pitch * (320 * std::exp(-t / (0.04 * k)) + 90); },
        [k](double t) { return 0.7 * env(t, 0.002, 0.035 * k); }, triangle);
    addNoise(
        s, 0, 0.1 * k, 21u, [pitch](double) { return 2500 * pitch; },
        [k](double t) { return 0.6 * env(t, 0.001, 0.025 * k); });
    finish(s, 0.75);
    return s;
}

Samples eat() {
    return bite(1.0);
}

Samples shoot() {
    Samples s;
    addNoise(
        s, 0, 0.25, 33u, [](double t) { return 9000 * std::exp(-t / 0.02) + 600; },
        [](double t) { return env(t, 0.0005, 0.045); });
    addTone(
        s, 0, 0.15, [](double t) { return 140 * std::exp(-t / 0.03) + 50; },
        [](double t) { return 0.8 * env(t, 0.001, 0.04); });
    finish(s, 0.85);
    return s;
}

// The gunmen's shot: a hard crack, a low body and a short slap back from the buildings.
Samples gunshot() {
    Samples s;
    for (int k = 0; k < 2; ++k) {
        double at = 0.11 * k, gain = k ? 0.35 : 1.0;
        addNoise(
            s, at, 0.2, 81u + uint32_t(k),
            [](double t) { return 11000 * std::exp(-t / 0.012) + 900; },
            [gain](double t) { return gain * env(t, 0.0003, 0.03); });
    }
    addTone(
        s, 0, 0.18, [](double t) { return 95 * std::exp(-t / 0.04) + 45; },
        [](double t) { return 0.9 * env(t, 0.0008, 0.05); }, square);
    finish(s, 0.8);
    return s;
}

Samples explosion() {
    Samples s;
    addNoise(
        s, 0, 1.3, 45u, [](double t) { return 3000 * std::exp(-t / 0.25) + 120; },
        [](double t) { return env(t, 0.004, 0.35); });
    addTone(
        s, 0, 0.9, [](double t) { return 70 * std::exp(-t / 0.3) + 30; },
        [](double t) { return 0.7 * env(t, 0.005, 0.25); });
    finish(s, 0.9);
    return s;
}

Samples click() {
    Samples s;
    addTone(
        s, 0, 0.04, [](double) { return 1800; }, [](double t) { return env(t, 0.0008, 0.008); });
    addNoise(
        s, 0, 0.02, 57u, [](double) { return 6000; },
        [](double t) { return 0.3 * env(t, 0.0005, 0.004); });
    finish(s, 0.6);
    return s;
}

Samples levelup() {
    Samples s;
    const double notes[] = {523.25, 659.26, 783.99, 1046.5};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        double f = notes[i];
        double len = i == 3 ? 0.4 : 0.16;
        addTone(
            s, 0.09 * i, len, [f](double) { return f; },
            [](double t) { return 0.5 * env(t, 0.004, 0.1); }, triangle);
        addTone(
            s, 0.09 * i, len, [f](double) { return f * 1.003; },
            [](double t) { return 0.25 * env(t, 0.004, 0.08); }, square);
    }
    finish(s, 0.75);
    return s;
}

Samples hurt() {
    Samples s;
    addTone(
        s, 0, 0.3,
        [](double t) { return (420 - 700 * t) * (1 + 0.04 * std::sin(2 * kPi * 30 * t)); },
        [](double t) { return env(t, 0.003, 0.1); }, saw);
    addNoise(
        s, 0, 0.08, 69u, [](double) { return 1800; },
        [](double t) { return 0.4 * env(t, 0.001, 0.02); });
    finish(s, 0.75);
    return s;
}

}  // namespace

const char* const gen::kName = "gen_sounds";

void gen::generate(const std::filesystem::path& assets) {
    auto dir = assets / "resources" / "sounds";
    std::filesystem::create_directories(dir);  // throws, saying why
    struct Effect {
        const char* name;
        Samples (*make)();
    };
    const Effect effects[] = {{"Coin", coin},       {"kill", kill},           {"eat", eat},
                              {"shoot", shoot},     {"explosion", explosion}, {"click", click},
                              {"levelup", levelup}, {"hurt", hurt},           {"gunshot", gunshot}};
    auto write = [&](const std::string& name, const Samples& s) {
        auto file = dir / (name + ".wav");
        if (!writeWav(file, s)) throw std::runtime_error("cannot write " + file.string());
        std::printf("%s (%.2f s)\n", file.string().c_str(), double(s.size()) / kRate);
    };
    for (auto& e : effects) write(e.name, e.make());
    // The player's bites, from a snack to a building.
    const double pitches[] = {1.5, 1.25, 1.0, 0.8, 0.62};
    for (int i = 0; i < 5; ++i) write("eat" + std::to_string(i), bite(pitches[i]));
}

// Each effect is a short recipe of oscillators, noise and filters; all are normalised
// to one loudness with headroom for the mix, and faded in and out over a few
// milliseconds so none clicks.

#include "sounds.h"

#include "art_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{

constexpr float PI = 3.14159265f;
// The mixer gives a voice panned fully to one side its whole level on that
// side, and adds the voices up: any three effects at one edge together must
// stay below full scale, so each peaks below a third of it.
constexpr float LOUDNESS = 0.18f; // RMS of the loudest 50 ms
constexpr float KNEE = 0.24f;     // peaks above this are rounded off...
constexpr float PEAK = 0.32f;     // ...so that none goes beyond this

std::vector<float> silence(float seconds)
{
    return std::vector<float>(static_cast<size_t>(seconds * SOUND_RATE), 0.0f);
}

// Deterministic noise so every build writes the same files.
struct Noise {
    uint32_t state = 0x1234567u;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

float seconds_at(size_t i)
{
    return static_cast<float>(i) / SOUND_RATE;
}

// Fraction 0..1 of the way through a sound of n samples.
float progress(size_t i, size_t n)
{
    return static_cast<float>(i) / static_cast<float>(n);
}

float soft_square(float phase, float hardness)
{
    return std::tanh(hardness * std::sin(phase));
}

// Short rising whistle: a pure tone gliding up with a light vibrato.
std::vector<float> make_whistle()
{
    std::vector<float> out = silence(0.2f);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); i++) {
        float p = progress(i, out.size());
        float freq =
            900.0f * std::pow(2.6f, p) * (1.0f + 0.02f * std::sin(2 * PI * 30 * seconds_at(i)));
        phase += 2 * PI * freq / SOUND_RATE;
        float env = std::min(1.0f, p * 12.0f) * (1.0f - p * p);
        out[i] = env * (0.8f * std::sin(phase) + 0.2f * std::sin(2 * phase));
    }
    return out;
}

// Bright pop: a noise burst through a resonant filter whose pitch falls, over a falling tone.
std::vector<float> make_pop()
{
    std::vector<float> out = silence(0.25f);
    Noise noise;
    float low = 0.0f;
    float band = 0.0f;
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); i++) {
        float p = progress(i, out.size());
        float centre = 3200.0f * std::pow(0.12f, p);
        float f = 2.0f * std::sin(PI * centre / SOUND_RATE);
        float high = noise.next() - low - 0.35f * band;
        band += f * high;
        low += f * band;
        phase += 2 * PI * (700.0f * std::pow(0.2f, p)) / SOUND_RATE;
        float env = std::exp(-5.0f * p);
        out[i] = env * (0.7f * band + 0.45f * std::sin(phase));
    }
    return out;
}

// Low buzzy zap: a clipped low tone sliding down, ring-modulated into a buzz.
std::vector<float> make_badshot()
{
    std::vector<float> out = silence(0.3f);
    float phase = 0.0f;
    float ring = 0.0f;
    for (size_t i = 0; i < out.size(); i++) {
        float p = progress(i, out.size());
        phase += 2 * PI * (220.0f - 120.0f * p) / SOUND_RATE;
        ring += 2 * PI * 55.0f / SOUND_RATE;
        float env = std::min(1.0f, p * 30.0f) * std::pow(1.0f - p, 1.5f);
        out[i] = env * soft_square(phase, 4.0f) * (0.6f + 0.4f * std::sin(ring));
    }
    return out;
}

// Dull short thud: a low sine dropping fast with a puff of muffled noise at the start.
std::vector<float> make_plunk()
{
    std::vector<float> out = silence(0.1f);
    Noise noise;
    float muffled = 0.0f;
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); i++) {
        float p = progress(i, out.size());
        phase += 2 * PI * (170.0f - 90.0f * p) / SOUND_RATE;
        muffled += 0.08f * (noise.next() - muffled);
        out[i] =
            std::exp(-4.0f * p) * 0.8f * std::sin(phase) + std::exp(-25.0f * p) * muffled * 2.0f;
    }
    return out;
}

// Explosion: noise whose brightness and level fall over a second, over a low rumble.
std::vector<float> make_death()
{
    std::vector<float> out = silence(1.0f);
    Noise noise;
    float low = 0.0f;
    float lower = 0.0f;
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); i++) {
        float p = progress(i, out.size());
        float cutoff = 0.5f * std::pow(0.05f, p);
        low += cutoff * (noise.next() - low);
        lower += 0.5f * cutoff * (low - lower);
        phase += 2 * PI * (70.0f - 35.0f * p) / SOUND_RATE;
        float env = std::min(1.0f, p * 60.0f) * std::exp(-3.2f * p);
        out[i] = env * (1.2f * lower + 0.5f * low + 0.35f * std::sin(phase));
    }
    return out;
}

// Slow descending phrase of four notes, the last one held with a sad vibrato.
std::vector<float> make_gameover()
{
    struct Note {
        float freq;
        float start;
        float length;
    };
    constexpr Note notes[] = {
        {392.0f, 0.00f, 0.36f},
        {329.6f, 0.40f, 0.36f},
        {261.6f, 0.80f, 0.36f},
        {196.0f, 1.20f, 0.95f},
    };
    std::vector<float> out = silence(2.2f);
    for (const Note &note : notes) {
        size_t from = static_cast<size_t>(note.start * SOUND_RATE);
        size_t count = static_cast<size_t>(note.length * SOUND_RATE);
        float phase = 0.0f;
        for (size_t j = 0; j < count && from + j < out.size(); j++) {
            float t = seconds_at(j);
            float p = progress(j, count);
            float vibrato = note.length > 0.5f ? 0.012f * std::sin(2 * PI * 5.0f * t) * p : 0.0f;
            phase += 2 * PI * note.freq * (1.0f + vibrato) / SOUND_RATE;
            float env = std::min(1.0f, t * 80.0f) * std::pow(1.0f - p, 1.2f);
            // A hollow tone: odd harmonics falling off like a soft square wave.
            float tone = std::sin(phase) + 0.3f * std::sin(3 * phase) + 0.12f * std::sin(5 * phase);
            out[from + j] += 0.7f * env * tone;
        }
    }
    return out;
}

void put16(FILE *f, unsigned v)
{
    std::fputc(static_cast<int>(v & 255), f);
    std::fputc(static_cast<int>((v >> 8) & 255), f);
}

void put32(FILE *f, unsigned v)
{
    put16(f, v & 0xffff);
    put16(f, v >> 16);
}

void write_wav(const std::string &path, const std::vector<float> &wave)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        fail("cannot write " + path);
    }
    const unsigned data = static_cast<unsigned>(wave.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, 1); // mono
    put32(f, SOUND_RATE);
    put32(f, SOUND_RATE * 2);
    put16(f, 2);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, data);
    for (float s : wave) {
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put16(f, static_cast<unsigned>(v) & 0xffff);
    }
    if (std::fclose(f) != 0) {
        fail("cannot write " + path);
    }
}

} // namespace

const std::vector<SoundFile> &sound_recipes()
{
    static const std::vector<SoundFile> recipes = {
        {"pop.wav", make_pop},           {"whistle.wav", make_whistle},
        {"gameover.wav", make_gameover}, {"badshot.wav", make_badshot},
        {"plunk.wav", make_plunk},       {"death.wav", make_death},
    };
    return recipes;
}

// The loudest 50 ms of a sound, as RMS: how loud a player hears it.
float loudness(const std::vector<float> &wave)
{
    const size_t window = SOUND_RATE / 20;
    const size_t step = SOUND_RATE / 200;
    float loudest = 0.0f;
    for (size_t start = 0; start < wave.size(); start += step) {
        size_t end = std::min(wave.size(), start + window);
        double sum = 0.0;
        for (size_t i = start; i < end; i++) {
            sum += static_cast<double>(wave[i]) * wave[i];
        }
        loudest = std::max(loudest, static_cast<float>(std::sqrt(sum / window)));
    }
    return loudest;
}

// Fade both ends (5 ms in, 20 ms out), bring every effect to one loudness, and round
// off any peaks that would then clip.
std::vector<float> finish_sound(std::vector<float> wave)
{
    const size_t fade_in = SOUND_RATE * 5 / 1000;
    const size_t fade_out = SOUND_RATE * 20 / 1000;
    const size_t n = wave.size();
    for (size_t i = 0; i < n; i++) {
        if (i < fade_in) {
            wave[i] *= static_cast<float>(i) / fade_in;
        }
        if (n - 1 - i < fade_out) {
            wave[i] *= static_cast<float>(n - 1 - i) / fade_out;
        }
    }
    const float level = loudness(wave);
    const float gain = level > 0.0f ? LOUDNESS / level : 0.0f;
    for (float &s : wave) {
        float v = std::fabs(s * gain);
        if (v > KNEE) {
            v = KNEE + (PEAK - KNEE) * std::tanh((v - KNEE) / (PEAK - KNEE));
        }
        s = std::copysign(v, s);
    }
    return wave;
}

void write_sounds(const std::string &out_dir)
{
    for (const SoundFile &recipe : sound_recipes()) {
        write_wav(out_dir + "/" + recipe.file, finish_sound(recipe.make()));
    }
}

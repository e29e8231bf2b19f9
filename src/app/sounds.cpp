// Loading the sound effects, one voice each, and restarting them with a pan.
#include <cstdint>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/sounds.h"
#include "desktop/exit_with_message.h"
#include "file_guards/memory_packfile.h"
#include "file_guards/whole_file.h"

namespace
{

// Effect ids 1..7 in loading order; the aliens' fire sound is loaded twice so
// that two shots in a row never cut each other off.
constexpr const char *EFFECT_FILES[SFX_LAST + 1] = {
    nullptr,       "pop.wav",   "whistle.wav", "gameover.wav",
    "badshot.wav", "plunk.wav", "death.wav",   "badshot.wav",
};

// Far larger than any effect of the game.
constexpr size_t EFFECT_FILE_LIMIT = size_t{64} << 20;

// Loaded from the bytes of a plain file read whole, so nothing else (a FIFO
// the library's loader would wait on for ever, a device it would read without
// end) reaches the loader.
SAMPLE *load_effect(const char *name)
{
    std::vector<uint8_t> bytes;
    // An empty file holds no sound, and gives the stream no bytes to stand on.
    if (!read_whole_file(name, EFFECT_FILE_LIMIT, bytes) || bytes.empty()) {
        return nullptr;
    }
    PACKFILE *file = open_memory_reading(bytes.data(), bytes.size());
    if (file == nullptr) {
        return nullptr;
    }
    SAMPLE *sample = load_wav_pf(file);
    pack_fclose(file);
    return sample;
}

} // namespace

void load_sounds()
{
    for (int id = 1; id <= SFX_LAST; ++id) {
        game.samples[id] = load_effect(EFFECT_FILES[id]);
        if (game.samples[id] == nullptr) {
            std::string what = std::string("Error loading sound effect ") + EFFECT_FILES[id];
            exit_with_message(what.c_str(), "The file is missing or not a PCM WAV file.");
        }
    }
    for (int id = 1; id <= SFX_LAST; ++id) {
        game.voices[id] = allocate_voice(game.samples[id]);
        if (game.voices[id] < 0) {
            exit_with_message("Error allocating a sound voice", allegro_error);
        }
    }
}

void play_effect(int id, int pan)
{
    int voice = game.voices[id];
    voice_stop(voice);
    voice_set_position(voice, 0);
    voice_set_pan(voice, pan);
    voice_start(voice);
}

int pan_for_x(int x)
{
    return static_cast<int>(x * (255.0 / game.screen_w));
}

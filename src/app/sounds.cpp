// Loading the sound effects, one voice each, and restarting them with a pan
// at the player's volume; the sound device opened only when sound is wanted.
#include <cstdint>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/sounds.h"
#include "desktop/exit_with_message.h"
#include "desktop/sound_settings.h"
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

constexpr int VOICES_RESERVED = 8;

// Three decibels a step down from full: each two steps halve the level, so
// the lowest is quiet but audible, and 10 is the loudness the game always had.
constexpr int VOICE_VOLUMES[SOUND_VOLUME_LOUDEST + 1] = {0,  11, 16,  23,  32, 45,
                                                         64, 90, 128, 181, 255};

bool device_open = false;
bool samples_loaded = false;
int volume_in_force = SOUND_VOLUME_DEFAULT;

// Gives every loaded effect its voice. False when one cannot be had.
bool allocate_voices()
{
    for (int id = 1; id <= SFX_LAST; ++id) {
        game.voices[id] = allocate_voice(game.samples[id]);
        if (game.voices[id] < 0) {
            return false;
        }
    }
    return true;
}

} // namespace

bool open_sound_device()
{
    if (device_open) {
        return true;
    }
    reserve_voices(VOICES_RESERVED, 0);
    device_open = install_sound(DIGI_AUTODETECT, MIDI_NONE, "") == 0;
    return device_open;
}

void load_sounds()
{
    for (int id = 1; id <= SFX_LAST; ++id) {
        game.samples[id] = load_effect(EFFECT_FILES[id]);
        if (game.samples[id] == nullptr) {
            std::string what = std::string("Error loading sound effect ") + EFFECT_FILES[id];
            exit_with_message(what.c_str(), "The file is missing or not a PCM WAV file.");
        }
    }
    samples_loaded = true;
    if (device_open && !allocate_voices()) {
        exit_with_message("Error allocating a sound voice", allegro_error);
    }
}

bool start_sound()
{
    if (device_open) {
        return true;
    }
    if (!open_sound_device()) {
        return false;
    }
    if (samples_loaded && !allocate_voices()) {
        stop_sound();
        return false;
    }
    return true;
}

void stop_sound()
{
    if (!device_open) {
        return;
    }
    // The library frees the voices with the device; the samples stay loaded.
    remove_sound();
    device_open = false;
    for (int id = 1; id <= SFX_LAST; ++id) {
        game.voices[id] = -1;
    }
}

bool sound_started()
{
    return device_open;
}

void set_effect_volume(int volume)
{
    volume_in_force = volume;
}

int effect_volume()
{
    return volume_in_force;
}

int voice_volume_for(int volume)
{
    if (volume < SOUND_VOLUME_OFF || volume > SOUND_VOLUME_LOUDEST) {
        return 0;
    }
    return VOICE_VOLUMES[volume];
}

void play_effect(int id, int pan)
{
    if (!device_open || volume_in_force == SOUND_VOLUME_OFF) {
        return;
    }
    int voice = game.voices[id];
    voice_stop(voice);
    voice_set_position(voice, 0);
    voice_set_pan(voice, pan);
    voice_set_volume(voice, voice_volume_for(volume_in_force));
    voice_start(voice);
}

int pan_for_x(int x)
{
    return static_cast<int>(x * (255.0 / game.screen_w));
}

// Loading the sound effects, one voice each, and restarting them with a pan.
#include <string>

#include "app/game_state.h"
#include "app/sounds.h"
#include "desktop/exit_with_message.h"

namespace
{

// Effect ids 1..7 in loading order; the aliens' fire sound is loaded twice so
// that two shots in a row never cut each other off.
constexpr const char *EFFECT_FILES[SFX_LAST + 1] = {
    nullptr,       "pop.wav",   "whistle.wav", "gameover.wav",
    "badshot.wav", "plunk.wav", "death.wav",   "badshot.wav",
};

} // namespace

void load_sounds()
{
    for (int id = 1; id <= SFX_LAST; ++id) {
        game.samples[id] = load_sample(EFFECT_FILES[id]);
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

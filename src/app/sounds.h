// Sound effects: their fixed ids, loading at start-up, one voice each, and
// playback with a stereo pan at the player's volume. With the volume at 0 or
// --no-sound the sound device is never opened: the effects are loaded, and
// play silently, until the settings page turns the sound on.
#pragma once

// Sound effect ids; samples[id] and voices[id].
enum SoundEffect {
    SFX_POP = 1,
    SFX_WHISTLE = 2,
    SFX_GAMEOVER = 3,
    SFX_BADSHOT = 4,
    SFX_PLUNK = 5,
    SFX_DEATH = 6,
    SFX_BADSHOT_2 = 7,
    SFX_LAST = 7,
};

// Opens the sound device with the game's voices. True when it is open (or
// already was); false, with the library's reason in allegro_error, when the
// device cannot be had. Start-up calls it before load_sounds.
bool open_sound_device();

// Called by init_system after load_sprites; every effect gets its own voice
// when the device is open. A missing sound file or voice ends the process
// with a message and status 1.
void load_sounds();

// The settings page: opens the device and gives the loaded effects their
// voices (false when the device or a voice cannot be had, the device then
// closed again), or closes the device.
bool start_sound();
void stop_sound();
bool sound_started();

// The player's volume, 0 (off) to 10 (the game's full loudness); the
// effects started from now on play at it.
void set_effect_volume(int volume);
int effect_volume();

// The voice volume (0..255) each of the player's volumes gives: three
// decibels a step, full at the loudest.
int voice_volume_for(int volume);

// Restarts an effect from its beginning on its own voice with a stereo pan
// (0 full left, 255 full right), at the player's volume; nothing without sound.
void play_effect(int id, int pan);

// The stereo pan of a screen column: 0 at the left edge, 254 at x = 319.
int pan_for_x(int x);

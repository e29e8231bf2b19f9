// Synthesizes the game's six sound effects and writes them as 16-bit mono PCM WAV files.
#pragma once

#include <string>
#include <vector>

constexpr int SOUND_RATE = 22050;

struct SoundFile {
    const char *file;
    std::vector<float> (*make)(); // samples in -1..1 before normalising
};

// Writes all effects into out_dir.
void write_sounds(const std::string &out_dir);

// The recipes, for the contact sheet's waveform strips.
const std::vector<SoundFile> &sound_recipes();
std::vector<float> finish_sound(std::vector<float> wave);

// Scripted keys and a clean play state for the in-process tests.
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <allegro/internal/aintern.h>

#include "app/game_state.h"

namespace {

struct ScriptedKey {
    int value;
    int polls_until_seen;  // -1: never reported by keypressed(), only handed out by readkey()
};

std::deque<ScriptedKey> key_script;

}  // namespace

// Allegro's keyboard hooks. keypressed() reports a key only once its poll
// count has run down, and clear_keybuf() drains only what keypressed()
// reports, so plain scripted keys survive it.
int scripted_keypressed()
{
    if (key_script.empty() || key_script.front().polls_until_seen < 0) {
        return 0;
    }
    if (key_script.front().polls_until_seen > 0) {
        --key_script.front().polls_until_seen;
        return 0;
    }
    return 1;
}

int scripted_readkey()
{
    if (key_script.empty()) {
        std::fprintf(stderr, "test: the code under test waited for a key the script did not hold\n");
        std::_Exit(2);
    }
    int value = key_script.front().value;
    key_script.pop_front();
    return value;
}

void press_key(int scancode, int ascii)
{
    key_script.push_back({(scancode << 8) | ascii, -1});
}

void press_key_after_polls(int scancode, int ascii, int polls)
{
    key_script.push_back({(scancode << 8) | ascii, polls});
}

int keys_left()
{
    return static_cast<int>(key_script.size());
}

void clear_key_script()
{
    key_script.clear();
}

// Once poll_keyboard() has run, the library copies its own _key[] over key[]
// at every poll, so a held key is written to both.
void hold_key(int scancode, bool held)
{
    key[scancode] = held ? 1 : 0;
    _key[scancode] = held ? 1 : 0;
}

void release_all_keys()
{
    for (int i = 0; i < KEY_MAX; ++i) {
        key[i] = 0;
        _key[i] = 0;
    }
}

void reset_play_state()
{
    GameState fresh{};
    fresh.screen_w = game.screen_w;
    fresh.screen_h = game.screen_h;
    fresh.back_buffer = game.back_buffer;
    std::copy(std::begin(game.game_palette), std::end(game.game_palette),
              std::begin(fresh.game_palette));
    fresh.font_data = game.font_data;
    fresh.main_font = game.main_font;
    fresh.sprite_slots = game.sprite_slots;
    fresh.samples = game.samples;
    fresh.voices = game.voices;
    fresh.frame_delay_ms = 7;
    game = fresh;
    clear_bitmap(game.back_buffer);
    release_all_keys();
    clear_key_script();
}

void write_file(const std::string &name, const std::string &bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

bool file_exists(const std::string &name)
{
    struct stat info;
    return stat(name.c_str(), &info) == 0;
}

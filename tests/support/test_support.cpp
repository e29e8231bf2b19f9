// The scripted keyboard and a clean play state for the in-process tests.
#include "tests/support/test_support.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <allegro/internal/aintern.h>

#include "app/game_state.h"
#include "desktop/settings_file.h"
#include "tests/support/scripted_keyboard.h"

namespace
{

struct KeyToPress {
    int value;
    int polls_before; // empty-buffer polls of keypressed() before it is typed
    // A pad step instead of a key: changes the pad; no key is typed.
    std::function<void(JOYSTICK_INFO &)> pad_change;
};

std::deque<int> typed_keys; // the buffer, oldest first
std::deque<KeyToPress> keys_to_press;
bool emptying_buffer = false; // inside clear_keybuf(), or while the hooks are removed

[[noreturn]] void no_key_to_wait_for(const char *call)
{
    std::fprintf(
        stderr, "test: the code under test waited in %s for a key the script did not hold\n", call);
    std::_Exit(2);
}

int key_value(int scancode, int ascii)
{
    return (scancode << 8) | ascii;
}

int take_typed_key()
{
    int value = typed_keys.front();
    typed_keys.pop_front();
    return value;
}

void type_next_key()
{
    typed_keys.push_back(keys_to_press.front().value);
    keys_to_press.pop_front();
}

} // namespace

// The unit tests are linked with --wrap=clear_keybuf, so every emptying of the
// buffer by the game comes here. The library's own clear_keybuf() then drains
// the typed keys through the hooks below, as it drains its own buffer; a key
// still to be pressed is not typed by it.
extern "C" void __real_clear_keybuf();

extern "C" void __wrap_clear_keybuf()
{
    emptying_buffer = true;
    __real_clear_keybuf();
    emptying_buffer = false;
}

// Allegro's keyboard hooks, installed by the test programs' main.
int scripted_keypressed()
{
    if (emptying_buffer) {
        return typed_keys.empty() ? 0 : 1;
    }
    run_keypressed_probe();
    if (!typed_keys.empty()) {
        return 1;
    }
    if (keys_to_press.empty()) {
        no_key_to_wait_for("keypressed()");
    }
    if (keys_to_press.front().polls_before > 0) {
        --keys_to_press.front().polls_before;
        return 0;
    }
    if (keys_to_press.front().pad_change) {
        keys_to_press.front().pad_change(joy[0]);
        keys_to_press.pop_front();
        return 0;
    }
    type_next_key();
    return 1;
}

int scripted_readkey()
{
    if (emptying_buffer) {
        return typed_keys.empty() ? 0 : take_typed_key();
    }
    run_readkey_probe();
    if (typed_keys.empty()) {
        if (keys_to_press.empty() || keys_to_press.front().pad_change) {
            no_key_to_wait_for("readkey()");
        }
        type_next_key();
    }
    return take_typed_key();
}

// Removing the hooks empties the buffer through them, which is no wait of the
// game's.
void remove_scripted_keyboard()
{
    emptying_buffer = true;
    install_keyboard_hooks(nullptr, nullptr);
    emptying_buffer = false;
}

void press_key(int scancode, int ascii)
{
    keys_to_press.push_back({key_value(scancode, ascii), 0, nullptr});
}

void press_key_after_polls(int scancode, int ascii, int polls)
{
    keys_to_press.push_back({key_value(scancode, ascii), polls, nullptr});
}

void connect_scripted_pad()
{
    num_joysticks = 1;
    JOYSTICK_INFO &pad = joy[0];
    pad = JOYSTICK_INFO{};
    pad.flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE;
    pad.num_sticks = SCRIPTED_PAD_STICKS;
    for (int s = 0; s < SCRIPTED_PAD_STICKS; ++s) {
        pad.stick[s].num_axis = 2;
    }
    pad.num_buttons = SCRIPTED_PAD_BUTTONS;
}

void disconnect_scripted_pad()
{
    joy[0] = JOYSTICK_INFO{};
    num_joysticks = 0;
}

void change_pad(std::function<void(JOYSTICK_INFO &)> change, int polls)
{
    keys_to_press.push_back({0, polls, std::move(change)});
}

void type_key_now(int scancode, int ascii)
{
    typed_keys.push_back(key_value(scancode, ascii));
}

int keys_left()
{
    return static_cast<int>(typed_keys.size() + keys_to_press.size());
}

int keys_waiting()
{
    return static_cast<int>(typed_keys.size());
}

void clear_key_script()
{
    typed_keys.clear();
    keys_to_press.clear();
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
    copy_start_up_resources(game, fresh);
    fresh.frame_delay_ms = 7;
    game = fresh;
    clear_bitmap(game.back_buffer);
    release_all_keys();
    clear_key_script();
}

void keep_fixture(const char *fuzz_target, const std::string &bytes)
{
    const char *keep = std::getenv("QUASMOOR_KEEP_FIXTURES");
    if (keep == nullptr || *keep == '\0') {
        return;
    }
    // FNV-1a: the same bytes kept twice are one file.
    uint64_t hash = 14695981039346656037u;
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 1099511628211u;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    const std::string folder = std::string(keep) + "/" + fuzz_target;
    mkdir(keep, 0755);
    mkdir(folder.c_str(), 0755);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace
{

bool ends_with(const std::string &name, const char *end)
{
    const std::string tail(end);
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The fuzz target that reads a file of this name, or none.
const char *fuzz_target_for(const std::string &name)
{
    if (name == "game.sav") {
        return "fuzz_saved_game";
    }
    if (name == "dump.scr") {
        return "fuzz_snapshot";
    }
    if (name == "hiscores.lst") {
        return "fuzz_high_scores";
    }
    if (ends_with(name, ".bmp")) {
        return "fuzz_picture";
    }
    if (ends_with(name, ".dat")) {
        return "fuzz_datafile";
    }
    return nullptr;
}

} // namespace

void write_file(const std::string &name, const std::string &bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (const char *target = fuzz_target_for(name)) {
        keep_fixture(target, bytes);
    }
}

std::string read_file(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::string settings_file_text()
{
    std::string text;
    read_settings_text(text);
    return text;
}

bool file_exists(const std::string &name)
{
    struct stat info;
    return stat(name.c_str(), &info) == 0;
}

std::vector<std::string> temporaries_of(const std::string &target, const std::string &suffix)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string stem =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + suffix;
    std::vector<std::string> found;
    if (DIR *listing = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.compare(0, stem.size(), stem) == 0) {
                found.push_back(name);
            }
        }
        closedir(listing);
    }
    return found;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    was_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit lowered = before_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, was_);
}

OpenFileLimit::OpenFileLimit(int more)
{
    getrlimit(RLIMIT_NOFILE, &before_);
    const int lowest = open("/dev/null", O_RDONLY);
    close(lowest);
    rlimit lowered = before_;
    lowered.rlim_cur = static_cast<rlim_t>(lowest + more);
    setrlimit(RLIMIT_NOFILE, &lowered);
}

OpenFileLimit::~OpenFileLimit()
{
    setrlimit(RLIMIT_NOFILE, &before_);
}

void FastRetrace::SetUp()
{
    _vsync_speed = BPS_TO_TIMER(70 * times_);
}

size_t open_descriptors()
{
    namespace fs = std::filesystem;
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

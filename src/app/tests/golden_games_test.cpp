// Whole games played through the real title menu, level sequence and play
// frames at fixed random seeds, each compared frame by frame with a trace kept
// in golden/. QUASMOOR_GOLDEN_UPDATE=1 writes the traces afresh instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/level_table.h"
#include "app/main_loop.h"
#include "app/saved_game.h"
#include "app/sprites.h"
#include "play/player_shots.h"
#include "screens/high_score_file.h"
#include "tests/support/test_support.h"

// The traces count retrace ticks, not the time they take.
const testing::Environment *const fast_retrace =
    testing::AddGlobalTestEnvironment(new FastRetrace(8));

// The test binary is linked with --wrap for these calls of the game code, so
// it can pin the clock and see each play frame begin (handle_input polls the
// keyboard once per frame), every rest, every key read and every picture put
// on the screen. Each but the rest passes on to the library's own.
extern "C" {
time_t __real_time(time_t *result);
int __real_poll_keyboard();
int __real_readkey();
void __real_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x, int dest_y,
                 int w, int h);
}

namespace
{

// The clock as the game's reseeds see it; 0 lets the real clock through.
time_t pinned_clock = 0;

// What happened since the current play frame began, for the checks that are
// about order rather than state: "present", "rest N" and "key".
std::vector<std::string> frame_events;
std::vector<std::string> previous_frame_events;
std::function<void()> at_frame_start;

} // namespace

extern "C" time_t __wrap_time(time_t *result)
{
    if (pinned_clock == 0) {
        return __real_time(result);
    }
    if (result != nullptr) {
        *result = pinned_clock;
    }
    return pinned_clock;
}

extern "C" int __wrap_poll_keyboard()
{
    previous_frame_events.swap(frame_events);
    frame_events.clear();
    if (at_frame_start) {
        at_frame_start();
    }
    return __real_poll_keyboard();
}

// A rest is recorded, not slept: the traces hold the pace the game asks for,
// and the test need not wait it out.
extern "C" void __wrap_rest(unsigned int ms)
{
    frame_events.push_back("rest " + std::to_string(ms));
}

extern "C" int __wrap_readkey()
{
    frame_events.push_back("key");
    return __real_readkey();
}

extern "C" void __wrap_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x,
                            int dest_y, int w, int h)
{
    if (dest == screen) {
        frame_events.push_back("present");
    }
    __real_blit(source, dest, source_x, source_y, dest_x, dest_y, w, h);
}

namespace
{

// Every field of the game state that play reads or writes; the resources
// loaded at start-up (pointers and voice numbers) are left out.
struct TracedField {
    const char *name;
    size_t offset;
    size_t size;
};

// clang-format off
#define TRACED(field) {#field, offsetof(GameState, field), sizeof(GameState::field)}
// clang-format on
const TracedField TRACED_FIELDS[] = {
    TRACED(screen_w),        TRACED(screen_h),      TRACED(game_palette),
    TRACED(frame_delay_ms),  TRACED(quit_to_menu),  TRACED(level_over),
    TRACED(resume_pending),  TRACED(level),         TRACED(lives),
    TRACED(score),           TRACED(columns),       TRACED(rows),
    TRACED(march_period),    TRACED(fire_odds),     TRACED(march_direction),
    TRACED(formation_drop),  TRACED(frame_counter), TRACED(fire_sound_toggle),
    TRACED(enemies),         TRACED(player_x),      TRACED(player_y),
    TRACED(player_w),        TRACED(player_h),      TRACED(player_frame),
    TRACED(shots_in_flight), TRACED(player_shots),  TRACED(enemy_shots),
    TRACED(fire_latch),      TRACED(escape_latch),  TRACED(stars),
};
#undef TRACED
constexpr size_t TRACED_COUNT = sizeof TRACED_FIELDS / sizeof TRACED_FIELDS[0];

uint64_t fnv1a(const uint8_t *bytes, size_t size, uint64_t hash = 0xcbf29ce484222325ULL)
{
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    }
    return hash;
}

// Six hex digits: a changed field keeps its old hash once in sixteen million.
std::string short_hash(uint64_t hash)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06x",
                  static_cast<unsigned>((hash ^ (hash >> 24) ^ (hash >> 48)) & 0xffffff));
    return text;
}

// A field of four bytes reads as its number, anything larger as a hash.
std::string field_value(const TracedField &field)
{
    const auto *at = reinterpret_cast<const uint8_t *>(&game) + field.offset;
    if (field.size == 4) {
        int32_t value;
        std::memcpy(&value, at, 4);
        return std::to_string(value);
    }
    return short_hash(fnv1a(at, field.size));
}

std::string picture_hash(BITMAP *bitmap)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (int y = 0; y < bitmap->h; ++y) {
        hash = fnv1a(bitmap->line[y], static_cast<size_t>(bitmap->w), hash);
    }
    return short_hash(hash);
}

using FieldValues = std::vector<std::string>; // in TRACED_FIELDS order

// One game as the trace holds it: the play fields at the start of every play
// frame (and once more after the game), the back buffer at chosen frames.
struct Trace {
    std::vector<FieldValues> frames; // frame n is frames[n - 1]
    std::map<int, std::string> pictures;
};

// frame_counter rises by one in every play frame; it is written only when it
// does something else.
bool counted_on(const FieldValues &before, const FieldValues &now, size_t f)
{
    if (std::string(TRACED_FIELDS[f].name) != "frame_counter") {
        return before[f] == now[f];
    }
    return std::to_string(std::stoll(before[f]) + 1) == now[f];
}

std::string trace_text(const Trace &trace, const std::string &title)
{
    std::ostringstream out;
    out << "# " << title << "\n"
        << "# \"N: field=value ...\": the play fields at the start of play frame N that changed\n"
        << "# since the line before (all of them on the first line; frame_counter only when it\n"
        << "# did not rise by one); the last line is the state after the game. \"picture N\" is\n"
        << "# the back buffer's hash. Written by the golden games test; review diffs as code.\n";
    for (size_t n = 0; n < trace.frames.size(); ++n) {
        int frame = static_cast<int>(n + 1);
        out << frame << ":";
        for (size_t f = 0; f < TRACED_COUNT; ++f) {
            if (n == 0 || !counted_on(trace.frames[n - 1], trace.frames[n], f)) {
                out << " " << TRACED_FIELDS[f].name << "=" << trace.frames[n][f];
            }
        }
        out << "\n";
        auto picture = trace.pictures.find(frame);
        if (picture != trace.pictures.end()) {
            out << "picture " << frame << ": " << picture->second << "\n";
        }
    }
    return out.str();
}

int field_index(const std::string &name)
{
    for (size_t f = 0; f < TRACED_COUNT; ++f) {
        if (name == TRACED_FIELDS[f].name) {
            return static_cast<int>(f);
        }
    }
    return -1;
}

// Reads a trace back; false with a reason when the text is not one.
bool parse_trace(const std::string &text, Trace &trace, std::string &problem)
{
    std::istringstream lines(text);
    std::string line;
    FieldValues current(TRACED_COUNT);
    size_t counter = static_cast<size_t>(field_index("frame_counter"));
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string label;
        words >> label;
        if (label == "picture") {
            std::string number;
            words >> number;
            words >> trace.pictures[std::atoi(number.c_str())];
            continue;
        }
        if (std::atoi(label.c_str()) != static_cast<int>(trace.frames.size()) + 1) {
            problem = "unexpected line: " + line;
            return false;
        }
        if (!trace.frames.empty()) {
            current[counter] = std::to_string(std::stoll(current[counter]) + 1);
        }
        std::string pair;
        while (words >> pair) {
            size_t equals = pair.find('=');
            int f = equals == std::string::npos ? -1 : field_index(pair.substr(0, equals));
            if (f < 0) {
                problem = "unknown field in: " + line;
                return false;
            }
            current[static_cast<size_t>(f)] = pair.substr(equals + 1);
        }
        trace.frames.push_back(current);
    }
    return true;
}

// The first difference between the game just played and its trace, in words;
// empty when there is none.
std::string first_difference(const Trace &played, const Trace &golden)
{
    size_t common = std::min(played.frames.size(), golden.frames.size());
    for (size_t n = 0; n < common; ++n) {
        int frame = static_cast<int>(n + 1);
        for (size_t f = 0; f < TRACED_COUNT; ++f) {
            if (played.frames[n][f] != golden.frames[n][f]) {
                std::ostringstream out;
                out << "frame " << frame << " differs first in " << TRACED_FIELDS[f].name
                    << ": the game has " << played.frames[n][f] << ", the trace "
                    << golden.frames[n][f] << " (level " << played.frames[n][field_index("level")]
                    << ", frame_counter " << played.frames[n][field_index("frame_counter")] << ")";
                return out.str();
            }
        }
        auto mine = played.pictures.find(frame);
        auto theirs = golden.pictures.find(frame);
        bool in_mine = mine != played.pictures.end();
        bool in_theirs = theirs != golden.pictures.end();
        if (in_mine != in_theirs || (in_mine && mine->second != theirs->second)) {
            return "frame " + std::to_string(frame) +
                   ": the back buffer differs from the trace's picture, with the same play fields";
        }
    }
    if (played.frames.size() != golden.frames.size()) {
        return "the game lasted " + std::to_string(played.frames.size()) + " frames, the trace " +
               std::to_string(golden.frames.size());
    }
    return "";
}

std::string trace_path(const std::string &name)
{
    return std::string(GOLDEN_TRACE_DIR) + "/" + name + ".trace";
}

// A player at the ship's controls: hunts the formation and steps out from
// under falling shots, only dodges, walks under a shot to lose a ship on
// purpose, or stands still.
enum class Plan { hunt, dodge, get_hit, stand };

constexpr int SHIP_GUN_OFFSET = 12; // the shot leaves at player_x + 12
constexpr int SHIP_LEFTMOST = 21;
constexpr int SHIP_RIGHTMOST = 276;

bool over_bunker(int x)
{
    if (game.level < 1 || game.level > LEVEL_COUNT) {
        return false;
    }
    const BunkerSet &bunkers = BUNKER_TABLE[game.level];
    int width = game.sprite_slots[SPR_BUNKER]->w;
    for (int i = 0; i < bunkers.count; ++i) {
        int left = bunkers.n[i] * game.screen_w / bunkers.fraction - 14;
        if (x >= left - 1 && x <= left + width + 1) {
            return true;
        }
    }
    return false;
}

// Where the lowest alien of a column will be when a shot fired now reaches
// it, as a gun column; 0 when the column is empty.
int aim_at_column(int column)
{
    for (int row = game.rows; row >= 1; --row) {
        const Enemy &alien = game.enemies[(row - 1) * game.columns + column];
        if (alien.alive != FLAG_TRUE) {
            continue;
        }
        int flight = (game.player_y - 8 - (alien.y + alien.h)) / 2 + 1;
        int period = game.march_period / 10;
        int steps =
            static_cast<int>((game.frame_counter + flight) / period - game.frame_counter / period);
        int sideways = game.march_direction == 1 ? 10 : -10;
        return alien.x + alien.w / 2 + steps * sideways;
    }
    return 0;
}

// A falling shot that could still reach the ship's line soon; bunkers are
// no cover once chipped through.
bool falling_near(const Shot &shot)
{
    int tip = shot.y + shot.length;
    return shot.active == FLAG_TRUE && tip <= game.player_y + game.player_h &&
           tip >= game.player_y - 80;
}

// Whether the ship can walk to ship_x in `moves` frames and stand there
// without meeting a falling shot on the way.
bool safe_at(int ship_x, int moves)
{
    int from = std::min(ship_x, game.player_x) - 2;
    int to = std::max(ship_x, game.player_x) + game.player_w + 2;
    for (int s = 1; s <= ENEMY_SHOT_SLOTS; ++s) {
        const Shot &shot = game.enemy_shots[s];
        if (!falling_near(shot)) {
            continue;
        }
        int frames_left = game.player_y - (shot.y + shot.length);
        // Standing under a shot is fine while there is time to step out.
        if (shot.x >= ship_x - 2 && shot.x <= ship_x + game.player_w + 2 &&
            frames_left <= moves + 30) {
            return false;
        }
        if (shot.x >= from && shot.x <= to && frames_left <= moves + 3) {
            return false;
        }
    }
    return true;
}

// The nearest place the ship can reach in time and stand safe, or its own.
int safe_place()
{
    for (int d = 0; d <= SHIP_RIGHTMOST - SHIP_LEFTMOST; ++d) {
        for (int ship_x : {game.player_x - d, game.player_x + d}) {
            if (ship_x >= SHIP_LEFTMOST && ship_x <= SHIP_RIGHTMOST && safe_at(ship_x, d)) {
                return ship_x;
            }
        }
    }
    return game.player_x;
}

// A key going down also types it into the keyboard buffer, as the library
// does; nothing in play reads the buffer, but the screens must empty it.
void hold_as_player(int scancode, int ascii, bool held)
{
    if (held && key[scancode] == 0) {
        type_key_now(scancode, ascii);
    }
    hold_key(scancode, held);
}

void hold_moves(bool left, bool right, bool fire)
{
    hold_as_player(KEY_LEFT, 0, left);
    hold_as_player(KEY_RIGHT, 0, right);
    hold_as_player(KEY_SPACE, ' ', fire);
}

void walk_to(int ship_x, bool fire)
{
    ship_x = std::max(SHIP_LEFTMOST, std::min(SHIP_RIGHTMOST, ship_x));
    hold_moves(ship_x<game.player_x, ship_x> game.player_x, fire);
}

void play_plan(Plan plan)
{
    hold_as_player(KEY_P, 'p', false);
    hold_as_player(KEY_ESC, 27, false);
    if (plan == Plan::stand) {
        hold_moves(false, false, false);
        return;
    }
    if (plan == Plan::get_hit) {
        const Shot *lowest = nullptr;
        for (int s = 1; s <= ENEMY_SHOT_SLOTS; ++s) {
            const Shot &shot = game.enemy_shots[s];
            if (shot.active == FLAG_TRUE && !over_bunker(shot.x) &&
                shot.y + shot.length < game.player_y && (lowest == nullptr || shot.y > lowest->y)) {
                lowest = &shot;
            }
        }
        walk_to(lowest != nullptr ? lowest->x - SHIP_GUN_OFFSET : game.player_x, false);
        return;
    }
    bool may_fire = game.shots_in_flight == 0 && game.fire_latch == FLAG_FALSE;
    if (!safe_at(game.player_x, 0)) {
        walk_to(safe_place(), false);
        return;
    }
    if (plan == Plan::dodge) {
        hold_moves(false, false, false);
        return;
    }
    int gun = game.player_x + SHIP_GUN_OFFSET;
    // The nearest alien with a clear line of fire; else the nearest at all.
    int best = 0;
    for (bool clear_line : {true, false}) {
        for (int c = 1; c <= game.columns; ++c) {
            int aim = aim_at_column(c);
            if (aim != 0 && (!clear_line || !over_bunker(aim)) &&
                aim - SHIP_GUN_OFFSET >= SHIP_LEFTMOST && aim - SHIP_GUN_OFFSET <= SHIP_RIGHTMOST &&
                (best == 0 || std::abs(aim - gun) < std::abs(best - gun))) {
                best = aim;
            }
        }
        if (best != 0) {
            break;
        }
    }
    int step = best == 0 ? 0 : (best > gun) - (best < gun);
    if (step != 0 && !safe_at(game.player_x + step, 1)) {
        step = 0;
    }
    bool aimed = best != 0 && best == gun && !over_bunker(gun);
    bool left = step < 0;
    bool right = step > 0;
    hold_moves(left, right, aimed && may_fire);
}

// Plays one visit of the top-level loop after another, calling the script at
// the start of every play frame with the frame's number in the game, and
// records the trace.
struct GoldenGame {
    Trace trace;
    int frame = 0;
};

constexpr int PICTURE_EVERY = 100;

void record_frame(GoldenGame &played)
{
    FieldValues values;
    for (const TracedField &field : TRACED_FIELDS) {
        values.push_back(field_value(field));
    }
    size_t counter = static_cast<size_t>(field_index("frame_counter"));
    // The picture at the first frame of every level, and every so often.
    bool new_level =
        played.trace.frames.empty() ||
        (played.trace.frames.back()[counter] != values[counter] && game.frame_counter == 1);
    played.trace.frames.push_back(values);
    int frame = static_cast<int>(played.trace.frames.size());
    if (frame % PICTURE_EVERY == 1 || new_level) {
        played.trace.pictures[frame] = picture_hash(game.back_buffer);
    }
}

// Starts a game as a fresh run of the program would, with the random
// generator at a fixed seed and the clock pinned for the reseeds during play.
void start_game(unsigned seed)
{
    reset_play_state();
    clear_saved_game();
    std::remove(HIGH_SCORE_FILE);
    pinned_clock = 1700000000;
    std::srand(seed);
}

void play_visits(GoldenGame &played, int visits, const std::function<void(int)> &script)
{
    at_frame_start = [&] {
        ++played.frame;
        record_frame(played);
        script(played.frame);
    };
    for (int v = 0; v < visits; ++v) {
        play_from_title_menu();
    }
    at_frame_start = nullptr;
    release_all_keys();
    record_frame(played);
    pinned_clock = 0;
}

void compare_with_trace(const GoldenGame &played, const std::string &name, const std::string &title)
{
    std::string path = trace_path(name);
    if (std::getenv("QUASMOOR_GOLDEN_UPDATE") != nullptr) {
        std::ofstream out(path, std::ios::trunc);
        out << trace_text(played.trace, title);
        std::printf("wrote %s (%zu frames)\n", path.c_str(), played.trace.frames.size());
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "no trace at " << path << "; write it with QUASMOOR_GOLDEN_UPDATE=1";
    std::stringstream text;
    text << in.rdbuf();
    Trace golden;
    std::string problem;
    ASSERT_TRUE(parse_trace(text.str(), golden, problem)) << path << ": " << problem;
    std::string difference = first_difference(played.trace, golden);
    if (!difference.empty()) {
        ADD_FAILURE() << title << " (" << path << "): " << difference;
    }
}

// Menu keys, each read by the title menu in turn.
void press_menu_keys(int scancode, int times)
{
    for (int i = 0; i < times; ++i) {
        press_key(scancode, 0);
    }
}

void press_enter()
{
    press_key(KEY_ENTER, 13);
}

void press_any_key()
{
    press_key(KEY_SPACE, ' ');
}

// The high-score table waits by polling: its key shows after a few polls.
void press_key_for_table()
{
    press_key_after_polls(KEY_SPACE, ' ', 3);
}

void type_name(const char *name)
{
    for (const char *c = name; *c != 0; ++c) {
        press_key(KEY_A + (*c - 'A'), *c);
    }
    press_enter();
}

// Whether `wanted` happened in this order among the events, others between.
bool happened_in_order(const std::vector<std::string> &events,
                       const std::vector<std::string> &wanted)
{
    size_t next = 0;
    for (const std::string &event : events) {
        if (next < wanted.size() && event == wanted[next]) {
            ++next;
        }
    }
    return next == wanted.size();
}

std::string listed(const std::vector<std::string> &events)
{
    std::string text;
    for (const std::string &event : events) {
        text += (text.empty() ? "" : ", ") + event;
    }
    return text;
}

std::string frame_rest()
{
    return "rest " + std::to_string(game.frame_delay_ms);
}

} // namespace

// Level one on the default settings: two ships lost to shots, a pause held
// down for two frames, the level cleared; level two is left with ESC.
TEST(GoldenGames, LevelOneClearedWithLossesAndAPause)
{
    start_game(1001);
    press_enter();   // Start New Game
    press_any_key(); // Level One
    GoldenGame played;
    constexpr int PAUSE_FRAME = 300;
    int cleared_frame = 0;   // the frame that cleared level one
    int level_two_frame = 0; // level two's first frame
    uint32_t counter_at_pause = 0;
    bool caption_key_pressed = false;
    play_visits(played, 1, [&](int frame) {
        if (game.level == 1) {
            int boxes_in_last_frame = static_cast<int>(
                std::count(previous_frame_events.begin(), previous_frame_events.end(), "key"));
            if (frame == PAUSE_FRAME) {
                press_any_key(); // closes the first box
                press_any_key(); // closes the second
                counter_at_pause = game.frame_counter;
            } else if (frame == PAUSE_FRAME + 1 || frame == PAUSE_FRAME + 2) {
                // P still down: the box again, after one frame of play.
                EXPECT_EQ(boxes_in_last_frame, 1) << "frame " << frame - 1;
                EXPECT_EQ(game.frame_counter, counter_at_pause + (frame - PAUSE_FRAME));
            }
            if (frame == PAUSE_FRAME + 2) {
                // Each box emptied the buffer of the P and shots typed in play
                // and waited for a key pressed while it showed.
                EXPECT_EQ(keys_left(), 0);
            } else if (frame == PAUSE_FRAME + 3) {
                EXPECT_EQ(boxes_in_last_frame, 0) << "P was up";
            }
            if (frame == PAUSE_FRAME || frame == PAUSE_FRAME + 1) {
                play_plan(Plan::stand);
                hold_as_player(KEY_P, 'p', true);
                return;
            }
            // Two ships are given away after a while, the rest is played well.
            bool losing = frame > 150 && game.lives > 1;
            play_plan(losing ? Plan::get_hit : Plan::hunt);
            if (count_live_enemies() == 1 && !caption_key_pressed) {
                press_any_key(); // Level Two, once it shows
                caption_key_pressed = true;
            }
            cleared_frame = frame;
            return;
        }
        if (level_two_frame == 0) {
            level_two_frame = frame;
            // The cleared frame was finished as any other: shown after the
            // fade-out's last picture, then the frame's rest, and only then
            // level two's caption and its key.
            const std::vector<std::string> &events = previous_frame_events;
            EXPECT_TRUE(
                happened_in_order(events, {"present", "present", frame_rest(), "present", "key"}))
                << listed(events);
            EXPECT_EQ(std::count(events.begin(), events.end(), frame_rest()), 1) << listed(events);
        }
        play_plan(Plan::stand);
        hold_as_player(KEY_ESC, 27, frame == level_two_frame + 3);
    });
    EXPECT_EQ(cleared_frame + 1, level_two_frame);
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(game.lives, 1);
    compare_with_trace(played, "level_one_cleared", "Level one cleared with losses and a pause");
}

// Level eight, fast and low on fire power's reach: a few aliens shot, then the
// formation left to land. The level starts again with score and lives kept.
TEST(GoldenGames, AnInvasionStartsTheLevelAgain)
{
    start_game(2002);
    press_menu_keys(KEY_DOWN, 3);  // Start On Level
    press_menu_keys(KEY_RIGHT, 7); // 8
    press_key(KEY_DOWN, 0);        // Start With Lives
    press_menu_keys(KEY_RIGHT, 3); // 7
    press_menu_keys(KEY_UP, 4);
    press_enter();
    press_any_key(); // Level Eight
    press_any_key(); // Level Eight again
    GoldenGame played;
    int32_t score_before = 0;
    int32_t lives_before = 0;
    int restart_frame = 0;
    play_visits(played, 1, [&](int frame) {
        if (frame > 1 && game.frame_counter == 1 && restart_frame == 0) {
            restart_frame = frame;
            EXPECT_EQ(game.level, 8);
            EXPECT_EQ(game.score, score_before) << "the score is kept";
            EXPECT_EQ(game.lives, lives_before - 1) << "the landing cost one ship";
            EXPECT_EQ(count_live_enemies(), LEVEL_TABLE[8].columns * LEVEL_TABLE[8].rows);
            EXPECT_EQ(game.march_period, LEVEL_TABLE[8].march_period);
            // The landing frame: the ship's loss, its frame finished and
            // rested, then the level's caption waits for its key.
            EXPECT_TRUE(happened_in_order(previous_frame_events,
                                          {"rest 1000", "present", frame_rest(), "present", "key"}))
                << listed(previous_frame_events);
        }
        score_before = game.score;
        lives_before = game.lives;
        if (restart_frame == 0) {
            play_plan(game.score < 300 ? Plan::hunt : Plan::dodge);
            return;
        }
        play_plan(Plan::stand);
        hold_as_player(KEY_ESC, 27, frame == restart_frame + 3);
    });
    EXPECT_GT(restart_frame, 0) << "the formation never landed";
    EXPECT_GE(game.score, 300) << "a score worth keeping";
    compare_with_trace(played, "invasion_restart", "An invasion starts the level again");
}

// Level one with a single ship: six aliens shot, then the ship walks under a
// falling shot. The story, the name typed in, and the table.
TEST(GoldenGames, TheLastShipLostEndsTheGameWithNameEntry)
{
    start_game(3003);
    press_menu_keys(KEY_DOWN, 4); // Start With Lives
    press_menu_keys(KEY_LEFT, 3); // 1
    press_menu_keys(KEY_UP, 4);
    press_enter();
    press_any_key(); // Level One
    press_any_key(); // the story
    type_name("ACE");
    press_key_for_table();
    GoldenGame played;
    play_visits(played, 1, [&](int) { play_plan(game.score < 600 ? Plan::hunt : Plan::get_hit); });
    EXPECT_EQ(game.lives, -1);
    EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    EXPECT_NE(read_file(HIGH_SCORE_FILE).find("ACE\n" + std::to_string(game.score) + "\n"),
              std::string::npos)
        << read_file(HIGH_SCORE_FILE);
    compare_with_trace(played, "game_over", "The last ship lost ends the game with name entry");
}

// Level ten saved with ESC, the high-score table looked at, the settings
// changed, and the saved game continued to the victory.
TEST(GoldenGames, LevelTenWonFromASavedGame)
{
    start_game(4004);
    // First visit: level ten with seven ships, left with ESC.
    press_menu_keys(KEY_DOWN, 3);  // Start On Level
    press_menu_keys(KEY_RIGHT, 9); // 10
    press_key(KEY_DOWN, 0);        // Start With Lives
    press_menu_keys(KEY_RIGHT, 3); // 7
    press_menu_keys(KEY_UP, 4);
    press_enter();
    press_any_key(); // Level Ten
    // Second visit: the high-score table.
    press_menu_keys(KEY_DOWN, 2);
    press_enter();
    press_key_for_table();
    // Third visit: a longer frame delay, another level and fewer ships, then
    // "Continue Game".
    press_menu_keys(KEY_DOWN, 3);  // Adjust Speed
    press_menu_keys(KEY_RIGHT, 5); // 12 ms
    press_key(KEY_DOWN, 0);        // Start On Level
    press_menu_keys(KEY_RIGHT, 2);
    press_key(KEY_DOWN, 0); // Start With Lives
    press_key(KEY_LEFT, 0);
    press_menu_keys(KEY_UP, 4);
    press_enter();
    press_any_key(); // the victory story
    type_name("VIC");
    press_key_for_table();

    constexpr int SAVE_FRAME = 500;
    constexpr int32_t CHANGED_DELAY = 12;
    FieldValues at_save;
    std::string picture_at_save;
    int resumed_frame = 0;
    int other_rests = 0;
    GoldenGame played;
    play_visits(played, 3, [&](int frame) {
        if (frame < SAVE_FRAME) {
            play_plan(frame < SAVE_FRAME - 3 ? Plan::hunt : Plan::stand);
            return;
        }
        if (frame == SAVE_FRAME) {
            at_save = played.trace.frames.back();
            // The picture is saved with its stars taken off.
            BITMAP *without_stars = create_bitmap(game.screen_w, game.screen_h);
            blit(game.back_buffer, without_stars, 0, 0, 0, 0, game.screen_w, game.screen_h);
            for (int n = 1; n <= STAR_COUNT; ++n) {
                putpixel(without_stars, static_cast<int>(game.stars[n].x),
                         static_cast<int>(game.stars[n].y), 0);
            }
            picture_at_save = picture_hash(without_stars);
            destroy_bitmap(without_stars);
            play_plan(Plan::stand);
            hold_as_player(KEY_ESC, 27, true);
            return;
        }
        if (resumed_frame == 0) {
            resumed_frame = frame;
            // Neither the table nor the menu's level and lives settings
            // touched the game: it goes on as it was saved, picture and all,
            // with the frame counter and the stars set as at a level's start.
            const FieldValues &now = played.trace.frames.back();
            for (size_t f = 0; f < TRACED_COUNT; ++f) {
                std::string name = TRACED_FIELDS[f].name;
                if (name == "frame_counter") {
                    EXPECT_EQ(now[f], "1") << name << " after Continue Game";
                } else if (name == "stars") {
                    EXPECT_NE(now[f], at_save[f]) << "the stars laid out afresh";
                } else if (name != "frame_delay_ms" && name != "quit_to_menu" &&
                           name != "level_over" && name != "resume_pending" &&
                           name != "escape_latch") {
                    EXPECT_EQ(now[f], at_save[f]) << name << " after Continue Game";
                }
            }
            EXPECT_EQ(picture_hash(game.back_buffer), picture_at_save)
                << "the picture after Continue Game";
            EXPECT_EQ(game.level, 10);
            EXPECT_EQ(game.frame_delay_ms, CHANGED_DELAY);
        } else if (previous_frame_events.empty() ||
                   previous_frame_events.back() != "rest " + std::to_string(CHANGED_DELAY)) {
            ++other_rests;
        }
        play_plan(Plan::hunt);
    });
    EXPECT_GT(resumed_frame, SAVE_FRAME);
    EXPECT_EQ(other_rests, 0) << "every resumed frame rests the delay set in the menu";
    EXPECT_EQ(game.level, 11);
    EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    EXPECT_NE(read_file(HIGH_SCORE_FILE).find("VIC\n"), std::string::npos)
        << read_file(HIGH_SCORE_FILE);
    compare_with_trace(played, "victory_from_saved_game", "Level ten won from a saved game");
}

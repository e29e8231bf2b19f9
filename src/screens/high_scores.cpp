// The high-score screens: the name entry after a qualifying game, and the
// table drawn over concentric rings whose colours travel outward.
#include "screens/high_scores.h"

#include <cstring>

#include "app/closing.h"
#include "app/game_state.h"
#include "app/key_wait.h"
#include "app/present.h"

namespace
{

constexpr int NAME_TEXT_COLOUR = 15;
constexpr int TABLE_TEXT_COLOUR = 255;
constexpr int RING_COLOURS = 127;   // ring r shows colour r mod 127
constexpr int CYCLED_ENTRIES = 128; // palette entries 0..127 rotate
constexpr int LARGEST_RING = 255;
// The line between the title and the first row that says a score was lost.
constexpr int NOTE_TOP = 25;
constexpr const char *SCORE_NOT_KEPT = "Your score could not be kept.";

bool is_name_key(int key, const char *name)
{
    int scancode = key >> 8;
    int character = key & 0xff;
    // With Ctrl held the letters deliver control characters: a newline or a
    // carriage return in a name would split its line in the high-score file.
    if (character < ' ' || character > '~') {
        return false;
    }
    if (scancode >= KEY_A && scancode <= KEY_Z) {
        return true;
    }
    if ((character >= '0' && character <= '9') || character == '-' || character == ' ') {
        return true;
    }
    return scancode == KEY_STOP && std::strchr(name, '.') == nullptr;
}

void draw_name_band(const char *name)
{
    int top = game.screen_h / 2 + 12;
    rectfill(game.back_buffer, 0, top, game.screen_w, game.screen_h / 2 + 24, 0);
    textout_centre_ex(game.back_buffer, game.main_font, name, game.screen_w / 2, top,
                      NAME_TEXT_COLOUR, -1);
    // Only the top 200 rows: the name never reaches below them.
    present_top_rows(game.back_buffer, 200);
}

void draw_ring_backdrop()
{
    for (int r = LARGEST_RING; r >= 1; --r) {
        circlefill(game.back_buffer, game.screen_w / 2, game.screen_h / 2, r, r % RING_COLOURS);
    }
}

// Blue rising over entries 0..63 and falling over 64..127; white text at 255.
void build_ring_palette(PALETTE palette)
{
    for (int n = 0; n < PAL_SIZE; ++n) {
        palette[n] = RGB{0, 0, 0, 0};
    }
    for (int n = 0; n < 64; ++n) {
        palette[n].b = static_cast<unsigned char>(n);
        palette[64 + n].b = static_cast<unsigned char>(63 - n);
    }
    palette[255] = RGB{63, 63, 63, 0};
}

// Each entry of 0..127 takes the colour of the one below it, entry 0 that of
// 127, so the bands of the rings move outward by one ring.
void rotate_ring_palette(PALETTE palette)
{
    RGB outermost = palette[CYCLED_ENTRIES - 1];
    for (int n = CYCLED_ENTRIES - 1; n >= 1; --n) {
        palette[n] = palette[n - 1];
    }
    palette[0] = outermost;
}

void draw_table_text(const HighScoreTable &rows)
{
    textout_centre_ex(game.back_buffer, game.main_font, "Quasmoor High Scores", game.screen_w / 2,
                      10, TABLE_TEXT_COLOUR, -1);
    for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
        int y = 27 + 13 * i;
        // The name is plain text, never a format.
        textout_ex(game.back_buffer, game.main_font, rows[i].name, 10, y, TABLE_TEXT_COLOUR, -1);
        textprintf_right_ex(game.back_buffer, game.main_font, game.screen_w - 10, y,
                            TABLE_TEXT_COLOUR, -1, "%ld", static_cast<long>(rows[i].score));
    }
}

// The table a name is being entered into, kept if the window closes meanwhile.
struct PendingEntry {
    HighScoreRow *candidate = nullptr;
    HighScoreTable *rows = nullptr;
    bool from_file = false;
};
PendingEntry pending_entry;

// The game's score goes into the file with the name it has: read again under
// its lock and the row merged into the table as it is then, as another copy
// of the game may have written it meanwhile. A file that could not be read is
// left alone rather than overwritten. `rows` ends as the table to show; false
// when the row could not be kept in the file.
bool record_candidate(HighScoreRow &candidate, HighScoreTable &rows, bool from_file)
{
    candidate.score = game.score;
    const bool kept = from_file && keep_high_score(&candidate, rows);
    if (!kept) {
        // The table of this moment, with the row the player earned.
        merge_high_score(rows, candidate);
    }
    return kept;
}

void keep_name_as_typed()
{
    record_candidate(*pending_entry.candidate, *pending_entry.rows, pending_entry.from_file);
}

} // namespace

void enter_name(char *name)
{
    std::memset(name, 0, NAME_ROW_SIZE);
    int key = 0;
    while ((key >> 8) != KEY_ENTER) {
        draw_name_band(name);
        key = wait_for_key();
        size_t length = std::strlen(name);
        if (is_name_key(key, name)) {
            if (length < NAME_ENTRY_MAX) {
                name[length] = static_cast<char>(key & 0xff);
            }
        } else if ((key >> 8) == KEY_BACKSPACE && length > 0) {
            name[length - 1] = 0;
        }
    }
}

void enter_high_score()
{
    clear_bitmap(game.back_buffer);
    HighScoreTable rows{};
    bool from_file = load_high_score_table(rows);
    HighScoreRow candidate{};
    // A game that does not qualify keeps an empty name; it only reaches the
    // file when a hand-edited table is out of order.
    const bool qualifies = game.score > rows[HIGH_SCORE_ROWS].score;
    if (qualifies) {
        int x = game.screen_w / 2;
        int middle = game.screen_h / 2;
        FONT *f = game.main_font;
        textout_centre_ex(game.back_buffer, f, "Congratulations!", x, middle - 36, NAME_TEXT_COLOUR,
                          -1);
        textout_centre_ex(game.back_buffer, f, "You made the high score list.", x, middle - 24,
                          NAME_TEXT_COLOUR, -1);
        textout_centre_ex(game.back_buffer, f, "Please enter your name:", x, middle - 2,
                          NAME_TEXT_COLOUR, -1);
        present_frame();
        fade_in_palette(game.game_palette, 5);
        forget_pending_input();
        // Closed during the entry, the score is kept with the name typed so far.
        pending_entry = PendingEntry{&candidate, &rows, from_file};
        keep_before_closing(keep_name_as_typed);
        enter_name(candidate.name);
        keep_before_closing(nullptr);
    }
    const bool kept = record_candidate(candidate, rows, from_file);
    show_high_score_table(rows, qualifies && !kept ? SCORE_NOT_KEPT : nullptr);
}

void show_high_scores()
{
    HighScoreTable rows{};
    load_high_score_table(rows);
    show_high_score_table(rows, nullptr);
}

void show_high_score_table(const HighScoreTable &rows, const char *note)
{
    fade_out_palette(5);
    clear_bitmap(game.back_buffer);
    draw_ring_backdrop();
    PALETTE palette;
    build_ring_palette(palette);
    draw_table_text(rows);
    if (note != nullptr) {
        textout_centre_ex(game.back_buffer, game.main_font, note, game.screen_w / 2, NOTE_TOP,
                          TABLE_TEXT_COLOUR, -1);
    }
    // The table leaves opaque text selected; the title menu selects its own.
    text_mode(0);
    present_frame();
    fade_in_palette(palette, 5);
    forget_pending_input();
    while (!key_or_push_waiting()) {
        rotate_ring_palette(palette);
        show_palette(palette);
    }
    fade_out_palette(5);
}

// "hiscores.lst": fifteen entries of a name line and a score line, highest
// first. Reading it is safe on any input; writing it never leaves it half-done.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr const char *HIGH_SCORE_FILE = "hiscores.lst";
// Written first, beside the file the name leads to, and renamed over it once
// complete: "hiscores.lst.new" and a unique ending when the table is a plain
// file here.
constexpr const char *HIGH_SCORE_TEMP_SUFFIX = ".new";

constexpr int HIGH_SCORE_ROWS = 15;
constexpr int CANDIDATE_ROW = HIGH_SCORE_ROWS + 1; // the finished game's row
constexpr int NAME_ENTRY_MAX = 36;                 // characters a player can type
constexpr size_t NAME_ROW_SIZE = 40;               // a name row: 39 characters and its zero

struct HighScoreRow {
    char name[NAME_ROW_SIZE];
    int32_t score;
};

// Rows 1..15 are the table, row 16 the candidate; row 0 is never used.
using HighScoreTable = std::array<HighScoreRow, CANDIDATE_ROW + 1>;

struct DefaultHighScore {
    const char *name;
    int32_t score;
};

// Written when the file holds no word at all.
constexpr DefaultHighScore DEFAULT_HIGH_SCORES[HIGH_SCORE_ROWS] = {
    {"Bartleby the Lamp Oiler", 10000},
    {"Fenwick and the Geese", 9000},
    {"Osgood the Tugboat Pilot", 8000},
    {"Ludmila the Bell Ringer", 7000},
    {"Pim and the Night Owls", 6000},
    {"Quillon the Unlikely", 5000},
    {"Thaddeus's Kazoo Orchestra", 4000},
    {"Wilhelmina's Pie Eating Legion", 3000},
    {"Cuthbert the Lighthouse Keeper", 2000},
    {"Imelda and the Bakers", 1000},
    {"Nobby and Friends", 900},
    {"Eustace the Pickle Taster", 800},
    {"Gorm the Sturdy", 700},
    {"Pip and Tuck", 600},
    {"Ulrich the Clock Winder", 500},
};

// The most characters read_line stores of one line.
constexpr size_t LINE_LIMIT = 59;

// Reads one line into destination (LINE_LIMIT + 1 bytes), without its
// newline and always zero-ended. It stops after LINE_LIMIT characters: the
// rest of a longer line, newline included, is read as the next line. At the
// end of the file it stores what it found, possibly nothing. Score lines are
// read so.
void read_line(FILE *file, char *destination);

// Reads a name line into a row of NAME_ROW_SIZE bytes, zero-ended: its first
// 39 characters. The rest of a longer line is read and dropped up to the
// newline, so the score line still follows its name.
void read_name_line(FILE *file, char *name);

// A score line as an integer: automatic base (0x10 is 16, 010 is 8), leading
// blanks and a sign allowed, 0 when no number; clamped to 32 bits.
int32_t score_from_text(const char *text);

// Fills rows 1..15 from an open file. Entries the file lacks read as an empty
// name with score 0. Safe on any bytes; the fuzz target calls this.
void read_high_score_rows(FILE *file, HighScoreTable &rows);

// Reads rows 1..15 from an open file, or a stream in memory, as both screens
// do, and empties row 16. Returns false, reading nothing, when it holds no
// word at all: the caller puts the default table in its place.
bool read_high_score_stream(FILE *file, HighScoreTable &rows);

// Writes rows 1..15 as the file holds them, a name line and a score line
// each; false when a row could not be written. Flushing is the caller's.
bool write_high_score_rows(FILE *file, const HighScoreTable &rows);

// Rows 1..15 become the default table; row 16 is emptied.
void fill_default_rows(HighScoreTable &rows);

// Called at the start of both high-score screens: creates the file when it is
// missing, fills it with the default rows when it holds no word, and reads
// rows 1..15. Returns false when the file could not be read (or, empty, not
// filled); the rows are then the defaults.
bool load_high_score_table(HighScoreTable &rows);

// Writes rows 1..15 through a temporary file renamed into place, beside the
// file that a symbolic link "hiscores.lst" leads to, with that file's
// permission bits. Returns false, leaving the old file (and any link to it)
// as it was, when any step fails.
bool write_high_score_table(const HighScoreTable &rows);

// Puts `row` into the table by its rules: it goes in as row 16 and the rows
// are sorted, so it lands below every equal score already there, and the
// lowest of the sixteen falls out.
void merge_high_score(HighScoreTable &rows, const HighScoreRow &row);

// The write of a finished game's row, safe with other copies of the game
// writing the same file (through a link, in a shared folder): under a lock on
// the file, the table is read again as it is now (the default table when it
// holds no word), `row` is merged into it (none: the table is only filled),
// and the result is written and renamed into place before the lock goes.
// Returns true with `rows` the table written; false, with errno saying why
// and `rows` unchanged, when the file could not be locked, read or written.
bool keep_high_score(const HighScoreRow *row, HighScoreTable &rows);

// Highest score first over rows 1..16: sixteen passes of neighbour swaps in
// which equal scores never swap, so ties keep their order.
void sort_high_score_rows(HighScoreTable &rows);

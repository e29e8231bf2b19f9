// Reading, sorting and writing "hiscores.lst". The file is the players' data:
// it may be missing, short, damaged or edited by hand, and is never lost.
#include "screens/high_score_file.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "file_guards/file_replace.h"

namespace
{

void clear_row(HighScoreRow &row)
{
    std::memset(row.name, 0, sizeof row.name);
    row.score = 0;
}

// True when the file holds at least one character that is not white space.
bool holds_a_word(FILE *file)
{
    int c = std::fgetc(file);
    while (c != EOF && std::isspace(c)) {
        c = std::fgetc(file);
    }
    return c != EOF;
}

} // namespace

void read_line(FILE *file, char *destination)
{
    size_t stored = 0;
    int c = std::fgetc(file);
    while (c != EOF && c != '\n') {
        destination[stored] = static_cast<char>(c);
        ++stored;
        if (stored == LINE_LIMIT) {
            break; // the rest of the line is read as the next one
        }
        c = std::fgetc(file);
    }
    destination[stored] = 0;
}

void read_name_line(FILE *file, char *name)
{
    size_t stored = 0;
    int c = std::fgetc(file);
    while (c != EOF && c != '\n') {
        // Guards the row: the rest of an overlong line is dropped, not stored.
        if (stored + 1 < NAME_ROW_SIZE) {
            name[stored] = static_cast<char>(c);
            ++stored;
        }
        c = std::fgetc(file);
    }
    name[stored] = 0;
}

int32_t score_from_text(const char *text)
{
    long value = std::strtol(text, nullptr, 0);
    // Scores are 32-bit: a bigger number in the file reads as the nearest one.
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

void read_high_score_rows(FILE *file, HighScoreTable &rows)
{
    char score_line[LINE_LIMIT + 1];
    for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
        clear_row(rows[i]);
        read_name_line(file, rows[i].name);
        read_line(file, score_line);
        rows[i].score = score_from_text(score_line);
    }
}

bool read_high_score_stream(FILE *file, HighScoreTable &rows)
{
    if (!holds_a_word(file)) {
        return false;
    }
    std::rewind(file);
    read_high_score_rows(file, rows);
    clear_row(rows[CANDIDATE_ROW]);
    return true;
}

bool write_high_score_rows(FILE *file, const HighScoreTable &rows)
{
    for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
        // The name is plain text, never a format.
        if (std::fputs(rows[i].name, file) == EOF || std::fputc('\n', file) == EOF ||
            std::fprintf(file, "%ld\n", static_cast<long>(rows[i].score)) < 0) {
            return false;
        }
    }
    return true;
}

void fill_default_rows(HighScoreTable &rows)
{
    for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
        clear_row(rows[i]);
        const DefaultHighScore &entry = DEFAULT_HIGH_SCORES[i - 1];
        std::strncpy(rows[i].name, entry.name, sizeof rows[i].name - 1);
        rows[i].score = entry.score;
    }
    clear_row(rows[CANDIDATE_ROW]);
}

bool load_high_score_table(HighScoreTable &rows)
{
    // Appending creates the file when it is missing and changes nothing else.
    FILE *file = std::fopen(HIGH_SCORE_FILE, "a");
    if (file != nullptr) {
        std::fclose(file);
    }
    file = std::fopen(HIGH_SCORE_FILE, "r");
    if (file == nullptr) {
        fill_default_rows(rows);
        return false;
    }
    const bool read = read_high_score_stream(file, rows);
    std::fclose(file);
    if (!read) {
        fill_default_rows(rows);
        write_high_score_table(rows);
    }
    return true;
}

bool write_high_score_table(const HighScoreTable &rows)
{
    // Through the player's links to the file they lead to, keeping its bits.
    return replace_file(HIGH_SCORE_FILE, HIGH_SCORE_TEMP_SUFFIX,
                        [&rows](FILE *file) { return write_high_score_rows(file, rows); });
}

void sort_high_score_rows(HighScoreTable &rows)
{
    for (int pass = 1; pass <= CANDIDATE_ROW; ++pass) {
        for (int i = 1; i < CANDIDATE_ROW; ++i) {
            if (rows[i].score < rows[i + 1].score) {
                HighScoreRow lower = rows[i];
                rows[i] = rows[i + 1];
                rows[i + 1] = lower;
            }
        }
    }
}

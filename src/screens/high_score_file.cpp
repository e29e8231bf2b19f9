// Reading, sorting and writing "hiscores.lst". The file is the players' data:
// it may be missing, short, damaged or edited by hand, and is never lost.
#include "screens/high_score_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "file_guards/file_replace.h"
#include "file_guards/plain_file.h"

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

namespace
{

// A table of fifteen rows is well under a kilobyte; a hand-edited one may be
// longer, a file this large is no table.
constexpr size_t HIGH_SCORE_LIMIT = size_t{1} << 20;

// Reads the table from the locked file: no word gives the default table.
bool read_locked_table(const FileLock &lock, HighScoreTable &rows)
{
    const int descriptor = dup(lock.descriptor);
    FILE *file = descriptor < 0 ? nullptr : fdopen(descriptor, "rb");
    if (file == nullptr) {
        if (descriptor >= 0) {
            close(descriptor);
        }
        return false;
    }
    if (!read_high_score_stream(file, rows)) {
        fill_default_rows(rows);
    }
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

} // namespace

bool load_high_score_table(HighScoreTable &rows)
{
    // Opening with O_CREAT makes the file when it is missing and changes
    // nothing else; a FIFO or device in its place is never waited on.
    const int made = open(HIGH_SCORE_FILE, O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (made >= 0) {
        close(made);
    }
    FILE *file = open_plain_stream(HIGH_SCORE_FILE, HIGH_SCORE_LIMIT);
    if (file == nullptr) {
        fill_default_rows(rows);
        return false;
    }
    const bool read = read_high_score_stream(file, rows);
    std::fclose(file);
    if (!read) {
        // Filled under the lock, and only if it is still empty then.
        fill_default_rows(rows);
        return keep_high_score(nullptr, rows);
    }
    return true;
}

bool write_high_score_table(const HighScoreTable &rows)
{
    // Through the player's links to the file they lead to, keeping its bits.
    return replace_file(HIGH_SCORE_FILE, HIGH_SCORE_TEMP_SUFFIX,
                        [&rows](FILE *file) { return write_high_score_rows(file, rows); });
}

void merge_high_score(HighScoreTable &rows, const HighScoreRow &row)
{
    rows[CANDIDATE_ROW] = row;
    sort_high_score_rows(rows);
}

bool keep_high_score(const HighScoreRow *row, HighScoreTable &rows)
{
    FileLock lock;
    if (!lock_file(HIGH_SCORE_FILE, HIGH_SCORE_LIMIT, lock)) {
        return false;
    }
    HighScoreTable now{};
    if (!read_locked_table(lock, now)) {
        const int error = errno;
        unlock_file(lock);
        errno = error;
        return false;
    }
    if (row != nullptr) {
        merge_high_score(now, *row);
    }
    const bool written = write_high_score_table(now);
    const int error = errno;
    unlock_file(lock);
    if (written) {
        rows = now;
    }
    errno = error;
    return written;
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

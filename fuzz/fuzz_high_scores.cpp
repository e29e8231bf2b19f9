// Fuzzes "hiscores.lst" as both high-score screens read it: whatever the file
// holds, every row stays a zero-ended name of at most 39 characters, and the
// table the game writes back reads back the same.
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "screens/high_score_file.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    start_fuzz_game();
    return 0;
}

static void require_sound_rows(const HighScoreTable &rows)
{
    for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
        if (std::memchr(rows[i].name, 0, NAME_ROW_SIZE) == nullptr) {
            std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    write_fuzz_file(HIGH_SCORE_FILE, data, size);
    HighScoreTable rows{};
    if (!load_high_score_table(rows)) {
        return 0;
    }
    require_sound_rows(rows);
    sort_high_score_rows(rows);
    if (!write_high_score_table(rows)) {
        std::abort();
    }
    HighScoreTable again{};
    if (!load_high_score_table(again)) {
        std::abort();
    }
    for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
        if (std::strcmp(rows[i].name, again[i].name) != 0 || rows[i].score != again[i].score) {
            std::abort();
        }
    }
    return 0;
}

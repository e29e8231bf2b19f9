// Fuzzes "hiscores.lst" as both high-score screens read it: whatever the file
// holds, every row stays a zero-ended name of at most 39 characters, and the
// table the game writes back reads back the same. The bytes go through the
// screens' own stream reader and writer in memory, not through a file: a file
// written and synced at every run held the target to a thousand runs a second.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// What load_high_score_table makes of a file holding these bytes.
static void read_table(std::vector<char> &bytes, HighScoreTable &rows)
{
    // A stream over no bytes at all is refused; one zero byte past the end,
    // outside the stream's size, gives it a place to stand.
    bytes.push_back(0);
    FILE *stream = fmemopen(bytes.data(), bytes.size() - 1, "r");
    if (stream == nullptr && bytes.size() > 1) {
        std::abort();
    }
    if (stream == nullptr || !read_high_score_stream(stream, rows)) {
        fill_default_rows(rows);
    }
    if (stream != nullptr) {
        std::fclose(stream);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    HighScoreTable rows{};
    read_table(bytes, rows);
    require_sound_rows(rows);
    sort_high_score_rows(rows);

    char *written = nullptr;
    size_t written_size = 0;
    FILE *out = open_memstream(&written, &written_size);
    if (out == nullptr || !write_high_score_rows(out, rows) || std::fclose(out) != 0) {
        std::abort();
    }
    std::vector<char> text(written, written + written_size);
    std::free(written);
    HighScoreTable again{};
    read_table(text, again);
    for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
        if (std::strcmp(rows[i].name, again[i].name) != 0 || rows[i].score != again[i].score) {
            std::abort();
        }
    }
    return 0;
}

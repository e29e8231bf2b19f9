// The high-score file: the default rows, damaged and hostile files read
// without harm, automatic-base scores, safe writing and the stable sort.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "screens/high_score_file.h"
#include "screens/tests/high_score_fixture.h"
#include "tests/support/test_support.h"

namespace
{

using HighScoreFile = HighScoreFixture;

// A literal with NUL bytes in it, all of its bytes.
template <size_t N> std::string bytes(const char (&literal)[N])
{
    // N is deduced from the array type and counts the terminating NUL, so N - 1 keeps the NUL
    // bytes inside the literal and drops only the last one. Building the string from a plain
    // pointer would stop at the first NUL.
    return std::string(literal, N - 1);
}

// The rows a file should read as: the given ones, then empty names and 0.
void expect_rows(const char *case_name, const HighScoreTable &table, const Rows &expected)
{
    for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
        // Table rows count from 1 and the expected vector from 0, hence i - 1. Past the end of
        // expected the row must be empty with score 0, so a caller lists only the rows its file
        // fills.
        std::string name = i <= static_cast<int>(expected.size()) ? expected[i - 1].first : "";
        int32_t score = i <= static_cast<int>(expected.size()) ? expected[i - 1].second : 0;
        EXPECT_EQ(std::string(table[i].name), name) << case_name << ": name of row " << i;
        EXPECT_EQ(table[i].score, score) << case_name << ": score of row " << i;
    }
}

// The rows and then empty names with score 0, fifteen in all.
Rows with_empty_rows(Rows rows)
{
    rows.resize(HIGH_SCORE_ROWS, {"", 0});
    return rows;
}

TEST_F(HighScoreFile, FirstRunCreatesTheDefaultRows)
{
    HighScoreTable table{};
    ASSERT_FALSE(file_exists(HIGH_SCORE_FILE));
    EXPECT_TRUE(load_high_score_table(table));
    EXPECT_EQ(read_file(HIGH_SCORE_FILE), DEFAULT_FILE_TEXT);
    expect_rows("first run", table, DEFAULT_ROWS);
    EXPECT_TRUE(temporaries_of(HIGH_SCORE_FILE, HIGH_SCORE_TEMP_SUFFIX).empty());
}

TEST_F(HighScoreFile, AFileWithoutAWordIsReplacedByTheDefaults)
{
    // Whitespace of every kind counts as blank, not just a file of length 0. The load must both
    // succeed and put the default text on disk.
    for (const char *blank : {"", " ", "\n\n\n", "  \t\n \r\n\v\f  "}) {
        write_file(HIGH_SCORE_FILE, blank);
        HighScoreTable table{};
        EXPECT_TRUE(load_high_score_table(table));
        EXPECT_EQ(read_file(HIGH_SCORE_FILE), DEFAULT_FILE_TEXT)
            << "blank file of " << std::strlen(blank) << " bytes";
    }
}

TEST_F(HighScoreFile, DamagedAndHostileFilesReadAsTheirWholeEntries)
{
    const std::string name_39(39, 'N');
    const std::string score_80(80, '1');
    struct Case {
        const char *name;
        std::string bytes;
        Rows expected;
    };
    // Names and scores are read alternately, so one cut line shifts all that follow. Of the 80
    // ones, 59 convert and clamp to INT32_MAX, the other 21 become the next name, "Bob" is then
    // its score (0), and "5" is a name without a score. With exactly 59 characters the unread
    // newline becomes an empty name in the same way; with 58 the newline is consumed and Bob keeps
    // his 5.
    const std::vector<Case> cases = {
        {"three entries", "Ann\n700\nBob\n600\nCy\n5\n", {{"Ann", 700}, {"Bob", 600}, {"Cy", 5}}},
        {"ends inside an entry", "Ann\n700\nBob\n", {{"Ann", 700}, {"Bob", 0}}},
        {"no final newline", "Ann\n700\nBob\n600", {{"Ann", 700}, {"Bob", 600}}},
        {"39-character name", name_39 + "\n12\nB\n3\n", {{name_39, 12}, {"B", 3}}},
        {"long name keeps 39, drops the rest of its line",
         name_39 + "OVERFLOW-OVERFLOW-OVERFLOW\n12\nB\n3\n",
         {{name_39, 12}, {"B", 3}}},
        {"very long name without a newline", std::string(5000, 'x'), {{std::string(39, 'x'), 0}}},
        // A score line stops after 59 characters; the rest is the next line.
        {"long score line",
         "Ann\n" + score_80 + "\nBob\n5\n",
         {{"Ann", INT32_MAX}, {std::string(21, '1'), 0}, {"5", 0}}},
        {"score after 42 blanks",
         "Ann\n" + std::string(42, ' ') + "700\nBob\n5\n",
         {{"Ann", 700}, {"Bob", 5}}},
        {"octal score after 45 zeros",
         "Ann\n" + std::string(45, '0') + "17\nBob\n5\n",
         {{"Ann", 15}, {"Bob", 5}}},
        {"score line of exactly 59 characters",
         "Ann\n" + std::string(56, ' ') + "123\nBob\n5\n",
         {{"Ann", 123}, {"", 0}, {"5", 0}}}, // its newline is the next line
        {"score line of 58 characters",
         "Ann\n" + std::string(55, ' ') + "123\nBob\n5\n",
         {{"Ann", 123}, {"Bob", 5}}},
        {"garbage scores",
         "A\nabc\nB\n12abc\nC\n-\nD\n  -42 \n",
         {{"A", 0}, {"B", 12}, {"C", 0}, {"D", -42}}},
        {"numbers beyond 32 bits",
         "A\n2147483648\nB\n-2147483649\nC\n99999999999999999999999\nD\n0xFFFFFFFF\n",
         {{"A", INT32_MAX}, {"B", INT32_MIN}, {"C", INT32_MAX}, {"D", INT32_MAX}}},
        {"NUL bytes", bytes("A\0B\n5\0 6\nC\n7\n"), {{"A", 5}, {"C", 7}}},
        {"only NUL bytes", std::string(10, '\0'), {}},
        {"bytes above 127", "\xff\xfe\xc3\n9\n", {{"\xff\xfe\xc3", 9}}},
        {"names that look like formats", "%s%s%n\n1\n%d\n2\n", {{"%s%s%n", 1}, {"%d", 2}}},
    };
    for (const Case &c : cases) {
        write_file(HIGH_SCORE_FILE, c.bytes);
        // A new zeroed table for each case, so that rows left by an earlier case can't show up in
        // this one.
        HighScoreTable table{};
        EXPECT_TRUE(load_high_score_table(table)) << c.name;
        expect_rows(c.name, table, c.expected);
        for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
            // The last byte of the name field must be the terminator even when the line was longer
            // than the field, as with the 5000-character name.
            EXPECT_EQ(table[i].name[NAME_ROW_SIZE - 1], 0) << c.name << ": row " << i;
        }
        // Only a blank file is replaced by the defaults. A damaged one stays byte for byte as it
        // was, and so does the file of ten NUL bytes, which doesn't count as blank.
        EXPECT_EQ(read_file(HIGH_SCORE_FILE), c.bytes) << c.name << ": reading changed the file";
    }
}

TEST_F(HighScoreFile, ScoreLinesConvertWithAutomaticBase)
{
    // The prefix picks the base: 0x means hexadecimal and a leading 0 octal, so "010" is 8. In
    // "08" the 8 is no octal digit, so conversion ends after the 0 and gives 0. Text without
    // digits gives 0 as well.
    const std::vector<std::pair<const char *, int32_t>> cases = {
        {"0x10", 16},
        {"0X1f", 31},
        {"010", 8},
        {"08", 0},
        {"500", 500},
        {"+7", 7},
        {"  -42", -42},
        {"", 0},
        {"x", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(score_from_text(c.first), c.second) << "score line \"" << c.first << "\"";
    }
}

TEST_F(HighScoreFile, ReadLinesNeverWritePastTheirRows)
{
    // The 130 characters read as 59 + 59 + 12, and only the third piece reaches the newline. The
    // last expected line, an empty one, is read at the end of the file.
    write_file("lines.txt", std::string(130, 'a') + "\nsecond\n\nlast");
    FILE *file = std::fopen("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    char buffer[80];
    // A line stops after 59 characters and goes on as the next line.
    const std::vector<std::string> lines = {
        std::string(59, 'a'), std::string(59, 'a'), std::string(12, 'a'), "second", "", "last", ""};
    for (const std::string &line : lines) {
        // Refilled before each read, so that a stray byte is pinned on the read that wrote it. No
        // expected text contains 0x55, the letter U.
        std::memset(buffer, 0x55, sizeof buffer);
        read_line(file, buffer);
        EXPECT_EQ(std::string(buffer), line);
        for (size_t i = LINE_LIMIT + 1; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], 0x55) << "byte " << i << " written after line \"" << line << "\"";
        }
    }
    // The same bytes are now read as names: 39 of the 130 characters are kept and 91 dropped, so
    // five reads reach the end where lines took seven.
    std::rewind(file);
    // A name keeps 39 characters and drops the rest of its line.
    const std::vector<std::string> names = {std::string(39, 'a'), "second", "", "last", ""};
    for (const std::string &name : names) {
        std::memset(buffer, 0x55, sizeof buffer);
        read_name_line(file, buffer);
        EXPECT_EQ(std::string(buffer), name);
        for (size_t i = NAME_ROW_SIZE; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], 0x55) << "byte " << i << " written after name \"" << name << "\"";
        }
    }
    std::fclose(file);
}

TEST_F(HighScoreFile, ATableReadAndWrittenBackIsUnchanged)
{
    Rows rows = DEFAULT_ROWS;
    rows[0].first = std::string(39, 'W');
    rows[3].first = "%s%n%x 100% sure";
    rows[7].first = "";
    rows[14].second = -5;
    write_file(HIGH_SCORE_FILE, file_text(rows));
    // Read and written again every game: neither leaves a file open.
    const size_t open_before = open_descriptors();
    HighScoreTable table{};
    ASSERT_TRUE(load_high_score_table(table));
    ASSERT_TRUE(write_high_score_table(table));
    EXPECT_EQ(open_descriptors(), open_before);
    EXPECT_EQ(read_file(HIGH_SCORE_FILE), file_text(rows));
    EXPECT_TRUE(temporaries_of(HIGH_SCORE_FILE, HIGH_SCORE_TEMP_SUFFIX).empty());
}

TEST_F(HighScoreFile, AFailedWriteKeepsTheOldFile)
{
    write_file(HIGH_SCORE_FILE, DEFAULT_FILE_TEXT);
    HighScoreTable table{};
    fill_default_rows(table);
    std::strcpy(table[1].name, "Should not be written");
    {
        // No file can be opened: the temporary cannot be made.
        OpenFileLimit none(0);
        EXPECT_FALSE(write_high_score_table(table));
    }
    EXPECT_EQ(read_file(HIGH_SCORE_FILE), DEFAULT_FILE_TEXT);
    EXPECT_TRUE(temporaries_of(HIGH_SCORE_FILE, HIGH_SCORE_TEMP_SUFFIX).empty());
}

// A finished game's row is merged into the table as the file holds it when
// the row is written, not as it was when the name entry began: another copy
// of the game may have written its own row meanwhile.
TEST_F(HighScoreFile, ANewRowIsMergedIntoTheTableAsTheFileHoldsItNow)
{
    Rows hundreds;
    for (int n = 15; n >= 1; --n) {
        hundreds.push_back({"Ruth", 100 * n});
    }
    auto with = [](Rows rows, size_t at, const std::string &name, int32_t score) {
        rows.insert(rows.begin() + static_cast<long>(at), {name, score});
        rows.resize(15);
        return rows;
    };
    Rows high = hundreds;
    for (auto &row : high) {
        row.second += 1000;
    }
    Rows unsorted = hundreds;
    std::swap(unsorted[0], unsorted[14]);
    struct Case {
        const char *name;
        std::string now; // the file when the row is written
        Rows expected;   // the table written and returned
    };
    const std::vector<Case> cases = {
        {"the file as it was", file_text(hundreds), with(hundreds, 8, "Me", 750)},
        {"another copy put a higher row in", file_text(with(hundreds, 0, "Other", 2000)),
         with(with(hundreds, 0, "Other", 2000), 9, "Me", 750)},
        {"another copy put a lower row in", file_text(with(hundreds, 13, "Other", 250)),
         with(with(hundreds, 13, "Other", 250), 8, "Me", 750)},
        {"another copy put the same score in first: it stays ahead",
         file_text(with(hundreds, 8, "Other", 750)),
         with(with(hundreds, 8, "Other", 750), 9, "Me", 750)},
        {"the same player and score from another copy: both are kept",
         file_text(with(hundreds, 8, "Me", 750)), with(with(hundreds, 8, "Me", 750), 9, "Me", 750)},
        {"the table filled with higher rows: the row no longer qualifies", file_text(high), high},
        {"the file emptied", "", with(DEFAULT_ROWS, 12, "Me", 750)},
        {"the file edited out of order", file_text(unsorted), with(hundreds, 8, "Me", 750)},
        {"fewer rows than fifteen", file_text({{"Ann", 900}, {"Bob", 100}}),
         with_empty_rows({{"Ann", 900}, {"Me", 750}, {"Bob", 100}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(HIGH_SCORE_FILE, c.now);
        HighScoreTable rows{};
        fill_default_rows(rows); // as read when the name entry began
        HighScoreRow row{};
        std::strcpy(row.name, "Me");
        row.score = 750;
        ASSERT_TRUE(keep_high_score(&row, rows));
        expect_rows(c.name, rows, c.expected);
        EXPECT_EQ(read_file(HIGH_SCORE_FILE), file_text(c.expected));
        EXPECT_TRUE(temporaries_of(HIGH_SCORE_FILE, HIGH_SCORE_TEMP_SUFFIX).empty());
    }
}

TEST_F(HighScoreFile, ARowThatCannotBeWrittenLeavesTheFileAndTheRows)
{
    HighScoreRow row{};
    std::strcpy(row.name, "Me");
    row.score = 750;
    HighScoreTable rows{};
    fill_default_rows(rows);
    std::strcpy(rows[1].name, "As shown");
    // Neither a file that is not a plain file nor one that takes no new file.
    ASSERT_EQ(mkfifo(HIGH_SCORE_FILE, 0644), 0);
    errno = 0;
    EXPECT_FALSE(keep_high_score(&row, rows));
    EXPECT_EQ(errno, EINVAL);
    std::remove(HIGH_SCORE_FILE);
    write_file(HIGH_SCORE_FILE, DEFAULT_FILE_TEXT);
    {
        OpenFileLimit one(1); // the lock's descriptor, then nothing
        errno = 0;
        EXPECT_FALSE(keep_high_score(&row, rows));
        EXPECT_EQ(errno, EMFILE);
    }
    EXPECT_EQ(read_file(HIGH_SCORE_FILE), DEFAULT_FILE_TEXT);
    EXPECT_STREQ(rows[1].name, "As shown");
    EXPECT_TRUE(temporaries_of(HIGH_SCORE_FILE, HIGH_SCORE_TEMP_SUFFIX).empty());
    // Without a row the table is only filled, and only when it holds no word.
    write_file(HIGH_SCORE_FILE, "Ann\n5\n");
    EXPECT_TRUE(keep_high_score(nullptr, rows));
    EXPECT_EQ(read_file(HIGH_SCORE_FILE), file_text(with_empty_rows({{"Ann", 5}})));
}

// An empty table that cannot be filled reads as the default table all the same.
TEST_F(HighScoreFile, AnEmptyTableThatCannotBeFilledReadsAsTheDefaults)
{
    write_file(HIGH_SCORE_FILE, "");
    HighScoreTable table{};
    {
        OpenFileLimit one(1); // the file and its lock, one at a time, and nothing more
        EXPECT_FALSE(load_high_score_table(table));
    }
    expect_rows("unfilled", table, DEFAULT_ROWS);
    EXPECT_EQ(read_file(HIGH_SCORE_FILE), "");
}

// What stands in the table's place and is not a plain file is never waited
// on and never filled: the default table is shown, the thing left alone.
TEST_F(HighScoreFile, AFifoOrADeviceInTheFilesPlaceReadsAsTheDefaults)
{
    for (const char *kind : {"fifo", "/dev/zero"}) {
        SCOPED_TRACE(kind);
        std::remove(HIGH_SCORE_FILE);
        if (std::string(kind) == "fifo") {
            ASSERT_EQ(mkfifo(HIGH_SCORE_FILE, 0644), 0);
        } else {
            ASSERT_EQ(symlink(kind, HIGH_SCORE_FILE), 0);
        }
        HighScoreTable table{};
        EXPECT_FALSE(load_high_score_table(table));
        expect_rows(kind, table, DEFAULT_ROWS);
        struct stat status;
        ASSERT_EQ(stat(HIGH_SCORE_FILE, &status), 0);
        EXPECT_FALSE(S_ISREG(status.st_mode));
    }
    std::remove(HIGH_SCORE_FILE);
}

TEST_F(HighScoreFile, SortPutsHighestFirstAndKeepsTiesInOrder)
{
    HighScoreTable table{};
    // The candidate row is filled and sorted along with the others. It starts last with a 9, so it
    // must end below the two earlier nines, in position 3.
    const int32_t scores[CANDIDATE_ROW] = {5, 9, 5, 1, 9, 0, -3, 5, 2, 2, 7, 1, 0, 8, 6, 9};
    for (int i = 1; i <= CANDIDATE_ROW; ++i) {
        // The name records the starting row, which makes the order of equal scores visible: the
        // fives from rows 1, 3 and 8 must come out in just that order.
        std::snprintf(table[i].name, NAME_ROW_SIZE, "row %d", i);
        table[i].score = scores[i - 1];
    }
    sort_high_score_rows(table);
    const std::vector<std::pair<const char *, int32_t>> expected = {
        {"row 2", 9},  {"row 5", 9}, {"row 16", 9}, {"row 14", 8}, {"row 11", 7}, {"row 15", 6},
        {"row 1", 5},  {"row 3", 5}, {"row 8", 5},  {"row 9", 2},  {"row 10", 2}, {"row 4", 1},
        {"row 12", 1}, {"row 6", 0}, {"row 13", 0}, {"row 7", -3},
    };
    for (int i = 1; i <= CANDIDATE_ROW; ++i) {
        EXPECT_STREQ(table[i].name, expected[i - 1].first) << "position " << i;
        EXPECT_EQ(table[i].score, expected[i - 1].second) << "position " << i;
    }
}

} // namespace

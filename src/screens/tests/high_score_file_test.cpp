// The high-score file: the default rows, damaged and hostile files read
// without harm, automatic-base scores, safe writing and the stable sort.
#include <gtest/gtest.h>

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

TEST_F(HighScoreFile, FirstRunCreatesTheDefaultRows)
{
    HighScoreTable table{};
    // Relies on the fixture's SetUp having removed the file; a leftover file would be read instead
    // of the defaults being created.
    ASSERT_FALSE(file_exists(HIGH_SCORE_FILE));
    EXPECT_TRUE(load_high_score_table(table));
    EXPECT_EQ(read_file(HIGH_SCORE_FILE), DEFAULT_FILE_TEXT);
    expect_rows("first run", table, DEFAULT_ROWS);
    EXPECT_FALSE(file_exists(HIGH_SCORE_TEMP_FILE));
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
    // The changed rows are the ones likely to suffer on the way: a name of full length, one with
    // format specifiers, an empty one whose blank line must survive, and a negative score.
    Rows rows = DEFAULT_ROWS;
    rows[0].first = std::string(39, 'W');
    rows[3].first = "%s%n%x 100% sure";
    rows[7].first = "";
    rows[14].second = -5;
    write_file(HIGH_SCORE_FILE, file_text(rows));
    HighScoreTable table{};
    ASSERT_TRUE(load_high_score_table(table));
    ASSERT_TRUE(write_high_score_table(table));
    EXPECT_EQ(read_file(HIGH_SCORE_FILE), file_text(rows));
    // A successful write leaves no temporary file behind.
    EXPECT_FALSE(file_exists(HIGH_SCORE_TEMP_FILE));
}

TEST_F(HighScoreFile, AFailedWriteKeepsTheOldFile)
{
    write_file(HIGH_SCORE_FILE, DEFAULT_FILE_TEXT);
    // A directory that cannot be removed stands where the temporary file goes.
    ASSERT_EQ(mkdir(HIGH_SCORE_TEMP_FILE, 0755), 0);
    // The file inside keeps the directory from being removed or replaced by a rename, since both
    // need it to be empty at least.
    write_file(std::string(HIGH_SCORE_TEMP_FILE) + "/blocker", "x");
    HighScoreTable table{};
    fill_default_rows(table);
    // Makes the table differ from the file. With the plain default rows, a write that got through
    // would leave the same text and the comparison below would not notice.
    std::strcpy(table[1].name, "Should not be written");
    EXPECT_FALSE(write_high_score_table(table));
    EXPECT_EQ(read_file(HIGH_SCORE_FILE), DEFAULT_FILE_TEXT);
    // The directory must be emptied before rmdir can remove it. Left in place, it would defeat the
    // std::remove in the next test's SetUp.
    std::remove((std::string(HIGH_SCORE_TEMP_FILE) + "/blocker").c_str());
    rmdir(HIGH_SCORE_TEMP_FILE);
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

// Shared by the high-score tests: the default table as the file must hold
// it, rows written as file text, and a clean run folder for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "screens/high_score_file.h"
#include "tests/support/key_probe.h"
#include "tests/support/test_support.h"

using Rows = std::vector<std::pair<std::string, int32_t>>;

// Tests compare this with the file byte for byte, so it must stay equal to
// file_text(DEFAULT_ROWS): a change to a row here needs the same change there.
inline const std::string DEFAULT_FILE_TEXT = "Bartleby the Lamp Oiler\n10000\n"
                                             "Fenwick and the Geese\n9000\n"
                                             "Osgood the Tugboat Pilot\n8000\n"
                                             "Ludmila the Bell Ringer\n7000\n"
                                             "Pim and the Night Owls\n6000\n"
                                             "Quillon the Unlikely\n5000\n"
                                             "Thaddeus's Kazoo Orchestra\n4000\n"
                                             "Wilhelmina's Pie Eating Legion\n3000\n"
                                             "Cuthbert the Lighthouse Keeper\n2000\n"
                                             "Imelda and the Bakers\n1000\n"
                                             "Nobby and Friends\n900\n"
                                             "Eustace the Pickle Taster\n800\n"
                                             "Gorm the Sturdy\n700\n"
                                             "Pip and Tuck\n600\n"
                                             "Ulrich the Clock Winder\n500\n";

// Highest score first, with row 1 at index 0. Tests rely on the gaps: 500 ties the last row and
// stays out, 501 gets in, and 750 lands at index 12, between 800 and 700.
inline const Rows DEFAULT_ROWS = {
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

// Rows are neither padded nor cut: {"Ann", 5} alone gives "Ann\n5\n", so a caller expecting a full
// table passes fifteen rows.
inline std::string file_text(const Rows &rows)
{
    std::string text;
    for (const auto &row : rows) {
        // An empty name still gets its newline, which keeps the score on the second line of its
        // pair.
        text += row.first + "\n" + std::to_string(row.second) + "\n";
    }
    return text;
}

class HighScoreFixture : public testing::Test
{
  protected:
    void SetUp() override
    {
        reset_play_state();
        // Usually there is nothing to remove, so the result is ignored.
        std::remove(HIGH_SCORE_FILE);
    }
    void TearDown() override
    {
        // Probes hold references to a test's locals. TearDown runs even after a failed ASSERT
        // leaves the test early, so none outlives them.
        clear_key_probes();
        clear_key_script();
    }
};

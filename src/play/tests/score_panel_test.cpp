// The score panel: seven digit places with leading blanks, the eighth digit
// dropped, one reserve-ship icon per spare ship in a band cleared first.
#include <gtest/gtest.h>

#include <vector>

#include "app/game_state.h"
#include "app/sprites.h"
#include "play/score_panel.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

namespace
{

// Left edges of the seven places, millions first.
constexpr int PLACE_X[7] = {10, 29, 48, 67, 86, 105, 124};

// Draws what the panel should hold onto a picture: places given left to
// right, ' ' for a blank place; icons at the listed left edges.
void draw_expected(BITMAP *picture, const char *places, const std::vector<int> &icon_xs)
{
    for (int i = 0; i < 7; ++i) {
        int slot = places[i] == ' ' ? SPR_DIGIT_BLANK : SPR_DIGIT_0 + (places[i] - '0');
        draw_sprite(picture, game.sprite_slots[slot], PLACE_X[i], 0);
    }
    for (int x : icon_xs) {
        draw_sprite(picture, game.sprite_slots[SPR_LIFE], x, 1);
    }
}

} // namespace

TEST(ScorePanel, ShowsTheScoreAndOneIconPerSpareShip)
{
    struct Case {
        const char *name;
        int32_t score;
        int32_t lives;
        const char *places;
        std::vector<int> icon_xs;
    };
    const Case cases[] = {
        {"score 0", 0, 3, "      0", {298, 276, 254}},
        {"score 10", 10, 3, "     10", {298, 276, 254}},
        {"weight equal to score", 100, 1, "    100", {298}},
        {"a thousand", 1000, 2, "   1000", {298, 276}},
        {"all seven places", 9999999, 6, "9999999", {298, 276, 254, 232, 210, 188}},
        {"eighth digit dropped", 12345678, 0, "2345678", {}},
        {"ten million shows zeros", 10000000, 0, "0000000", {}},
        {"no icons when lives negative", 250, -1, "    250", {}},
        {"seven ships", 5, 7, "      5", {298, 276, 254, 232, 210, 188, 166}},
    };
    for (const Case &c : cases) {
        reset_play_state();
        game.score = c.score;
        game.lives = c.lives;
        draw_score_panel();
        Picture expected = blank_picture();
        draw_expected(expected.get(), c.places, c.icon_xs);
        EXPECT_EQ(first_difference(game.back_buffer, expected.get()), "") << c.name;
        EXPECT_EQ(game.score, c.score) << c.name;
        EXPECT_EQ(game.lives, c.lives) << c.name;
    }
}

TEST(ScorePanel, DrawsDigitsOverTheOldOnesAndClearsOnlyTheIconBand)
{
    reset_play_state();
    game.score = 9999999;
    game.lives = 6;
    draw_score_panel();
    BITMAP *back = game.back_buffer;
    // Left-overs of moving objects: inside the band, below it, left of it.
    rectfill(back, 160, 0, 319, 30, 5);
    putpixel(back, 160, 31, 6);
    putpixel(back, 150, 5, 7);
    putpixel(back, 5, 30, 8);

    game.score = 0;
    game.lives = 3;
    draw_score_panel();

    Picture expected = blank_picture();
    draw_expected(expected.get(), "9999999", {});
    draw_expected(expected.get(), "      0", {298, 276, 254});
    putpixel(expected.get(), 160, 31, 6);
    putpixel(expected.get(), 150, 5, 7);
    putpixel(expected.get(), 5, 30, 8);
    EXPECT_EQ(first_difference(back, expected.get()), "");
}

// The formation's turn takes every live member's shape off the back buffer,
// whatever drew it there again during the frame and however its box was
// recorded: the march redraws the members from a field without them.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "play/formation.h"
#include "play/tests/formation_fixture.h"
#include "tests/support/test_support.h"

using namespace fixture;

namespace
{

constexpr int MARK = 9;

struct EraseCase {
    const char *name;
    int frame;        // the members' animation frame
    int box_w, box_h; // recorded box size, 0: the sprite's own
    bool ship_hit;    // an aliens' shot strikes the ship in this frame
};

} // namespace

TEST(FormationErase, NoLiveMembersShapeIsLeftAfterTheFormationsTurn)
{
    const EraseCase cases[] = {
        {"a quiet frame", 0, 0, 0, false},
        {"the second animation frame", 1, 0, 0, false},
        // A saved game records the boxes; smaller ones leave shape outside them.
        {"boxes smaller than the shapes", 0, 4, 4, false},
        {"boxes of no size", 1, 0, -1, false},
        // The ship's loss draws the formation again after it was erased (two seconds).
        {"a ship lost in the frame", 0, 0, 0, true},
    };
    for (const EraseCase &c : cases) {
        start_play(4, 3);
        game.frame_counter = 5; // no march step in this frame
        for (int n = 1; n <= game.columns * game.rows; ++n) {
            Enemy &e = game.enemies[n];
            e.frame = c.frame;
            if (c.box_w != 0 || c.box_h != 0) {
                e.w = c.box_w;
                e.h = c.box_h;
            }
        }
        draw_formation();
        ASSERT_GT(set_pixels(0, 20, game.screen_w - 1, 150), 0) << c.name;
        if (c.ship_hit) {
            int x = game.player_x + 3;
            put_enemy_shot(1, x, game.player_y - 9);
            putpixel(game.back_buffer, x, game.player_y, MARK);
        }

        update_enemies();

        EXPECT_EQ(game.lives, c.ship_hit ? 2 : 3) << c.name;
        EXPECT_EQ(set_pixels(0, 20, game.screen_w - 1, 150), 0)
            << c.name << ": alien pixels left on the field";
    }
}

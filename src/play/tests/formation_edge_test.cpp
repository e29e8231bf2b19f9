// The formation's turn at a side is decided by the top-row member of its
// outermost live column, alive or not: the column number is used as the
// member number. Dead members march on with the live ones, so in play that
// member stands where its column stands; these cases move it apart to show
// which record is read.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "play/formation.h"
#include "play/tests/formation_fixture.h"
#include "tests/support/test_support.h"

using namespace fixture;

namespace
{

struct EdgeCase {
    const char *name;
    int direction; // 1 right, 2 left
    int top_x;     // x of the edge column's dead top-row member
    int bottom_x;  // x of the edge column's live bottom-row member
    bool turns;
};

TEST(FormationEdge, TheEdgeColumnsTopRowMemberDecidesTheTurnEvenWhenDead)
{
    // Level 1's block, 4 x 3, members 31 pixels apart from x 100; the edge
    // column is column 4 marching right and column 1 marching left, and only
    // its bottom member is alive.
    const EdgeCase cases[] = {
        {"right, dead top member past the side turns", 1, 300, 193, true},
        {"right, live bottom member past the side steps", 1, 193, 300, false},
        {"left, dead top member past the side turns", 2, 5, 100, true},
        {"left, live bottom member past the side steps", 2, 100, 5, false},
    };
    for (const EdgeCase &c : cases) {
        start_play(4, 3, 100, 40);
        int edge = c.direction == 1 ? 4 : 1;
        game.enemies[member(1, edge)].alive = FLAG_FALSE;
        game.enemies[member(2, edge)].alive = FLAG_FALSE;
        game.enemies[member(1, edge)].x = c.top_x;
        game.enemies[member(3, edge)].x = c.bottom_x;
        game.march_direction = c.direction;
        game.march_period = 100; // a step every 10 frames
        game.frame_counter = 9;

        update_enemies();

        EXPECT_EQ(game.formation_drop, c.turns ? FLAG_TRUE : FLAG_FALSE) << c.name;
        EXPECT_EQ(game.march_direction, c.turns ? 3 - c.direction : c.direction) << c.name;
    }
}

} // namespace

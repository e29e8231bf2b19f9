// The 150 fixed stars of a level. They are drawn last and only on black
// pixels, so they show behind every object, and taken off first each frame.
#include "play/starfield.h"

#include <cstdlib>

#include "app/game_state.h"

void init_starfield()
{
    // Three draws per star, in this order, so a seed gives the same sky.
    for (int i = 1; i <= STAR_COUNT; ++i) {
        Star &star = game.stars[i];
        star.x = static_cast<float>(std::rand() % game.screen_w);
        star.y = static_cast<float>(std::rand() % (game.screen_h - 75) + 20);
        star.colour = std::rand() % 10 + 16;
    }
}

void draw_starfield()
{
    for (int i = 1; i <= STAR_COUNT; ++i) {
        const Star &star = game.stars[i];
        int x = static_cast<int>(star.x);
        int y = static_cast<int>(star.y);
        if (getpixel(game.back_buffer, x, y) == 0) {
            putpixel(game.back_buffer, x, y, star.colour);
        }
    }
}

void erase_starfield()
{
    for (int i = 1; i <= STAR_COUNT; ++i) {
        const Star &star = game.stars[i];
        putpixel(game.back_buffer, static_cast<int>(star.x), static_cast<int>(star.y), 0);
    }
}

// The victory picture: fireworks over the home world and the returning ship, with
// the middle of the picture left dark for the story's white text.

#include "picture_tools.h"
#include "pictures.h"

#include <algorithm>
#include <cmath>

namespace
{

// Victory palette roles (victory_palette.txt); 254 and 255 belong to the game's text.
constexpr int OCEAN_FIRST = 200;
constexpr int OCEAN_LAST = 205;
constexpr int LAND_FIRST = 206;
constexpr int LAND_LAST = 209;
constexpr int CLOUD = 210;
constexpr int ATMOSPHERE = 211;
constexpr int SKY_FIRST = 244;
constexpr int SKY_LAST = 249;
constexpr int STAR_FIRST = 250;
constexpr int STAR_LAST = 252;

// The story's text covers rows 50..192 across the middle.
constexpr Box TEXT_BOX = {26, 44, 293, 197};

// Smooth repeatable noise for the continents.
double hash_noise(int x, int y)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

double value_noise(double x, double y)
{
    int ix = static_cast<int>(std::floor(x));
    int iy = static_cast<int>(std::floor(y));
    double fx = x - ix;
    double fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double top = hash_noise(ix, iy) * (1 - fx) + hash_noise(ix + 1, iy) * fx;
    double bottom = hash_noise(ix, iy + 1) * (1 - fx) + hash_noise(ix + 1, iy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// A faint deepening of the sky toward the top.
void draw_sky(BITMAP *bmp)
{
    for (int y = 0; y < 60; y++) {
        for (int x = 0; x < PICTURE_W; x++) {
            double t = 1.0 - y / 60.0;
            int level = dithered_step(t, SKY_LAST - SKY_FIRST, x, y);
            if (level > 0) {
                putpixel(bmp, x, y, SKY_FIRST + level);
            }
        }
    }
}

// The home world's limb across the bottom, lit from above: oceans, green land, clouds.
void draw_home_world(BITMAP *bmp)
{
    constexpr double radius = 330.0;
    constexpr int crest = 203;
    for (int x = 0; x < PICTURE_W; x++) {
        double dx = x - PICTURE_W / 2.0;
        for (int y = crest - 2; y < PICTURE_H; y++) {
            double depth = depth_below_limb(x, y, crest, radius);
            if (depth < -1.5) {
                continue;
            }
            if (depth < 0.0) {
                putpixel(bmp, x, y, ATMOSPHERE);
                continue;
            }
            // Foreshortened surface coordinates: features flatten toward the limb.
            double u = dx / 22.0;
            double v = std::sqrt(depth) * 1.6;
            double land = value_noise(u, v) * 0.65 + value_noise(u * 2.1, v * 2.1) * 0.35;
            double cloud = value_noise(u * 1.3 + 17.0, v * 3.0);
            double light = std::clamp(1.0 - depth / 40.0, 0.15, 1.0);
            int colour;
            if (cloud > 0.72 && depth > 1.0) {
                colour = CLOUD;
            } else if (land > 0.58) {
                colour = LAND_FIRST + dithered_step(light, LAND_LAST - LAND_FIRST, x, y);
            } else {
                colour = OCEAN_FIRST + dithered_step(light, OCEAN_LAST - OCEAN_FIRST, x, y);
            }
            putpixel(bmp, x, y, colour);
        }
    }
}

// A burst: sparks flying out along rays and sagging under gravity, bright at the
// tips and fading toward the centre; dimmer where the text will stand.
void draw_firework(BITMAP *bmp, Random &rnd, int cx, int cy, int radius, int first, int last)
{
    const int rays = 22;
    for (int i = 0; i < rays; i++) {
        double angle = (i + rnd.below(100) / 200.0) * 2 * 3.14159 / rays;
        double reach = radius * (0.75 + rnd.below(25) / 100.0);
        for (double t = 0.25; t <= 1.0; t += 0.08) {
            int x = cx + static_cast<int>(std::lround(std::cos(angle) * reach * t));
            int y = cy + static_cast<int>(std::lround(std::sin(angle) * reach * t + 6.0 * t * t));
            int colour = first + static_cast<int>(std::lround(t * (last - first)));
            if (TEXT_BOX.contains(x, y)) {
                colour = std::min(colour, first + 1);
            }
            if (x >= 0 && x < PICTURE_W && y >= 0 && y < PICTURE_H) {
                putpixel(bmp, x, y, colour);
            }
        }
    }
    putpixel(bmp, cx, cy, last);
}

void draw_fireworks(BITMAP *bmp, Random &rnd)
{
    struct Burst {
        int x, y, r, first, last;
    };
    constexpr Burst bursts[] = {
        {52, 24, 20, 212, 219},  {140, 16, 15, 228, 235}, {208, 26, 19, 220, 227},
        {286, 18, 16, 236, 243}, {16, 122, 12, 220, 227}, {305, 92, 11, 212, 219},
    };
    for (const Burst &b : bursts) {
        draw_firework(bmp, rnd, b.x, b.y, b.r, b.first, b.last);
    }
}

// The returning ship over the home world, trailing sparks from the upper right.
void draw_ship(BITMAP *bmp, const std::map<std::string, Grid> &grids)
{
    const Grid &ship = grid_named(grids, "ship_0");
    const int x = 262;
    const int y = 199;
    for (int i = 0; i < 14; i++) {
        int tx = x + ship.w / 2 + 6 + i * 3;
        int ty = y + 2 - i * 4 + (i * i) / 6;
        if (!TEXT_BOX.contains(tx, ty)) {
            putpixel(bmp, tx, ty, i < 4 ? 218 : 214);
        }
    }
    stamp_grid(bmp, ship, x, y);
}

} // namespace

BITMAP *draw_victory_picture(const std::map<std::string, Grid> &grids)
{
    BITMAP *bmp = create_bitmap_ex(8, PICTURE_W, PICTURE_H);
    clear_to_color(bmp, 0);
    draw_sky(bmp);
    Random rnd(19930215u);
    scatter_stars(bmp, rnd, 220, STAR_FIRST, STAR_LAST, 0, 205, TEXT_BOX);
    scatter_stars(bmp, rnd, 50, STAR_FIRST, STAR_FIRST, 44, 197, {0, 0, -1, -1});
    draw_home_world(bmp);
    draw_fireworks(bmp, rnd);
    draw_ship(bmp, grids);
    return bmp;
}

void write_victory_picture(const std::string &path, const std::map<std::string, Grid> &grids,
                           const Palette &palette)
{
    BITMAP *bmp = draw_victory_picture(grids);
    save_picture(path, bmp, palette);
    destroy_bitmap(bmp);
}

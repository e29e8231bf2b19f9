// The title picture: the bevelled "Quasmoor" logo over a faint nebula, the seven
// aliens in a row, a planet's glowing limb below a calm band for the menu, and
// in the top right corner the hint that F1 opens the settings.

#include "picture_tools.h"
#include "pictures.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int LOGO_CELL_W = 4;
constexpr int LOGO_CELL_H = 5;
constexpr int LOGO_GAP = 6;
constexpr int LOGO_TOP = 14;
constexpr char LOGO_WORD[] = "QUASMOOR";

// Title palette roles (title_palette.txt).
constexpr int LOGO_TOP_COLOUR = 200;
constexpr int LOGO_BOTTOM_COLOUR = 215;
constexpr int BEVEL_LIGHT = 216;
constexpr int BEVEL_SHADE = 217;
constexpr int LOGO_OUTLINE = 218;
constexpr int LOGO_SHADOW = 219;
constexpr int PLANET_DARK = 220;
constexpr int PLANET_LIMB = 227;
constexpr int GLOW_LAST = 231;
constexpr int NEBULA_FIRST = 232;
constexpr int NEBULA_LAST = 239;
constexpr int MOON_FIRST = 240;
constexpr int MOON_LAST = 244;
constexpr int RING_FIRST = 245;
constexpr int RING_LAST = 247;
constexpr int STAR_FIRST = 248;
constexpr int STAR_LAST = 252;

// The hint, in the menu's colour for its other entries, outlined as the logo is.
constexpr char HINT[] = "F1 Settings";
constexpr int HINT_COLOUR = 254;
constexpr int HINT_RIGHT = 315;
constexpr int HINT_TOP = 2;

// The menu is drawn centred at y = 118..196; nothing bright goes there.
constexpr Box MENU_BAND = {24, 108, 295, 210};

// A few soft clouds of nebula colour behind the logo.
void draw_nebula(BITMAP *bmp)
{
    struct Cloud {
        int cx, cy, rx, ry;
    };
    constexpr Cloud clouds[] = {{90, 40, 110, 38}, {230, 30, 100, 34}, {170, 70, 140, 28}};
    for (int y = 0; y < 110; y++) {
        for (int x = 0; x < PICTURE_W; x++) {
            double density = 0.0;
            for (const Cloud &c : clouds) {
                double dx = static_cast<double>(x - c.cx) / c.rx;
                double dy = static_cast<double>(y - c.cy) / c.ry;
                density += std::exp(-(dx * dx + dy * dy) * 2.0);
            }
            density = std::min(1.0, density) * (1.0 - y / 110.0);
            int level = dithered_step(density, NEBULA_LAST - NEBULA_FIRST, x, y);
            if (level > 0) {
                putpixel(bmp, x, y, NEBULA_FIRST + level);
            }
        }
    }
}

// The planet's curved limb: horizon height per column, atmosphere glow above it.
void draw_planet(BITMAP *bmp)
{
    constexpr double radius = 420.0;
    constexpr int crest = 213;
    for (int x = 0; x < PICTURE_W; x++) {
        double dx = x - PICTURE_W / 2.0;
        for (int y = crest - 4; y < PICTURE_H; y++) {
            double depth = depth_below_limb(x, y, crest, radius);
            int colour = 0;
            if (depth < 0.0) {
                double glow = 1.0 + depth / 3.5; // fades out 3.5 rows above the limb
                if (glow > 0.0) {
                    colour = PLANET_LIMB + 1 + static_cast<int>(glow * (GLOW_LAST - PLANET_LIMB));
                    colour = std::min(colour, GLOW_LAST);
                }
            } else {
                // Bright at the limb, darker inward, with faint bands of weather.
                double band = 0.6 * std::sin(depth * 0.9 + dx * 0.02) * std::exp(-depth / 10.0);
                double light = 7.0 * std::exp(-depth / 6.0) + band + dither(x, y) * 0.9;
                colour = PLANET_DARK + std::clamp(static_cast<int>(std::lround(light)), 0,
                                                  PLANET_LIMB - PLANET_DARK);
            }
            if (colour != 0) {
                putpixel(bmp, x, y, colour);
            }
        }
    }
}

// A small ringed moon: the ring's far half behind the ball, the near half in front.
void draw_moon(BITMAP *bmp, int cx, int cy, int r)
{
    auto ring = [&](bool near_half) {
        for (double a = 0.0; a < 2 * 3.14159; a += 0.01) {
            bool front = std::sin(a) > 0.0;
            if (front != near_half) {
                continue;
            }
            for (double k = 1.5; k <= 2.0; k += 0.12) {
                int x = cx + static_cast<int>(std::lround(std::cos(a) * r * k));
                int y = cy + static_cast<int>(std::lround(std::sin(a) * r * k * 0.3));
                int shade =
                    RING_FIRST +
                    static_cast<int>((std::cos(a) * -0.5 + 0.5) * (RING_LAST - RING_FIRST) + 0.5);
                putpixel(bmp, x, y, shade);
            }
        }
    };
    ring(false);
    shaded_disc(bmp, cx, cy, r, MOON_FIRST, MOON_LAST, -1.0, -0.7);
    ring(true);
}

void draw_logo(BITMAP *bmp, const std::map<std::string, Grid> &grids)
{
    const Grid &sample = grid_named(grids, "logo_Q");
    const int letters = static_cast<int>(sizeof(LOGO_WORD) - 1);
    const int letter_w = sample.w * LOGO_CELL_W;
    const int total_w = letters * letter_w + (letters - 1) * LOGO_GAP;
    const int left = (PICTURE_W - total_w) / 2;
    const int height = sample.h * LOGO_CELL_H;

    BITMAP *mask = create_bitmap_ex(8, PICTURE_W, PICTURE_H);
    clear_to_color(mask, 0);
    for (int i = 0; i < letters; i++) {
        const Grid &letter = grid_named(grids, std::string("logo_") + LOGO_WORD[i]);
        stamp_grid(mask, letter, left + i * (letter_w + LOGO_GAP), LOGO_TOP, LOGO_CELL_W,
                   LOGO_CELL_H);
    }
    auto in = [&](int x, int y) { return getpixel(mask, x, y) > 0; };
    // Drop shadow, then a dark outline hugging the letters.
    for (int y = 0; y < PICTURE_H; y++) {
        for (int x = 0; x < PICTURE_W; x++) {
            if (!in(x, y) && in(x - 3, y - 3)) {
                putpixel(bmp, x, y, LOGO_SHADOW);
            }
        }
    }
    for (int y = 0; y < PICTURE_H; y++) {
        for (int x = 0; x < PICTURE_W; x++) {
            if (in(x, y)) {
                continue;
            }
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    if (in(x + dx, y + dy)) {
                        putpixel(bmp, x, y, LOGO_OUTLINE);
                    }
                }
            }
        }
    }
    // Face: a gold-to-red gradient with a light top-left bevel and a shaded bottom-right.
    for (int y = 0; y < PICTURE_H; y++) {
        for (int x = 0; x < PICTURE_W; x++) {
            if (!in(x, y)) {
                continue;
            }
            int colour;
            if (!in(x, y - 1) || !in(x - 1, y)) {
                colour = BEVEL_LIGHT;
            } else if (!in(x, y + 1) || !in(x + 1, y) || !in(x + 1, y + 1)) {
                colour = BEVEL_SHADE;
            } else {
                double t = static_cast<double>(y - LOGO_TOP) / (height - LOGO_CELL_H);
                colour =
                    LOGO_TOP_COLOUR + dithered_step(t, LOGO_BOTTOM_COLOUR - LOGO_TOP_COLOUR, x, y);
            }
            putpixel(bmp, x, y, colour);
        }
    }
    destroy_bitmap(mask);
}

// The seven alien kinds on parade under the logo.
void draw_parade(BITMAP *bmp, const std::map<std::string, Grid> &grids)
{
    constexpr int slot = 38;
    const int left = (PICTURE_W - 7 * slot) / 2;
    for (int kind = 0; kind < 7; kind++) {
        const Grid &alien =
            grid_named(grids, "alien_" + std::to_string(kind) + "_" + std::to_string(kind % 2));
        stamp_grid(bmp, alien, left + kind * slot + (slot - alien.w) / 2, 74 + (20 - alien.h) / 2);
    }
}

// The hint in the game's own font, with the logo's dark outline around each
// stroke, so no star or cloud behind it dims it.
void draw_hint(BITMAP *bmp, const std::map<std::string, Grid> &grids)
{
    int width = 0;
    for (const char *c = HINT; *c != '\0'; ++c) {
        width += grid_named(grids, "glyph:" + std::to_string(static_cast<int>(*c))).w + 1;
    }
    const int left = HINT_RIGHT - width;
    BITMAP *ink = create_bitmap_ex(8, PICTURE_W, PICTURE_H);
    clear_to_color(ink, 0);
    int x = left;
    for (const char *c = HINT; *c != '\0'; ++c) {
        const Grid &glyph = grid_named(grids, "glyph:" + std::to_string(static_cast<int>(*c)));
        stamp_grid(ink, glyph, x, HINT_TOP);
        x += glyph.w + 1;
    }
    for (int y = HINT_TOP - 1; y <= HINT_TOP + 10; y++) {
        for (int x0 = left - 2; x0 <= HINT_RIGHT + 1; x0++) {
            if (getpixel(ink, x0, y) > 0) {
                putpixel(bmp, x0, y, HINT_COLOUR);
                continue;
            }
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    if (getpixel(ink, x0 + dx, y + dy) > 0) {
                        putpixel(bmp, x0, y, LOGO_OUTLINE);
                    }
                }
            }
        }
    }
    destroy_bitmap(ink);
}

} // namespace

BITMAP *draw_title_picture(const std::map<std::string, Grid> &grids)
{
    BITMAP *bmp = create_bitmap_ex(8, PICTURE_W, PICTURE_H);
    clear_to_color(bmp, 0);
    draw_nebula(bmp);
    Random rnd(20240611u);
    // The menu band keeps only the faintest stars.
    scatter_stars(bmp, rnd, 260, STAR_FIRST, STAR_LAST, 0, 212, MENU_BAND);
    scatter_stars(bmp, rnd, 40, STAR_FIRST, STAR_FIRST, 108, 210, {0, 0, -1, -1});
    draw_planet(bmp);
    draw_moon(bmp, 290, 98, 7);
    draw_logo(bmp, grids);
    draw_parade(bmp, grids);
    draw_hint(bmp, grids);
    return bmp;
}

void write_title_picture(const std::string &path, const std::map<std::string, Grid> &grids,
                         const Palette &palette)
{
    BITMAP *bmp = draw_title_picture(grids);
    save_picture(path, bmp, palette);
    destroy_bitmap(bmp);
}

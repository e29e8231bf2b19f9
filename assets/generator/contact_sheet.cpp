// Everything on one PNG for review: the sprites at 4x, a mock play field and the two
// pictures (with the game's own text laid over them) at 2x, the font, and the sounds.

#include "contact_sheet.h"

#include "game_data.h"
#include "pictures.h"
#include "png_writer.h"
#include "sounds.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr int SHEET_W = 1360;
constexpr int SHEET_H = 2330;

struct Sheet {
    RgbImage image{SHEET_W, SHEET_H};
    const std::vector<Grid> *glyphs = nullptr;
};

uint8_t scale63(int c)
{
    return static_cast<uint8_t>((c << 2) | (c >> 4));
}

// Draws an 8-bit bitmap onto the sheet at sheet position (left, top) times scale.
void draw_bitmap(Sheet &sheet, BITMAP *bmp, int left, int top, const Palette &pal, int scale)
{
    for (int y = 0; y < bmp->h; y++) {
        for (int x = 0; x < bmp->w; x++) {
            const Rgb &c = pal[static_cast<size_t>(getpixel(bmp, x, y))];
            for (int dy = 0; dy < scale; dy++) {
                for (int dx = 0; dx < scale; dx++) {
                    sheet.image.set(left + x * scale + dx, top + y * scale + dy, scale63(c.r),
                                    scale63(c.g), scale63(c.b));
                }
            }
        }
    }
}

void draw_grid_scaled(Sheet &sheet, const Grid &grid, int left, int top, const Palette &pal,
                      int scale)
{
    for (int y = 0; y < grid.h; y++) {
        for (int x = 0; x < grid.w; x++) {
            const Rgb &c = pal[static_cast<size_t>(grid.at(x, y))];
            for (int dy = 0; dy < scale; dy++) {
                for (int dx = 0; dx < scale; dx++) {
                    sheet.image.set(left + x * scale + dx, top + y * scale + dy, scale63(c.r),
                                    scale63(c.g), scale63(c.b));
                }
            }
        }
    }
}

// Text with the game's font onto an 8-bit bitmap, transparent background.
int bitmap_text(BITMAP *bmp, const std::vector<Grid> &glyphs, const std::string &text, int x,
                int y, int colour)
{
    for (char ch : text) {
        int code = static_cast<unsigned char>(ch);
        if (code < FONT_FIRST || code > FONT_LAST) {
            code = '^';
        }
        const Grid &g = glyphs[static_cast<size_t>(code - FONT_FIRST)];
        for (int gy = 0; gy < g.h; gy++) {
            for (int gx = 0; gx < g.w; gx++) {
                if (g.at(gx, gy) != 0) {
                    putpixel(bmp, x + gx, y + gy, colour);
                }
            }
        }
        x += g.w;
    }
    return x;
}

int text_width(const std::vector<Grid> &glyphs, const std::string &text)
{
    int w = 0;
    for (char ch : text) {
        w += glyphs[static_cast<size_t>(ch - FONT_FIRST)].w;
    }
    return w;
}

void centred_text(BITMAP *bmp, const std::vector<Grid> &glyphs, const std::string &text, int cx,
                  int y, int colour)
{
    bitmap_text(bmp, glyphs, text, cx - text_width(glyphs, text) / 2, y, colour);
}

// A caption on the sheet itself, in grey, at 2x.
void label(Sheet &sheet, const std::string &text, int x, int y)
{
    BITMAP *strip = create_bitmap_ex(8, 600, 10);
    clear_to_color(strip, 0);
    bitmap_text(strip, *sheet.glyphs, text, 0, 0, 1);
    Palette grey{};
    grey[1] = {40, 44, 50};
    draw_bitmap(sheet, strip, x, y, grey, 2);
    destroy_bitmap(strip);
}

int draw_sprites(Sheet &sheet, const std::map<std::string, Grid> &grids, const Palette &pal,
                 int top)
{
    label(sheet, "sprites.dat objects 0..30 at 4x", 8, top);
    top += 28;
    int x = 8;
    int y = top;
    int row_h = 0;
    for (const SpriteObject &row : SPRITE_OBJECTS) {
        const Grid &g = sprite_grid(grids, row);
        // New rows before the aliens, their second half, the digits and the ship.
        bool new_row = row.object == 3 || row.object == 10 || row.object == 17 ||
                       row.object == 28;
        if (new_row) {
            x = 8;
            y += row_h + 14;
            row_h = 0;
        }
        draw_grid_scaled(sheet, g, x, y, pal, 4);
        x += g.w * 4 + 12;
        row_h = std::max(row_h, g.h * 4);
    }
    return y + row_h + 20;
}

// The play field as the game composes it: panel, formation, bunkers, ground, ship, shots.
BITMAP *mock_play_field(const std::map<std::string, Grid> &grids)
{
    BITMAP *bmp = create_bitmap_ex(8, 320, 240);
    clear_to_color(bmp, 0);
    std::srand(7);
    for (int i = 0; i < 150; i++) {
        int x = std::rand() % 320;
        int y = std::rand() % 165 + 20;
        putpixel(bmp, x, y, std::rand() % 10 + 16);
    }
    const int score = 4250;
    for (int k = 1, weight = 1; k <= 7; k++, weight *= 10) {
        bool blank = k >= 2 && weight > score;
        const Grid &g =
            grids.at(blank ? "digit_blank" : "digit_" + std::to_string(score / weight % 10));
        int x = 10 + 19 * (7 - k);
        for (int gy = 0; gy < g.h; gy++) {
            for (int gx = 0; gx < g.w; gx++) {
                if (g.at(gx, gy)) {
                    putpixel(bmp, x + gx, gy, g.at(gx, gy));
                }
            }
        }
    }
    auto sprite = [&](const std::string &name, int x, int y) {
        const Grid &g = grids.at(name);
        for (int gy = 0; gy < g.h; gy++) {
            for (int gx = 0; gx < g.w; gx++) {
                if (g.at(gx, gy)) {
                    putpixel(bmp, x + gx, y + gy, g.at(gx, gy));
                }
            }
        }
    };
    for (int n = 1; n <= 3; n++) {
        sprite("life", 320 - 22 * n, 1);
    }
    for (int row = 0; row < 6; row++) {
        for (int col = 0; col < 8; col++) {
            int kind = (row + 1) % 7;
            sprite("alien_" + std::to_string(kind) + "_" + std::to_string(col % 2 == 0 ? 0 : 1),
                   40 + col * 31, 30 + row * 27);
        }
    }
    for (int x : {26, 106, 186, 266}) {
        sprite("bunker", x, 190);
    }
    sprite("ground_left", 0, 220);
    sprite("ground_right", 300, 220);
    sprite("ship_0", 140, 215);
    vline(bmp, 151, 150, 158, 45); // the player's shot
    vline(bmp, 75, 120, 126, 59);  // aliens' shots
    vline(bmp, 230, 140, 146, 62);
    return bmp;
}

// The game-over story with its colour gradient, and a pause box in its colours.
BITMAP *mock_story(const std::map<std::string, Grid> &grids, const std::vector<Grid> &glyphs)
{
    BITMAP *bmp = create_bitmap_ex(8, 320, 240);
    clear_to_color(bmp, 0);
    const char *lines[] = {"Game Over!",
                           "The alien invasion was successful.",
                           "Once the enemy forces found your head,",
                           "they put it on display as a warning to",
                           "any other planets that might get in ",
                           "their way."};
    const int ys[] = {84, 108, 120, 132, 144, 156};
    const int colours[] = {31, 199, 198, 197, 196, 195};
    for (int i = 0; i < 6; i++) {
        centred_text(bmp, glyphs, lines[i], 160, ys[i], colours[i]);
    }
    const Grid &alien = grids.at("alien_2_1");
    for (int gy = 0; gy < alien.h; gy++) {
        for (int gx = 0; gx < alien.w; gx++) {
            if (alien.at(gx, gy)) {
                putpixel(bmp, 148 + gx, 52 + gy, alien.at(gx, gy));
            }
        }
    }
    rectfill(bmp, 100, 190, 220, 226, 18);
    rect(bmp, 100, 190, 220, 226, 36);
    centred_text(bmp, glyphs, "Game Paused", 160, 196, 15);
    centred_text(bmp, glyphs, "Level One", 160, 210, 31);
    return bmp;
}

BITMAP *title_with_menu(const std::map<std::string, Grid> &grids, const std::vector<Grid> &glyphs)
{
    BITMAP *bmp = draw_title_picture(grids);
    const char *entries[] = {"Start New Game",    "Continue Game",
                             "See High Scores",   "Adjust Speed: 7 msec delay",
                             "Start On Level: 1", "Start With Lives: 4",
                             "Exit to OS"};
    for (int i = 1; i <= 7; i++) {
        int colour = i == 1 ? 253 : i == 2 ? 255 : 254;
        centred_text(bmp, glyphs, entries[i - 1], 160, 105 + 13 * i, colour);
    }
    return bmp;
}

BITMAP *victory_with_story(const std::map<std::string, Grid> &grids,
                           const std::vector<Grid> &glyphs)
{
    BITMAP *bmp = draw_victory_picture(grids);
    const char *lines[] = {"Congratulations!",
                           "",
                           "You have vanquished the alien threat",
                           "and return victorious to your home world.",
                           "Lavished with medals and trophies, your",
                           "space ship will later be placed in a museum",
                           "and your heroic story told to all who come",
                           "to visit. Your skills are already revered",
                           "throughout the galaxies, and all future",
                           "alien defenders will aspire to be like you.",
                           "Enjoy your success, my friend, for indeed",
                           "you have earned it."};
    for (int n = 1; n <= 12; n++) {
        centred_text(bmp, glyphs, lines[n - 1], 160, 50 + 12 * (n - 1) + 1, 254);
        centred_text(bmp, glyphs, lines[n - 1], 160, 50 + 12 * (n - 1), 255);
    }
    return bmp;
}

void draw_font(Sheet &sheet, const std::vector<Grid> &glyphs, int top)
{
    label(sheet, "font.dat at 3x and 1x", 8, top);
    BITMAP *bmp = create_bitmap_ex(8, 440, 60);
    clear_to_color(bmp, 0);
    std::string all;
    for (int code = FONT_FIRST; code <= FONT_LAST; code++) {
        all += static_cast<char>(code);
    }
    bitmap_text(bmp, glyphs, all.substr(0, 48), 2, 2, 15);
    bitmap_text(bmp, glyphs, all.substr(48), 2, 15, 15);
    bitmap_text(bmp, glyphs, "The quick brown fox jumps over the lazy dog. 0123456789", 2, 30, 31);
    bitmap_text(bmp, glyphs, "Adjust Speed: 12 msec delay   Start With Lives: 4", 2, 43, 254);
    Palette pal{};
    pal[15] = {63, 63, 63};
    pal[31] = {63, 52, 12};
    pal[254] = {40, 46, 58};
    draw_bitmap(sheet, bmp, 8, top + 28, pal, 3);
    draw_bitmap(sheet, bmp, 8 + 440 * 3 - 440 + 0, top + 28 + 60 * 3 + 8, pal, 1);
    destroy_bitmap(bmp);
}

// Each sound as a waveform strip, 1 pixel per few samples, peaks in orange.
void draw_sounds(Sheet &sheet, int top)
{
    label(sheet, "sounds: pop whistle gameover badshot plunk death, each fitted to the width", 8,
          top);
    int y = top + 28;
    for (const SoundFile &recipe : sound_recipes()) {
        std::vector<float> wave = finish_sound(recipe.make());
        const int per_column = static_cast<int>(wave.size()) / (SHEET_W - 16) + 1;
        const int mid = y + 30;
        for (size_t i = 0; i < wave.size(); i++) {
            int x = 8 + static_cast<int>(i) / per_column;
            int dy = static_cast<int>(std::lround(wave[i] * 28.0f));
            sheet.image.set(x, mid - dy, 255, 170, 60);
        }
        for (int x = 8; x < SHEET_W - 8; x += 2) {
            sheet.image.set(x, mid, 60, 60, 70);
        }
        y += 64;
    }
}

} // namespace

void write_contact_sheet(const std::string &path, const Palette &palette,
                         const std::map<std::string, Grid> &grids, const std::vector<Grid> &glyphs,
                         const Palette &title_palette, const Palette &victory_palette)
{
    Sheet sheet;
    sheet.glyphs = &glyphs;
    int top = draw_sprites(sheet, grids, palette, 8);

    Palette shown_victory = victory_palette;
    shown_victory[254] = {23, 23, 23}; // the game's own shadow and text colours
    shown_victory[255] = {63, 63, 63};
    struct Shot {
        BITMAP *bmp;
        const Palette *pal;
        const char *caption;
    };
    Shot shots[] = {
        {mock_play_field(grids), &palette, "play field (mock) at 2x"},
        {mock_story(grids, glyphs), &palette, "game-over story and pause box (mock) at 2x"},
        {title_with_menu(grids, glyphs), &title_palette, "title.bmp with the menu at 2x"},
        {victory_with_story(grids, glyphs), &shown_victory, "wongame.bmp with the story at 2x"},
    };
    for (int i = 0; i < 4; i++) {
        int x = 8 + (i % 2) * 672;
        int y = top + (i / 2) * 516;
        label(sheet, shots[i].caption, x, y);
        draw_bitmap(sheet, shots[i].bmp, x, y + 26, *shots[i].pal, 2);
        destroy_bitmap(shots[i].bmp);
    }
    top += 2 * 516;
    draw_font(sheet, glyphs, top);
    draw_sounds(sheet, top + 28 + 60 * 3 + 80);
    write_png(path, sheet.image);
}

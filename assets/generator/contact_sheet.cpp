// Everything the generator makes on one PNG for review: the sprites at 4x, the two
// pictures at 2x, the font, and the sounds.

#include "contact_sheet.h"

#include "game_data.h"
#include "pictures.h"
#include "png_writer.h"
#include "sounds.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>

namespace
{

// Paints the review sheet from top to bottom into one RGB image: sprites, the two pictures side by
// side, the font, then the sound waves. The sprite section returns the y where it ended because
// its height depends on the art, while the later sections move down by fixed amounts. Captions,
// font samples and pictures are 8-bit Allegro bitmaps first and are copied over through a palette,
// so Allegro must be installed before any of this runs. Palette components of 0..63 are widened to
// bytes only when a pixel is set.
constexpr int SHEET_W = 1360;
constexpr int SHEET_H = 1814;

struct Sheet {
    RgbImage image{SHEET_W, SHEET_H};
    // Borrowed, not owned; it must be set before the first label call, which dereferences it.
    const std::vector<Grid> *glyphs = nullptr;
};

uint8_t scale63(int c)
{
    // Repeating the top bits in the low ones spreads 0..63 over the full byte range: 63 becomes
    // 252 | 3 = 255 and 32 becomes 128 | 2 = 130.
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
                    // Only x and y are multiplied by scale; left and top are plain sheet pixels.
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
            // Index 0 is painted with its palette colour instead of being skipped, so a sprite's
            // full box shows on the sheet.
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
int bitmap_text(BITMAP *bmp, const std::vector<Grid> &glyphs, const std::string &text, int x, int y,
                int colour)
{
    for (char ch : text) {
        int code = static_cast<unsigned char>(ch);
        if (code < FONT_FIRST || code > FONT_LAST) {
            // A character the font lacks is shown as '^', which keeps the glyph index below in
            // range.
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
        // The glyph width already includes the spacing column that font_glyphs adds, so no extra
        // gap is needed.
        x += g.w;
    }
    return x;
}

// A caption on the sheet itself, in grey, at 2x.
void label(Sheet &sheet, const std::string &text, int x, int y)
{
    // The strip is as high as the font, 10 rows, and holds 600 pixels of text, which cover 1200 by
    // 20 on the sheet.
    BITMAP *strip = create_bitmap_ex(8, 600, 10);
    clear_to_color(strip, 0);
    bitmap_text(strip, *sheet.glyphs, text, 0, 0, 1);
    Palette grey{};
    // Index 1 is the text colour; index 0 stays black and is painted too, so a caption covers what
    // lies behind it.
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
        bool new_row = row.object == 3 || row.object == 10 || row.object == 17 || row.object == 28;
        if (new_row) {
            x = 8;
            // Moves down by the tallest sprite of the finished row, so row_h must be reset only
            // after this.
            y += row_h + 14;
            row_h = 0;
        }
        draw_grid_scaled(sheet, g, x, y, pal, 4);
        x += g.w * 4 + 12;
        row_h = std::max(row_h, g.h * 4);
    }
    return y + row_h + 20;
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
    // The 95 codes do not fit one line at this width, so they are split into 48 and 47.
    bitmap_text(bmp, glyphs, all.substr(0, 48), 2, 2, 15);
    bitmap_text(bmp, glyphs, all.substr(48), 2, 15, 15);
    bitmap_text(bmp, glyphs, "The quick brown fox jumps over the lazy dog. 0123456789", 2, 30, 31);
    bitmap_text(bmp, glyphs, "Adjust Speed: 12 msec delay   Start With Lives: 4", 2, 43, 254);
    // Only the indices used as text colours above need an entry; the background stays black.
    Palette pal{};
    pal[15] = {63, 63, 63};
    pal[31] = {63, 52, 12};
    pal[254] = {40, 46, 58};
    draw_bitmap(sheet, bmp, 8, top + 28, pal, 3);
    // The 1x copy ends at the same right edge as the 3x one: 888 + 440 = 8 + 1320 = 1328.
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
        // The + 1 keeps the divisor above zero and the wave inside the strip: 22050 samples over
        // 1344 columns give 17 per column, so the last sample lands in column 1297.
        const int per_column = static_cast<int>(wave.size()) / (SHEET_W - 16) + 1;
        const int mid = y + 30;
        for (size_t i = 0; i < wave.size(); i++) {
            int x = 8 + static_cast<int>(i) / per_column;
            // A sample of 1.0 reaches 28 pixels from the middle, which keeps neighbouring strips
            // 64 apart from touching. Sheet y grows downward, hence mid - dy.
            int dy = static_cast<int>(std::lround(wave[i] * 28.0f));
            sheet.image.set(x, mid - dy, 255, 170, 60);
        }
        // The dotted zero line is drawn after the wave so that it stays visible over it.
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

    // The pictures as their files hold them; the game's own screens, with its text over
    // them, are what the end-to-end tests capture with --screenshots.
    struct Picture {
        BITMAP *bmp;
        const Palette *pal;
        const char *caption;
    };
    const Picture pictures[] = {
        {draw_title_picture(grids), &title_palette, "title.bmp at 2x"},
        {draw_victory_picture(grids), &victory_palette, "wongame.bmp at 2x"},
    };
    for (int i = 0; i < 2; i++) {
        int x = 8 + i * 672;
        label(sheet, pictures[i].caption, x, top);
        draw_bitmap(sheet, pictures[i].bmp, x, top + 26, *pictures[i].pal, 2);
        // The drawing functions hand over their bitmaps, so each is freed here once it has been
        // copied.
        destroy_bitmap(pictures[i].bmp);
    }
    // A fixed step, so it has to change along with the height or scale of the pictures.
    top += 516;
    draw_font(sheet, glyphs, top);
    // The 1x font sample ends at 28 + 180 + 8 + 60 = 276 below top, so this start at 288 leaves 12
    // pixels free.
    draw_sounds(sheet, top + 28 + 60 * 3 + 80);
    write_png(path, sheet.image);
}

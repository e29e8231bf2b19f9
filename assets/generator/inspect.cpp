// What the game will see: each file goes through the same loader the game uses
// (load_datafile, load_sample, load_bmp), and the results are printed as plain facts.

#include "inspect.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>

namespace
{

// Loads each generated file through Allegro and prints its properties to stdout as key and value
// lines. Every part prints a "loaded" line of 0 or 1 first and skips the remaining facts when
// loading failed, so a missing file shows up as output and does not stop the run. Allegro must
// already be installed with colour conversion off, so that pixels read back are still palette
// indices. Whatever a part loads it frees before it returns.
int count_colour(BITMAP *bmp, int colour)
{
    int n = 0;
    for (int y = 0; y < bmp->h; y++) {
        for (int x = 0; x < bmp->w; x++) {
            n += getpixel(bmp, x, y) == colour;
        }
    }
    return n;
}

void inspect_sprites(const std::string &dir)
{
    DATAFILE *data = load_datafile((dir + "/sprites.dat").c_str());
    std::printf("sprites.loaded %d\n", data != nullptr);
    if (!data) {
        return;
    }
    int count = 0;
    // The loaded array has no stored length; it ends at an entry of type DAT_END. The counter
    // lives outside the loop because the total is printed afterwards.
    for (; data[count].type != DAT_END; count++) {
        DATAFILE &object = data[count];
        if (object.type != DAT_BITMAP) {
            std::printf("sprites.%d.type other\n", count);
            // An object of another type still counts, so the numbers in the keys stay equal to the
            // positions in the file.
            continue;
        }
        BITMAP *bmp = static_cast<BITMAP *>(object.dat);
        int ink = 0;
        for (int y = 0; y < bmp->h; y++) {
            for (int x = 0; x < bmp->w; x++) {
                // The comparison adds 1 for each pixel that is not transparent.
                ink += getpixel(bmp, x, y) != 0;
            }
        }
        std::printf("sprites.%d.type bitmap\nsprites.%d.depth %d\nsprites.%d.size %d %d\n"
                    "sprites.%d.ink %d\n",
                    count, count, bitmap_color_depth(bmp), count, bmp->w, bmp->h, count, ink);
    }
    std::printf("sprites.count %d\n", count);
    // Unloading frees the bitmaps as well, so they must not be destroyed one by one above.
    unload_datafile(data);
}

void inspect_font(const std::string &dir)
{
    DATAFILE *data = load_datafile((dir + "/font.dat").c_str());
    std::printf("font.loaded %d\n", data != nullptr);
    if (!data) {
        return;
    }
    // Only the first object is examined, as the font file is written with a single one.
    std::printf("font.type %s\n", data[0].type == DAT_FONT ? "font" : "other");
    if (data[0].type == DAT_FONT) {
        FONT *f = static_cast<FONT *>(data[0].dat);
        // A range of -1 asks for the first and last character of the whole font instead of one of
        // its ranges.
        std::printf("font.mono %d\nfont.height %d\nfont.range %d %d\n", is_mono_font(f) ? 1 : 0,
                    text_height(f), get_font_range_begin(f, -1), get_font_range_end(f, -1));
        // The widest line any screen draws must fit the 320-pixel screen.
        const char *lines[] = {"space ship will later be placed in a museum",
                               "alien defenders will aspire to be like you.",
                               "Once the enemy forces found your head,"};
        int widest = 0;
        for (const char *line : lines) {
            widest = std::max(widest, text_length(f, line));
        }
        std::printf("font.widest_story_line %d\n", widest);
        // Ink of a drawn glyph, to show text really reaches the bitmap in the asked colour.
        BITMAP *probe = create_bitmap_ex(8, 40, 20);
        clear_to_color(probe, 0);
        // The background of -1 leaves pixels around the ink untouched, so they keep the 0 they
        // were cleared to.
        textout_ex(probe, f, "W", 0, 0, 15, -1);
        // The first number counts every pixel that is not 0 out of 800, the second only those of
        // colour 15. They agree when all the ink has the requested colour.
        std::printf("font.ink_W %d\nfont.ink_W_colour15 %d\n", 40 * 20 - count_colour(probe, 0),
                    count_colour(probe, 15));
        destroy_bitmap(probe);
    }
    unload_datafile(data);
}

void inspect_sounds(const std::string &dir)
{
    for (const char *name : {"pop", "whistle", "gameover", "badshot", "plunk", "death"}) {
        // Allegro picks the loader from the file extension, so ".wav" has to be part of the name.
        SAMPLE *s = load_sample((dir + "/" + name + ".wav").c_str());
        std::printf("%s.loaded %d\n", name, s != nullptr);
        if (s) {
            std::printf("%s.bits %d\n%s.stereo %d\n%s.freq %d\n%s.len %lu\n", name, s->bits, name,
                        s->stereo, name, s->freq, name, s->len);
            destroy_sample(s);
        }
    }
}

void inspect_picture(const std::string &dir, const char *name)
{
    PALETTE pal;
    // The loader also fills pal with the colours stored in the file, in components of 0..63.
    BITMAP *bmp = load_bmp((dir + "/" + name + ".bmp").c_str(), pal);
    std::printf("%s.loaded %d\n", name, bmp != nullptr);
    if (!bmp) {
        return;
    }
    std::printf("%s.size %d %d\n%s.depth %d\n", name, bmp->w, bmp->h, name,
                bitmap_color_depth(bmp));
    // Samples the last three palette entries, enough to compare the stored colours without
    // printing all 256.
    for (int i : {253, 254, 255}) {
        std::printf("%s.pal.%d %d %d %d\n", name, i, pal[i].r, pal[i].g, pal[i].b);
    }
    destroy_bitmap(bmp);
}

} // namespace

int inspect_run_dir(const std::string &dir)
{
    inspect_sprites(dir);
    inspect_font(dir);
    inspect_sounds(dir);
    inspect_picture(dir, "title");
    inspect_picture(dir, "wongame");
    // The result is 0 even when files failed to load, so a caller has to read the printed lines
    // and not the exit status.
    return 0;
}

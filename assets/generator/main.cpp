// quasmoor_assets: builds the game's data files from the art in assets/art.
//   quasmoor_assets <art_dir> <out_dir>                 write the eleven data files
//   quasmoor_assets --contact-sheet <png> <art_dir>     render everything for review
//   quasmoor_assets --inspect <run_dir>                 load the files with Allegro, print facts
//   quasmoor_assets --icon <art_dir> <size> <png>       the desktop icon, size x size pixels
//   quasmoor_assets --icon-pixels <art_dir> <size> <h>  the same, as a header for the window

#include "art_text.h"
#include "contact_sheet.h"
#include "game_data.h"
#include "icon.h"
#include "inspect.h"
#include "pictures.h"
#include "sounds.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

struct Art {
    Palette palette;
    Palette title_palette;
    Palette victory_palette;
    std::map<std::string, Grid> grids;
    std::vector<Grid> glyphs;
};

Art read_art(const std::string &dir)
{
    Art art;
    art.palette = read_palette_file(dir + "/palette.txt");
    art.title_palette = read_palette_file(dir + "/title_palette.txt", art.palette);
    art.victory_palette = read_palette_file(dir + "/victory_palette.txt", art.palette);
    art.grids = read_grid_files({dir + "/ground.txt", dir + "/aliens.txt", dir + "/digits.txt",
                                 dir + "/ship.txt", dir + "/font.txt", dir + "/logo.txt"});
    art.glyphs = font_glyphs(art.grids);
    return art;
}

void start_allegro()
{
    // No display is needed: only memory bitmaps and the file loaders and savers.
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        fail("cannot start Allegro");
    }
    set_color_depth(8);
    set_color_conversion(COLORCONV_NONE);
}

int usage()
{
    std::fprintf(stderr, "usage: quasmoor_assets <art_dir> <out_dir>\n"
                         "       quasmoor_assets --contact-sheet <sheet.png> <art_dir>\n"
                         "       quasmoor_assets --inspect <run_dir>\n"
                         "       quasmoor_assets --icon <art_dir> <size> <icon.png>\n"
                         "       quasmoor_assets --icon-pixels <art_dir> <size> <header.h>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 5) {
        return usage();
    }
    start_allegro();
    const bool header = std::strcmp(argv[1], "--icon-pixels") == 0;
    if ((header || std::strcmp(argv[1], "--icon") == 0) && argc == 5) {
        char *end = nullptr;
        const long size = std::strtol(argv[3], &end, 10);
        if (*argv[3] == '\0' || *end != '\0' || size < 1 || size > 1024) {
            return usage();
        }
        Art art = read_art(argv[2]);
        if (header) {
            write_icon_header(argv[4], static_cast<int>(size), art.grids, art.palette);
        } else {
            write_icon(argv[4], static_cast<int>(size), art.grids, art.palette);
        }
        return 0;
    }
    if (std::strcmp(argv[1], "--inspect") == 0 && argc == 3) {
        return inspect_run_dir(argv[2]);
    }
    if (std::strcmp(argv[1], "--contact-sheet") == 0 && argc == 4) {
        Art art = read_art(argv[3]);
        write_contact_sheet(argv[2], art.palette, art.grids, art.glyphs, art.title_palette,
                            art.victory_palette);
        return 0;
    }
    if (argc != 3 || argv[1][0] == '-') {
        return usage();
    }
    const std::string out = argv[2];
    Art art = read_art(argv[1]);
    write_palette_file(out + "/quasmoor.pal", art.palette);
    write_sprites(out + "/sprites.dat", art.grids);
    write_font(out + "/font.dat", art.glyphs);
    write_sounds(out);
    write_title_picture(out + "/title.bmp", art.grids, art.title_palette);
    write_victory_picture(out + "/wongame.bmp", art.grids, art.victory_palette);
    return 0;
}

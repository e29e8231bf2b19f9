// Loading the sprite datafile into its slots, and masked drawing of a slot.
#include "app/sprites.h"
#include "app/game_state.h"
#include "desktop/exit_with_message.h"
#include "file_guards/datafile_check.h"

void load_sprites()
{
    if (!datafile_loadable("sprites.dat")) {
        // Guards the library's loader, which crashes on a truncated datafile.
        exit_with_message("Error loading image datafile sprites.dat",
                          "The file is missing, damaged or incomplete.");
    }
    DATAFILE *data = load_datafile("sprites.dat");
    if (data == nullptr) {
        exit_with_message("Error loading image datafile sprites.dat", allegro_error);
    }
    // The drawing code relies on 31 eight-bit bitmaps in the table's order; a
    // file that holds anything else is refused here rather than crashing later.
    // Slots are taken in their own order, so a file with several faults is
    // refused for the one the first slot meets.
    int object_count = 0;
    while (data[object_count].type != DAT_END) {
        ++object_count;
    }
    for (int slot = 1; slot <= SPR_LAST; ++slot) {
        const SpriteObject &row = sprite_object_for_slot(slot);
        if (row.object >= object_count) {
            exit_with_message("Error loading image datafile sprites.dat",
                              "The datafile holds fewer than 31 objects.");
        }
        if (data[row.object].type != DAT_BITMAP ||
            bitmap_color_depth(static_cast<BITMAP *>(data[row.object].dat)) != 8) {
            exit_with_message("Error loading image datafile sprites.dat",
                              "An object that should be an 8-bit bitmap is not.");
        }
        game.sprite_slots[slot] = static_cast<BITMAP *>(data[row.object].dat);
    }
    // The datafile stays loaded for the life of the process.
}

void draw_sprite_slot(int x, int y, int slot)
{
    draw_sprite(game.back_buffer, game.sprite_slots[slot], x, y);
}

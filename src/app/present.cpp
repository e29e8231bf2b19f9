// Presentation: the remembered picture and palette, and the enlarged copy.
// At scale 1 a picture goes to the 8-bit screen in one copy, as it always
// has; at a larger scale only what changed since the last picture is sent,
// and on a true-colour screen a palette change sends only the rows it shows in.
#include "app/present.h"

#include <algorithm>

#include "app/closing.h"
#include "app/game_state.h"
#include "desktop/display.h"
#include "desktop/exit_with_message.h"
#include "desktop/index_sets.h"
#include "desktop/palette_pixels.h"
#include "desktop/scaled_copy.h"

namespace
{

struct Presentation {
    int scale = 1;
    int left = 0;
    int top = 0;
    BITMAP *shown = nullptr;       // what the screen shows, at 1x
    IndexSet rows[PICTURE_H]{};    // the indices each row of `shown` holds
    BITMAP *strip = nullptr;       // rows enlarged on their way to the screen
    BITMAP *drawing = nullptr;     // begin_screen_drawing's picture when scaled
    int ticks_spent_switching = 0; // retrace ticks, which fades leave out
    bool whole_pending = true;     // the next picture is sent whole
    PALETTE palette{};             // the palette now installed
    uint32_t pixels[PAL_SIZE]{};   // the screen's pixel for each index
};

Presentation presentation;

// The screen is true colour only when enlarged; then the colours are ours.
bool true_colour()
{
    return bitmap_color_depth(screen) != 8;
}

ScaledTarget scaled_target()
{
    Presentation &p = presentation;
    return ScaledTarget{screen, p.strip, p.scale, p.left, p.top, p.pixels};
}

ShownPicture shown_picture()
{
    return ShownPicture{presentation.shown, presentation.rows};
}

void present_rows(BITMAP *picture, int rows)
{
    follow_display_switch();
    Presentation &p = presentation;
    if (p.scale == 1) {
        blit(picture, screen, 0, 0, 0, 0, PICTURE_W, rows);
        blit(picture, p.shown, 0, 0, 0, 0, PICTURE_W, rows);
        return;
    }
    if (p.whole_pending) {
        blit(picture, p.shown, 0, 0, 0, 0, PICTURE_W, rows);
        copy_whole_picture(scaled_target(), p.shown, shown_picture());
        p.whole_pending = false;
        return;
    }
    copy_changed_rows(scaled_target(), picture, shown_picture(), 0, rows);
}

// The strip for the scale and depth in use: made anew when either changes,
// none at 1x.
bool make_strip()
{
    Presentation &p = presentation;
    const int depth = bitmap_color_depth(screen);
    if (p.strip != nullptr &&
        (p.strip->w != PICTURE_W * p.scale || bitmap_color_depth(p.strip) != depth)) {
        destroy_bitmap(p.strip);
        p.strip = nullptr;
    }
    if (p.scale > 1 && p.strip == nullptr) {
        p.strip = create_bitmap_ex(depth, PICTURE_W * p.scale, STRIP_ROWS * p.scale);
    }
    return p.scale == 1 || p.strip != nullptr;
}

void show_remembered_picture()
{
    Presentation &p = presentation;
    if (!true_colour()) {
        set_palette(p.palette);
    }
    if (p.scale == 1) {
        blit(p.shown, screen, 0, 0, 0, 0, PICTURE_W, PICTURE_H);
    } else {
        copy_whole_picture(scaled_target(), p.shown, shown_picture());
    }
    p.whole_pending = false;
}

// The library's fade: one palette between the two at each retrace tick. A
// switch takes its time out of the fade, not the fade's steps, whichever
// look at the display takes it.
void fade_between(const PALETTE from, const PALETTE to, int speed)
{
    speed = std::clamp(speed, 1, 64);
    PALETTE step;
    const int start = retrace_count;
    const int switching_before = presentation.ticks_spent_switching;
    int last = -1;
    for (;;) {
        const int switching = presentation.ticks_spent_switching - switching_before;
        const int fading_ticks = retrace_count - start - switching;
        const int c = fading_ticks * speed / 2;
        if (c >= 64) {
            break;
        }
        follow_display_switch();
        if (c != last) {
            fade_interpolate(from, to, step, c, 0, PAL_SIZE - 1);
            show_palette(step);
            last = c;
        }
    }
    show_palette(to);
}

} // namespace

bool begin_presentation(int scale, int left, int top)
{
    Presentation &p = presentation;
    p.scale = scale;
    p.left = left;
    p.top = top;
    p.whole_pending = true;
    palette_pixels(p.palette, bitmap_color_depth(screen), p.pixels);
    return make_strip();
}

bool prepare_presentation()
{
    Presentation &p = presentation;
    // 8-bit: the display leaves the colour depth at 8 whatever the screen's.
    p.shown = create_bitmap(PICTURE_W, PICTURE_H);
    p.drawing = create_bitmap(PICTURE_W, PICTURE_H);
    if (p.shown == nullptr || p.drawing == nullptr) {
        return false;
    }
    clear_bitmap(p.shown);
    const PictureLayout layout = picture_layout();
    return begin_presentation(layout.scale, layout.left, layout.top);
}

bool follow_display_switch()
{
    // Every picture and every wait passes here: the close button is answered
    // on every screen.
    exit_if_close_asked();
    const int before = retrace_count;
    if (!switch_display_if_asked()) {
        return false;
    }
    const PictureLayout layout = picture_layout();
    if (!begin_presentation(layout.scale, layout.left, layout.top)) {
        exit_with_message("Error creating the presentation's pictures", allegro_error);
    }
    show_remembered_picture();
    presentation.ticks_spent_switching += retrace_count - before;
    return true;
}

void present_frame()
{
    present_rows(game.back_buffer, PICTURE_H);
}

void present_top_rows(BITMAP *picture, int rows)
{
    present_rows(picture, rows);
}

void clear_presented_picture()
{
    follow_display_switch();
    Presentation &p = presentation;
    clear_bitmap(p.shown);
    for (IndexSet &row : p.rows) {
        row = indices_of_row(p.shown->line[0], 1);
    }
    if (p.scale == 1) {
        clear_bitmap(screen);
        return;
    }
    // Only the picture's rectangle: around it the screen stays as the mode left it.
    rectfill(screen, p.left, p.top, p.left + PICTURE_W * p.scale - 1,
             p.top + PICTURE_H * p.scale - 1, static_cast<int>(p.pixels[0]));
}

BITMAP *begin_screen_drawing()
{
    follow_display_switch();
    Presentation &p = presentation;
    if (p.scale == 1) {
        return screen;
    }
    blit(p.shown, p.drawing, 0, 0, 0, 0, PICTURE_W, PICTURE_H);
    return p.drawing;
}

void finish_screen_drawing()
{
    Presentation &p = presentation;
    if (p.scale == 1) {
        // The screen was drawn on directly; remember what it shows now.
        blit(screen, p.shown, 0, 0, 0, 0, PICTURE_W, PICTURE_H);
        return;
    }
    present_rows(p.drawing, PICTURE_H);
}

void show_palette(const PALETTE palette)
{
    follow_display_switch();
    Presentation &p = presentation;
    const IndexSet changed = changed_indices(p.palette, palette);
    for (int n = 0; n < PAL_SIZE; ++n) {
        p.palette[n] = palette[n];
    }
    if (!true_colour()) {
        set_palette(palette);
        return;
    }
    // The library only records the palette for a true-colour screen; the
    // retrace wait keeps the pace its set_palette gives an 8-bit one.
    set_palette_range(palette, 0, PAL_SIZE - 1, FALSE);
    vsync();
    palette_pixels(p.palette, bitmap_color_depth(screen), p.pixels);
    if (!p.whole_pending) {
        copy_rows_holding(scaled_target(), shown_picture(), changed);
    }
}

void fade_in_palette(const PALETTE palette, int speed)
{
    fade_between(black_palette, palette, speed);
}

void fade_out_palette(int speed)
{
    PALETTE now;
    get_palette(now);
    fade_between(now, black_palette, speed);
}

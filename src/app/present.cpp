// Presentation: the remembered picture and palette, and the enlarged copy.
// At scale 1 a picture goes to the screen in one copy, as it always has; at
// a larger scale only what changed since the last picture is sent.
#include "app/present.h"

// For the library's own flag that says whether its timer runs: fades pace
// themselves by the retrace count only then, as the library's do.
#include <allegro/internal/aintern.h>

#include <algorithm>

#include "app/display.h"
#include "app/game_state.h"
#include "app/scaled_copy.h"

namespace
{

struct Presentation {
    int scale = 1;
    int left = 0;
    int top = 0;
    BITMAP *shown = nullptr;   // what the screen shows, at 1x
    BITMAP *strip = nullptr;   // rows enlarged on their way to the screen
    BITMAP *drawing = nullptr; // begin_screen_drawing's picture when scaled
    bool whole_pending = true; // the next picture is sent whole
    PALETTE palette{};         // the palette now installed
};

Presentation presentation;

ScaledTarget scaled_target()
{
    return ScaledTarget{screen, presentation.strip, presentation.scale, presentation.left,
                        presentation.top};
}

void present_rows(BITMAP *picture, int rows)
{
    switch_display_if_asked();
    Presentation &p = presentation;
    if (p.scale == 1) {
        blit(picture, screen, 0, 0, 0, 0, PICTURE_W, rows);
        blit(picture, p.shown, 0, 0, 0, 0, PICTURE_W, rows);
        return;
    }
    if (p.whole_pending) {
        blit(picture, p.shown, 0, 0, 0, 0, PICTURE_W, rows);
        copy_whole_picture(scaled_target(), p.shown, p.shown);
        p.whole_pending = false;
        return;
    }
    copy_changed_rows(scaled_target(), picture, p.shown, 0, rows);
}

// The strip for the scale in use: made anew when the scale changes, none at 1x.
bool make_strip()
{
    Presentation &p = presentation;
    if (p.strip != nullptr && p.strip->w != PICTURE_W * p.scale) {
        destroy_bitmap(p.strip);
        p.strip = nullptr;
    }
    if (p.scale > 1 && p.strip == nullptr) {
        p.strip = create_bitmap(PICTURE_W * p.scale, PICTURE_H * p.scale);
    }
    return p.scale == 1 || p.strip != nullptr;
}

// The library's fade: one palette between the two at each retrace tick.
void fade_between(const PALETTE from, const PALETTE to, int speed)
{
    speed = std::clamp(speed, 1, 64);
    PALETTE step;
    if (_timer_installed) {
        int start = retrace_count;
        int last = -1;
        int c = 0;
        while ((c = (retrace_count - start) * speed / 2) < 64) {
            // A switch takes its time out of the fade, not the fade's steps.
            const int before = retrace_count;
            if (switch_display_if_asked()) {
                start += retrace_count - before;
                continue;
            }
            if (c != last) {
                fade_interpolate(from, to, step, c, 0, PAL_SIZE - 1);
                show_palette(step);
                last = c;
            }
        }
    } else {
        for (int c = 0; c < 64; c += speed) {
            fade_interpolate(from, to, step, c, 0, PAL_SIZE - 1);
            show_palette(step);
            show_palette(step);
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
    // Before start-up prepares the presentation, the strip waits for it.
    return p.shown == nullptr || make_strip();
}

bool prepare_presentation()
{
    Presentation &p = presentation;
    p.shown = create_bitmap(PICTURE_W, PICTURE_H);
    p.drawing = create_bitmap(PICTURE_W, PICTURE_H);
    if (p.shown == nullptr || p.drawing == nullptr) {
        return false;
    }
    clear_bitmap(p.shown);
    return make_strip();
}

void show_remembered_picture()
{
    Presentation &p = presentation;
    set_palette(p.palette);
    if (p.scale == 1) {
        blit(p.shown, screen, 0, 0, 0, 0, PICTURE_W, PICTURE_H);
    } else {
        copy_whole_picture(scaled_target(), p.shown, p.shown);
    }
    p.whole_pending = false;
}

void present_frame()
{
    present_rows(game.back_buffer, PICTURE_H);
}

void present_picture(BITMAP *picture)
{
    present_rows(picture, PICTURE_H);
}

void present_top_rows(BITMAP *picture, int rows)
{
    present_rows(picture, rows);
}

void clear_presented_picture()
{
    switch_display_if_asked();
    clear_bitmap(presentation.shown);
    clear_bitmap(screen);
}

BITMAP *begin_screen_drawing()
{
    switch_display_if_asked();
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
    switch_display_if_asked();
    for (int n = 0; n < PAL_SIZE; ++n) {
        presentation.palette[n] = palette[n];
    }
    set_palette(palette);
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

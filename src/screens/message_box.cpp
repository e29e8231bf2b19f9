// The framed message over the play field (the pause box, the page of a
// failed save): it grows out of its centre, waits for a key, shrinks back and
// leaves the back buffer exactly as it found it.
#include "screens/message_box.h"

#include <allegro.h>

#include <algorithm>
#include <utility>

#include "app/game_state.h"
#include "app/key_wait.h"
#include "app/present.h"

namespace
{

struct BoxLook {
    int outer_colour;
    int middle_colour;
    int inner_colour;
    int fill_colour;
};

// The box at step s stands s columns inside the left and right corners and
// the same share of its height inside the top and bottom ones. Called only
// with s >= 1, which needs a width of at least 2, so w is never 0 here.
void draw_box_step(int x1, int y1, int x2, int y2, int s, const BoxLook &look)
{
    const int w = x2 - x1;
    const int h = y2 - y1;
    const int left = x1 + s;
    const int right = x2 - s;
    const int top = y1 + (s * h) / w;
    const int bottom = y2 - (s * h) / w;
    rect(game.back_buffer, left, top, right, bottom, look.outer_colour);
    rect(game.back_buffer, left + 1, top + 1, right - 1, bottom - 1, look.middle_colour);
    rect(game.back_buffer, left + 2, top + 2, right - 2, bottom - 2, look.inner_colour);
    rectfill(game.back_buffer, left + 3, top + 3, right - 3, bottom - 3, look.fill_colour);
    present_frame();
    rest(1);
}

// The part of the play field under the box, kept while the box shows. Made
// once at start-up, so that pausing never allocates in the middle of play.
BITMAP *saved_area = nullptr;

// The box's columns x1 .. x2 - 1 and rows y1 .. y2, clipped to the back buffer.
struct Area {
    int x, y, w, h;
};

Area area_under_box(int x1, int y1, int x2, int y2)
{
    const int left = std::max(x1, 0);
    const int top = std::max(y1, 0);
    const int right = std::min(x2, game.back_buffer->w);
    const int bottom = std::min(y2 + 1, game.back_buffer->h);
    return Area{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

void save_background(const Area &area)
{
    if (saved_area != nullptr) {
        blit(game.back_buffer, saved_area, area.x, area.y, 0, 0, area.w, area.h);
    }
}

void restore_background(const Area &area)
{
    if (saved_area != nullptr) {
        blit(saved_area, game.back_buffer, 0, 0, area.x, area.y, area.w, area.h);
    }
}

} // namespace

bool prepare_message_box()
{
    if (saved_area == nullptr) {
        saved_area = create_bitmap(game.back_buffer->w, game.back_buffer->h);
    }
    return saved_area != nullptr;
}

int show_message_box(int x1, int y1, int x2, int y2, int outer_colour, int middle_colour,
                     int inner_colour, int fill_colour, int text_colour, const char *text)
{
    return show_message_lines(x1, y1, x2, y2, outer_colour, middle_colour, inner_colour,
                              fill_colour, text_colour, &text, 1);
}

int show_message_lines(int x1, int y1, int x2, int y2, int outer_colour, int middle_colour,
                       int inner_colour, int fill_colour, int text_colour, const char *const *lines,
                       int count)
{
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    const BoxLook look{outer_colour, middle_colour, inner_colour, fill_colour};
    const int w = x2 - x1;
    const int h = y2 - y1;
    // A box with no height would divide by zero here: it shows its text
    // without the animation instead.
    const int first_step = h > 0 ? w / 2 - (2 * w) / h : 0;

    // Columns x1 .. x2 - 1 and rows y1 .. y2: every step draws inside them.
    const Area area = area_under_box(x1, y1, x2, y2);
    save_background(area);

    // Growing: each larger box covers the one before, so nothing is restored.
    for (int s = first_step; s >= 1; s -= 2) {
        draw_box_step(x1, y1, x2, y2, s, look);
    }
    text_mode(-1);
    for (int n = 0; n < count; ++n) {
        textout(game.back_buffer, game.main_font, lines[n], x1 + 13, y1 + 7 + MESSAGE_LINE_STEP * n,
                text_colour);
    }
    present_frame();

    // Only a key pressed once the message shows closes the box.
    forget_pending_input();
    const int character = wait_for_key() & 0xff;

    for (int s = 1; s <= first_step; s += 2) {
        restore_background(area);
        draw_box_step(x1, y1, x2, y2, s, look);
    }
    restore_background(area);
    present_frame();
    forget_pending_input();
    return character;
}

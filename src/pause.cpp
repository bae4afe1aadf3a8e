#include "pause.h"

#include "common.h"

namespace {
// The item under the pointer, and what the pause screen chose.
constexpr int PAUSE_NONE = 0;
constexpr int PAUSE_RESUME = 1;
constexpr int PAUSE_QUIT = 2;
} // namespace

/*
 * pause_item_at: the item under the pointer at screen (x, y): resume covers
 * x 271..510, y 288..319 and quit x 305..474, y 365..394, bounds included.
 * These are the pause picture's buttons, not the title menu's.
 */
static int pause_item_at(int x, int y)
{
    int pos = PAUSE_NONE;
    if (x > 270 && y > 287 && x <= 510 && y <= 319)
        pos = PAUSE_RESUME;
    if (x > 304 && y > 364 && x <= 474 && y <= 394)
        pos = PAUSE_QUIT;
    return pos;
}

/*
 * darken: halves every colour component of every pixel of `bitmap`, column
 * by column, rounding down.
 */
static void darken(BITMAP* bitmap, int width, int height)
{
    for (int i = 0; i < width; i++)
        for (int j = 0; j < height; j++) {
            int color = getpixel(bitmap, i, j);
            int r = getr(color);
            int g = getg(color);
            int b = getb(color);
            putpixel(bitmap, i, j, makecol(r / 2, g / 2, b / 2));
        }
}

/*
 * menu: the pause screen. At each opening loads its three pictures, shows a
 * darkened copy of the back buffer (which itself is left as it was) with the
 * pause picture masked over it, then polls the pointer, the buttons and the
 * keys without waiting until something is chosen. Each pass draws, masked,
 * the picture of the item under the pointer or the pause picture; the frame
 * is not put back, so a highlight stays wherever the pause picture's mask
 * leaves it uncovered. Held states decide: a button chooses the item under
 * the pointer (nothing off the items), Enter resumes and is tested last, so
 * it wins over a button; Escape is not read. Quit raises the quit request;
 * resume changes nothing. The four bitmaps are released on return.
 */
void menu(t_environment* environment)
{
    int choice = PAUSE_NONE;
    unique_bitmap pause(load_bitmap_check("picture/pause/pause.bmp"));
    unique_bitmap play(load_bitmap_check("picture/pause/play.bmp"));
    unique_bitmap quit(load_bitmap_check("picture/pause/quit.bmp"));
    unique_bitmap background(create_bitmap(SCREEN_W, SCREEN_H));

    // Without memory for the darkened copy the pause picture is drawn over
    // the frame as the screen holds it, so the pause still shows.
    if (background != nullptr) {
        blit(environment->buffer, background.get(), 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        darken(background.get(), SCREEN_W, SCREEN_H);
        blit(background.get(), screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    }
    draw_sprite(screen, pause.get(), 0, 0);

    while (choice == PAUSE_NONE) {
        int pos = pause_item_at(mouse_x, mouse_y);
        if (pos == PAUSE_RESUME)
            draw_sprite(screen, play.get(), 0, 0);
        else if (pos == PAUSE_QUIT)
            draw_sprite(screen, quit.get(), 0, 0);
        else
            draw_sprite(screen, pause.get(), 0, 0);
        if (mouse_b != 0)
            choice = pos;
        if (key[KEY_ENTER] != 0)
            choice = PAUSE_RESUME;
    }

    if (choice == PAUSE_QUIT)
        environment->action.quit = 1;
}

#include "common.h"

#include <cstdio>
#include <cstdlib>

#include "graphics.h"

t_test temp_test = {0, 0};

/*
 * load_bitmap_check: loads the BMP picture `pictureName`, a path relative to
 * the working directory. Never returns null: a picture that cannot be loaded
 * shows "cant find <path>" and ends the program with status 1.
 */
BITMAP* load_bitmap_check(const char* pictureName)
{
    BITMAP* picture = load_bitmap(pictureName, NULL);
    if (picture == NULL) {
        allegro_message("cant find %s", pictureName);
        exit(1);
    }
    return picture;
}

/*
 * secured_allegro_init: sets the desktop's colour depth and the game's
 * graphics mode, falling back to an 800x600 window. The two first messages
 * differ by one letter, as they always have.
 */
void secured_allegro_init(int fullscreen, int width_screen, int height_screen)
{
    set_color_depth(desktop_color_depth());
    int failed;
    if (fullscreen != 0) {
        failed = set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, width_screen, height_screen, 0, 0);
        if (failed != 0)
            allegro_message("prb gfx mode, back to default resolution");
    } else {
        failed = set_gfx_mode(GFX_AUTODETECT_WINDOWED, width_screen, height_screen, 0, 0);
        if (failed != 0)
            allegro_message("prb gfx mode, back to defaut resolution");
    }
    if (failed != 0 && set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) != 0)
        allegro_message("prb gfx mode : cant run specified resolution");
}

/*
 * extend_do_circle: the circle probe. Reads the outline of the circle of
 * `radius` around (x, y), truncated toward zero, in the visiting order of
 * Allegro's do_circle, and copies the last object met into *test. A probe
 * that meets nothing leaves *test as it was.
 */
void extend_do_circle(BITMAP* bmp, float x, float y, int radius, t_test* test)
{
    init_test(&temp_test);
    do_circle(bmp, (int)x, (int)y, radius, 0, test_circle_pixel);
    if (temp_test.nb != 0 || temp_test.type != 0) {
        test->type = temp_test.type;
        test->nb = temp_test.nb;
    }
}

/* init_test: clears a probe result to nothing found, slot 0. */
void init_test(t_test* test)
{
    test->nb = 0;
    test->type = 0;
}

/* init_tab: empties the slots 0 to max - 1 of a pointer table. */
void init_tab(void** tab, int max)
{
    for (int i = 0; i < max; i++)
        tab[i] = NULL;
}

#include "common.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bmp_check.h"
#include "graphics.h"

t_test temp_test = {0, 0};

/*
 * load_picture: loads the BMP picture `pictureName`, a path relative to the
 * working directory, and returns it, or null when the file is missing or
 * Allegro cannot read it safely (see check_bmp_file). The palette handed to
 * the loader starts black, so a palette picture whose pixels point past the
 * colours its file holds shows black there rather than whatever the stack held.
 */
BITMAP* load_picture(const char* pictureName)
{
    if (check_bmp_file(pictureName) != BMP_SAFE)
        return NULL;
    PALETTE palette = {};
    return load_bitmap(pictureName, palette);
}

/*
 * load_bitmap_check: loads the picture `pictureName` as load_picture does.
 * Never returns null: a picture that cannot be loaded, damaged ones included,
 * shows "cant find <path>" and ends the program with status 1.
 */
BITMAP* load_bitmap_check(const char* pictureName)
{
    BITMAP* picture = load_picture(pictureName);
    if (picture == NULL) {
        allegro_message("cant find %s", pictureName);
        exit(1);
    }
    return picture;
}

/*
 * secured_allegro_init: sets the desktop's colour depth and the game's
 * graphics mode, falling back to an 800x600 window. The message for a failed
 * full-screen mode says "default", the one for a failed window "defaut".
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

// The largest radius whose outline the probe keeps ready; larger circles go
// through Allegro's do_circle.
constexpr int OUTLINE_MAX_RADIUS = 64;
constexpr int OUTLINE_MAX_POINTS = 8 * (OUTLINE_MAX_RADIUS + 1);

// The outline of one radius: the offsets from the centre in the order
// do_circle visits them.
struct t_outline {
    int count;
    int dx[OUTLINE_MAX_POINTS];
    int dy[OUTLINE_MAX_POINTS];
};

/*
 * build_outline: the outline points of `radius` around (0, 0), in the order
 * of Allegro's midpoint walk: per step the points (u, v), (-u, v), (u, -v),
 * (-u, -v) without repeats, then, off the diagonal, (v, u), (v, -u), (-v, u),
 * (-v, -u); the decision value picks between a step along and a step in.
 */
static void build_outline(int radius, t_outline* outline)
{
    int n = 0;
    auto visit = [&](int dx, int dy) {
        outline->dx[n] = dx;
        outline->dy[n] = dy;
        n++;
    };
    int u = 0;
    int v = radius;
    int e = 1 - radius;
    int s = 3;
    int t = 5 - 2 * radius;
    do {
        visit(u, v);
        if (u != 0)
            visit(-u, v);
        if (v != 0)
            visit(u, -v);
        if (u != 0 && v != 0)
            visit(-u, -v);
        if (u != v) {
            visit(v, u);
            if (u != 0)
                visit(v, -u);
            if (v != 0)
                visit(-v, u);
            if (u != 0 && v != 0)
                visit(-v, -u);
        }
        if (e < 0) {
            e += s;
            s += 2;
            t += 2;
        } else {
            e += t;
            s += 2;
            t += 4;
            v--;
        }
        u++;
    } while (u <= v);
    outline->count = n;
}

/* outline_of: the outline of `radius` (0 to 64), built on its first use. */
static const t_outline* outline_of(int radius)
{
    static t_outline outlines[OUTLINE_MAX_RADIUS + 1];
    static bool built[OUTLINE_MAX_RADIUS + 1];
    if (!built[radius]) {
        build_outline(radius, &outlines[radius]);
        built[radius] = true;
    }
    return &outlines[radius];
}

/*
 * fast_probe: the probe on a 32-bit memory bitmap, reading its rows
 * directly. The finding is that of the latest-visited matching point, so
 * the outline is read backward from its last point and the first match
 * ends the walk. A point outside the bitmap is nothing, as for getpixel.
 */
static void fast_probe(BITMAP* bmp, int x, int y, int radius, t_test* found)
{
    const t_outline* outline = outline_of(radius);
    const bool inside = x - radius >= 0 && y - radius >= 0 && x + radius < bmp->w &&
                        y + radius < bmp->h;
    for (int i = outline->count - 1; i >= 0; i--) {
        const int px = x + outline->dx[i];
        const int py = y + outline->dy[i];
        if (!inside && (px < 0 || py < 0 || px >= bmp->w || py >= bmp->h))
            continue;
        const int pixel = (int)((const uint32_t*)bmp->line[py])[px];
        if (read_probe_colour(getr32(pixel), getg32(pixel), getb32(pixel), found))
            return;
    }
}

/*
 * extend_do_circle: the circle probe. Reads the outline of the circle of
 * `radius` around (x, y), truncated toward zero, in the visiting order of
 * Allegro's do_circle, and copies the last object met into *test. A probe
 * that meets nothing leaves *test as it was. A 32-bit memory bitmap (the
 * object map and the scratch map) is read directly by rows; any other
 * bitmap goes through do_circle and getpixel.
 */
void extend_do_circle(BITMAP* bmp, float x, float y, int radius, t_test* test)
{
    init_test(&temp_test);
    if (radius >= 0 && radius <= OUTLINE_MAX_RADIUS && is_memory_bitmap(bmp) &&
        bitmap_color_depth(bmp) == 32 && get_color_depth() == 32)
        fast_probe(bmp, (int)x, (int)y, radius, &temp_test);
    else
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

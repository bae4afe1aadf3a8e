#include "main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "common.h"
#include "game.h"

namespace {
constexpr int menu_width_screen = 800;
constexpr int menu_height_screen = 600;
constexpr int game_width_screen = 800;
constexpr int game_height_screen = 600;
constexpr int fullscreen = 0;
constexpr int level = 1;
constexpr int allegro_4_2_2 = 262658; // one byte each for 4, 2 and 2
} // namespace

/* title_item_at: play covers x 341..509, y 316..399 and quit x 281..449,
 * y 451..514, bounds included; the quit test comes second. */
int title_item_at(int x, int y)
{
    int pos = TITLE_NONE;
    if (x > 340 && y > 315 && x <= 509 && y <= 399)
        pos = TITLE_PLAY;
    if (x > 280 && y > 450 && x <= 449 && y <= 514)
        pos = TITLE_QUIT;
    return pos;
}

/*
 * title_menu: polls the pointer, the buttons and the keys, without waiting,
 * until something is chosen. The item under the pointer is drawn masked over
 * the screen; with no item under it the menu picture is copied again, so a
 * highlight stays until a pass with no item under the pointer. Held states,
 * not presses, decide: Escape is tested last, so it wins over Enter, which
 * wins over a button.
 */
int title_menu(BITMAP* menu, BITMAP* play, BITMAP* quit)
{
    int choice = 0;
    while (choice == 0) {
        int pos = title_item_at(mouse_x, mouse_y);
        if (pos == TITLE_PLAY)
            draw_sprite(screen, play, 0, 0);
        else if (pos == TITLE_QUIT)
            draw_sprite(screen, quit, 0, 0);
        else
            blit(menu, screen, 0, 0, 0, 0, menu->w, menu->h);
        if (mouse_b != 0)
            choice = pos;
        if (key[KEY_ENTER] != 0)
            choice = TITLE_PLAY;
        if (key[KEY_ESC] != 0)
            choice = TITLE_QUIT;
    }
    return choice;
}

/*
 * stop_unable_to_show: the game cannot show itself (no X display, a desktop
 * under 24 bits per pixel, or no window); says why on stderr, ends with 1.
 */
[[noreturn]] static void stop_unable_to_show(const char* cause)
{
    fprintf(stderr, "grovefire: %s\n", cause);
    exit(1);
}

/* out_of_memory: a record could not be allocated; the game cannot go on. */
[[noreturn]] static void out_of_memory()
{
    fputs("grovefire: out of memory\n", stderr);
    exit(1);
}

int main(void)
{
    std::set_new_handler(out_of_memory);

    // Allegro 4.4 answers the 4.2.2 version check with -1 yet works; only a
    // missing system driver (no X display) means it did not start.
    _install_allegro_version_check(SYSTEM_AUTODETECT, &errno, atexit, allegro_4_2_2);
    if (system_driver == NULL)
        stop_unable_to_show(getenv("DISPLAY") == NULL
                                ? "no X display: DISPLAY is not set"
                                : "no X display: the display named by DISPLAY cannot be opened");
    install_keyboard();
    install_mouse();
    // The briefing's rest() pauses only while Allegro's timer runs.
    install_timer();
    // The object map keeps actors apart by exact colour components, which
    // survive only at 24 or 32 bits per pixel: refuse a poorer desktop.
    if (desktop_color_depth() < 24) {
        char cause[128];
        snprintf(cause, sizeof cause, "the desktop has %d bits per pixel; Grovefire needs 24 or 32",
                 desktop_color_depth());
        stop_unable_to_show(cause);
    }
    set_color_depth(desktop_color_depth());
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, menu_width_screen, menu_height_screen, 0, 0) != 0) {
        char cause[256];
        snprintf(cause, sizeof cause, "cannot open an %dx%d window: %s", menu_width_screen,
                 menu_height_screen, allegro_error);
        stop_unable_to_show(cause);
    }
    enable_hardware_cursor();
    show_mouse(screen);

    int choice;
    {
        unique_bitmap menu(load_bitmap_check("picture/menu/menu.bmp"));
        unique_bitmap play(load_bitmap_check("picture/menu/play.bmp"));
        unique_bitmap quit(load_bitmap_check("picture/menu/quit.bmp"));
        blit(menu.get(), screen, 0, 0, 0, 0, menu->w, menu->h);
        choice = title_menu(menu.get(), play.get(), quit.get());
    }
    if (choice == TITLE_PLAY)
        game(game_width_screen, game_height_screen, fullscreen, level);
    return 0;
}
END_OF_MAIN()

#include "introduction.h"

#include <cstdio>

#include <allegro.h>

#include "common.h"

namespace {
constexpr int SPEECH_PAGES = 17;
constexpr int CHIEF_PAGES = 8; // pages 1 to 8 show the chief, the rest the sergeant
} // namespace

/* page_turn_held: whether Space, Enter or Down is held, tested in that order. */
static bool page_turn_held()
{
    return key[KEY_SPACE] != 0 || key[KEY_ENTER] != 0 || key[KEY_DOWN] != 0;
}

/*
 * introduction: the briefing of level 1. Loads its twenty pictures first (the
 * chief, the sergeant, the background, then speech pages 1 to 17), so a
 * missing one ends the program before any page is drawn. Each page covers the
 * screen with the background, draws the portrait at the lower left and the
 * speech picture to its right, rests 300 ms, then polls the held keys until
 * Space, Enter or Down is down. The chief's size places every page, whichever
 * portrait is shown. The key buffer is neither read nor emptied. The pictures
 * are released when the last page is turned; page 17 stays on the screen.
 */
void introduction()
{
    unique_bitmap perso1(load_bitmap_check("picture/game/intro/chef.bmp"));
    unique_bitmap perso2(load_bitmap_check("picture/game/intro/sergent.bmp"));
    unique_bitmap background(load_bitmap_check("picture/game/intro/background.bmp"));
    unique_bitmap speech[SPEECH_PAGES];
    char string[100];
    for (int n = 1; n <= SPEECH_PAGES; n++) {
        snprintf(string, sizeof string, "picture/game/intro/%d.bmp", n);
        speech[n - 1].reset(load_bitmap_check(string));
    }

    for (int i = 0; i < SPEECH_PAGES; i++) {
        blit(background.get(), screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        BITMAP* portrait = i < CHIEF_PAGES ? perso1.get() : perso2.get();
        draw_sprite(screen, portrait, 0, SCREEN_H - perso1->h);
        draw_sprite(screen, speech[i].get(), perso1->w + 30, SCREEN_H - speech[i]->h - 15);
        rest(300);
        while (!page_turn_held()) {
        }
    }
}

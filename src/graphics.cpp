#include "graphics.h"

#include <cstdint>
#include <cstdio>

#include "common.h"
#include "monster.h"
#include "player.h"
#include "shot.h"
#include "tree.h"

/*
 * test_circle_pixel: the pixel callback of the circle probe. Reads pixel
 * (x, y) of `bmp` and records what read_probe_colour makes of it in
 * temp_test; any other colour (outside the bitmap included) leaves
 * temp_test alone.
 */
void test_circle_pixel(BITMAP* bmp, int x, int y, int pixel_test)
{
    (void)pixel_test;
    const int pixel = getpixel(bmp, x, y);
    read_probe_colour(getr(pixel), getg(pixel), getb(pixel), &temp_test);
}

/*
 * get_object_type: the drawing scan's reading of one pixel value: the
 * player (white), a shot, a tree, a monster, or nothing. Walls read as
 * nothing here. Both outputs are written on every call.
 */
void get_object_type(int pixel, int* current_object_type, int* current_objet_number)
{
    int r = getr(pixel);
    int g = getg(pixel);
    int b = getb(pixel);
    if (r == 255 && g == 255 && b == 255) {
        *current_object_type = PLAYER;
        *current_objet_number = 0;
    } else if (r == 1 && g != 0) {
        *current_object_type = SHOT;
        *current_objet_number = shot_number(r, g, b);
    } else if (r == 0 && g != 0) {
        *current_object_type = TREE;
        *current_objet_number = tree_number(r, g, b);
    } else if (r != 0 && g == 0) {
        *current_object_type = MONSTER;
        *current_objet_number = monster_number(r, g, b);
    } else {
        *current_object_type = NONE;
        *current_objet_number = 0;
    }
}

// pi as the drawing step turns a shot's picture.
constexpr double DRAW_PI = 3.141592653589793;

/*
 * first_met: actor n of a table when the scan meets it for the first time
 * in this frame, marking it drawn; null when it is already marked or its
 * slot is empty (the mark then stays 0).
 */
template <typename Actor> static Actor* first_met(int32_t* marks, Actor* const* table, int n)
{
    // Numbers of 1000 and more (stray colours) name no slot, so nothing is
    // drawn and no mark is written outside the table.
    if (n < 0 || n >= ACTOR_SLOTS || marks[n] != 0 || table[n] == NULL)
        return NULL;
    marks[n] = 1;
    return table[n];
}

/*
 * draw_tree: the tree's whole picture, centred on its disc centre with its
 * bottom edge 26 pixels below it. A tree without a picture is not drawn.
 */
static void draw_tree(const t_environment* environment, const t_tree* tree)
{
    BITMAP* picture = tree->picture;
    if (picture == NULL)
        return;
    const int w = picture->w;
    const int h = picture->h;
    const int x = (int)(tree->pos_x - (float)(w / 2) - (float)environment->view_pos_x);
    const int y = (int)(tree->pos_y - (float)h + 16 + 10 - (float)environment->view_pos_y);
    masked_blit(picture, environment->buffer, 0, 0, x, y, w, h);
}

/*
 * draw_monster: the monster's 32 x 42 cell: column by its animation clock
 * mod 3, row by its state and facing (state x 4 + facing). A monster without
 * a picture is not drawn.
 */
static void draw_monster(const t_environment* environment, const t_monster* monster)
{
    if (monster->picture == NULL)
        return;
    const t_primary_action* action = &monster->history[HISTORY_NOW].action;
    const int source_x = (int)(monster->clock % 3) * 32;
    const int source_y = action->type * 168 + action->direction * 42;
    const int x = (int)(monster->pos_x - 32 - (float)environment->view_pos_x + 14);
    const int y = (int)(monster->pos_y - 42 + 10 + 10 - (float)environment->view_pos_y);
    masked_blit(monster->picture, environment->buffer, source_x, source_y, x, y, 32, 42);
}

/*
 * draw_player: the player's 100 x 137 cell of the sheet his picture number
 * names (1 walking, 2 shooting), column by walk frame, row by facing,
 * centred on his feet point with its bottom edge 10 pixels below it.
 */
static void draw_player(const t_environment* environment, const t_player* player)
{
    const int sheet = player->history[HISTORY_NOW].action.type;
    // A picture number that names no loaded sheet draws nothing.
    if (sheet < 0 || sheet > SHOOTING_SHEET || player->picture[sheet] == NULL)
        return;
    const int facing = player->history[HISTORY_NOW].deplacement.direction;
    const int x = (int)(player->pos_x - 50 - (float)environment->view_pos_x);
    const int y = (int)(player->pos_y - 137 + 10 - (float)environment->view_pos_y);
    masked_blit(player->picture[sheet], environment->buffer, player->clock * 100, facing * 137, x,
                y, 100, 137);
}

/*
 * turned_sprite: Allegro's rotate_sprite: the picture's top-left corner at
 * (x, y), turned about its own centre by `angle`. rotate_sprite itself
 * shifts a negative x or y left, which is undefined in C++; this is the
 * same call into the bitmap's own routine with the shift written as a
 * product, so a shot near the screen's left or top edge is drawn the same.
 */
static void turned_sprite(BITMAP* bmp, BITMAP* sprite, int x, int y, fixed angle)
{
    bmp->vtable->pivot_scaled_sprite_flip(bmp, sprite, x * 0x10000 + (sprite->w * 0x10000) / 2,
                                          y * 0x10000 + (sprite->h * 0x10000) / 2,
                                          sprite->w << 15, sprite->h << 15, angle, 0x10000,
                                          FALSE);
}

/*
 * draw_shot: the shot's picture with its top-left corner on the disc
 * centre, turned about its own centre along the flight plus a quarter turn
 * (the angle is mirrored for a shot going up the screen).
 */
static void draw_shot(const t_environment* environment, const t_shot* shot)
{
    // A shot without a picture is not drawn (it is still marked).
    if (shot->picture == NULL)
        return;
    const int x = (int)(shot->pos_x - (float)environment->view_pos_x);
    const int y = (int)(shot->pos_y - (float)environment->view_pos_y);
    double a;
    if (shot->mov_y < 0)
        a = HALF_PI - shot->angle;
    else
        a = HALF_PI + shot->angle;
    turned_sprite(environment->buffer, shot->picture, x, y, ftofix(a * 128 / DRAW_PI));
}

/*
 * draw_bars: the red health bar on rows 580 to 589, from x 50 to
 * 7 x health + 10 (either side of 50; none at a negative health), and the
 * yellow surround bar on rows 560 to 569, from x 50 to 7 x surrounded + 10,
 * while the counter is not 0. Fixed screen places, over the sprites.
 */
static void draw_bars(const t_environment* environment)
{
    const t_player* player = environment->player;
    BITMAP* buffer = environment->buffer;
    if (player->health >= 0) {
        const int end = (int)(7 * player->health + 10);
        for (int y = 580; y < 590; y++)
            line(buffer, 50, y, end, y, makecol(255, 0, 0));
    }
    if (player->surrounded != 0) {
        for (int y = 560; y < 570; y++)
            line(buffer, 50, y, 7 * player->surrounded + 10, y, makecol(255, 255, 0));
    }
}

/*
 * display_bitmap_from_map: draws the frame's sprites into the back buffer
 * by scanning the camera window of the object map row by row, left to
 * right: each actor is drawn once, when the scan first meets a pixel of its
 * disc, so actors higher on the screen are drawn first and covered by those
 * below. An actor with no disc pixel left in the window is not drawn. The
 * window reads the map through getpixel, so a part past the map's edge
 * reads as white, the player. Then the health and surround bars.
 */
void display_bitmap_from_map(t_environment* environment, t_display* displayed)
{
    BITMAP* map = environment->map;
    const int left = environment->view_pos_x;
    const int top = environment->view_pos_y;
    for (int y = top; y < top + SCREEN_H; y++) {
        for (int x = left; x < left + SCREEN_W; x++) {
            get_object_type(getpixel(map, x, y), &displayed->current_object_type,
                            &displayed->current_object_number);
            const int n = displayed->current_object_number;
            switch (displayed->current_object_type) {
            case TREE:
                if (const t_tree* tree = first_met(displayed->tree, environment->tree, n))
                    draw_tree(environment, tree);
                break;
            case MONSTER:
                if (const t_monster* monster =
                        first_met(displayed->monster, environment->monster, n))
                    draw_monster(environment, monster);
                break;
            case PLAYER:
                if (displayed->player == 0) {
                    draw_player(environment, environment->player);
                    displayed->player = 1;
                }
                break;
            case SHOT:
                if (const t_shot* shot = first_met(displayed->shot, environment->shot, n))
                    draw_shot(environment, shot);
                break;
            default:
                break;
            }
        }
    }
    draw_bars(environment);
}

/*
 * format_debug_line: the debug line for the given pointer position. Float
 * values are truncated toward zero; the frame clock shows its low 32 bits
 * read as a signed number.
 */
void format_debug_line(const t_environment* environment, int mouse_x_now, int mouse_y_now,
                       char* text, int size)
{
    const t_player* player = environment->player;
    snprintf(text, size,
             "mouse : %4d %4d || player : %4d %4d || vitesse : %2d || vie : %2d || sante : %3d "
             "|| arbres : %3d || monstres : %3d || frame : %d",
             mouse_x_now, mouse_y_now, (int)player->pos_x, (int)player->pos_y,
             (int)player->speed, player->life, (int)player->health,
             environment->current_number.tree, environment->current_number.monster,
             (int32_t)(uint32_t)(environment->clock & 0xFFFFFFFFu));
}

/* print_debug_line: the debug line, green on black, at (x, y) of `bitmap`. */
static void print_debug_line(const t_environment* environment, BITMAP* bitmap, int x, int y)
{
    char text[256];
    format_debug_line(environment, mouse_x, mouse_y, text, sizeof text);
    textout_ex(bitmap, font, text, x, y, makecol(0, 255, 0), makecol(0, 0, 0));
}

/*
 * blit_frame: puts the frame on the screen. In the debug view, the camera
 * window of the object map with the debug line printed into it; otherwise
 * the back buffer (with the debug line while debugging is active) and the
 * level's foreground picture over it.
 */
void blit_frame(t_environment* environment)
{
    if (environment->debug.plane_view != 0) {
        print_debug_line(environment, environment->map, environment->view_pos_x,
                         environment->view_pos_y);
        blit(environment->map, screen, environment->view_pos_x, environment->view_pos_y, 0, 0,
             SCREEN_W, SCREEN_H);
        return;
    }
    if (environment->debug.active != 0)
        print_debug_line(environment, environment->buffer, 0, 0);
    blit(environment->buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    if (environment->level->foreground != NULL)
        blit(environment->level->foreground, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

/*
 * import_bitmap: fills slots 1 to 4 (the level's tree pictures), 11 (the
 * monster sheet), 21 (missile) and 22 (bullet) of the image table, in that
 * order, and no other slot.
 */
void import_bitmap(BITMAP** type, int level)
{
    char temp_name[100];
    for (int n = 1; n <= 4; n++) {
        snprintf(temp_name, sizeof temp_name, "picture/game/level/%d/tree/%d.bmp", level, n);
        type[n] = load_bitmap_check(temp_name);
    }
    type[MONSTER_SHEET] = load_bitmap_check("picture/game/monster/1.bmp");
    type[MISSILE] = load_bitmap_check("picture/game/shot/missile.bmp");
    type[BULLET] = load_bitmap_check("picture/game/shot/bullet.bmp");
}

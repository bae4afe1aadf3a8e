#include "environment.h"

#include <cstdio>
#include <cstdlib>

#include "common.h"
#include "game.h"
#include "pause.h"
#include "player.h"
#include "shot.h"

/*
 * new_environment: a new root record with the defaults of a game's start:
 * no request, every count and the frame clock 0, both debug switches on,
 * scrolling mode 2 with margins 0.3 and 0.4, camera at 0, 0. The pointer
 * fields are left for the game set-up to wire.
 */
t_environment* new_environment()
{
    t_environment* environment = new t_environment();
    environment->action.menu = 0;
    environment->action.quit = 0;
    environment->action.lose = 0;
    environment->action.win = 0;
    environment->status = GAME;
    environment->clock = 0;
    environment->current_number = {0, 0, 0, 0, 0};
    environment->debug.active = 1;
    environment->debug.plane_view = 1;
    environment->screen_moving_pitch_height = 0.4f;
    environment->screen_moving_pitch_width = 0.3f;
    environment->screen_scrolling_type = 2;
    environment->view_pos_x = 0;
    environment->view_pos_y = 0;
    return environment;
}

/*
 * new_level: the level record with its background and collision pictures
 * loaded; the map takes the background's size. Every level keeps its
 * pictures in picture/game/level/<number>/, and only level 1 ships.
 */
t_level* new_level(int level_number)
{
    t_level* level = new t_level();
    char name[100];
    level->start_tree_number = 30;
    level->start_tree_variation = 20;
    snprintf(name, sizeof name, "picture/game/level/%d/background.bmp", level_number);
    level->background = load_bitmap_check(name);
    snprintf(name, sizeof name, "picture/game/level/%d/collision.bmp", level_number);
    level->collision = load_bitmap_check(name);
    level->total_map_width = level->background->w;
    level->total_map_height = level->background->h;
    level->number = level_number;
    level->foreground = NULL;
    return level;
}

/*
 * init: the frame reset. Advances the frame clock, clears the pause request,
 * restores the object map from the collision picture and the back buffer
 * from the background at the camera (clearing either when the level has no
 * such picture), stops the player, presets his four movement probes and
 * clears every drawing mark. `blit` clips: what lies beyond a smaller
 * picture keeps what the previous pass left there.
 */
void init(t_environment* environment)
{
    environment->clock = environment->clock + 1;
    environment->action.menu = 0;

    t_level* level = environment->level;
    BITMAP* map = environment->map;
    if (level->collision != NULL)
        blit(level->collision, map, 0, 0, 0, 0, map->w, map->h);
    else
        clear_bitmap(map);

    BITMAP* buffer = environment->buffer;
    if (level->background != NULL)
        blit(level->background, buffer, environment->view_pos_x, environment->view_pos_y, 0, 0,
             buffer->w, buffer->h);
    else
        clear_bitmap(buffer);

    t_player* player = environment->player;
    player->mov_x = 0;
    player->mov_y = 0;
    init_player_test(&player->test);

    t_display* displayed = environment->displayed;
    for (int i = 0; i < ACTOR_SLOTS; i++)
        displayed->monster[i] = 0;
    for (int i = 0; i < ACTOR_SLOTS; i++)
        displayed->tree[i] = 0;
    for (int i = 0; i < ACTOR_SLOTS; i++)
        displayed->shot[i] = 0;
    displayed->player = 0;
}

/*
 * scroll: the camera step, on the player's position and speed as the
 * previous pass left them. In mode 2 the camera moves one step (the speed's
 * whole absolute value) toward a feet point outside the central band, on
 * each axis, unless that step would carry the window past the map's edge;
 * it is then not taken at all. Mode 1 centres the window on the player
 * within the map. Every test reads the frame-start copies; band edges are
 * single precision, edge conditions whole numbers.
 */
void scroll(t_environment* environment)
{
    const int vx = environment->view_pos_x;
    const int vy = environment->view_pos_y;
    const int map_width = environment->level->total_map_width;
    const int map_height = environment->level->total_map_height;
    const float pitch_width = environment->screen_moving_pitch_width;
    const float pitch_height = environment->screen_moving_pitch_height;
    const t_player* player = environment->player;
    const int screen_width = SCREEN_W;
    const int screen_height = SCREEN_H;

    if (environment->screen_scrolling_type == 2) {
        const int step = abs((int)player->speed);
        if (player->pos_x < (float)screen_width * pitch_width + (float)vx && vx - step >= 0)
            environment->view_pos_x = vx - step;
        if (player->pos_y < (float)screen_height * pitch_height + (float)vy && vy - step >= 0)
            environment->view_pos_y = vy - step;
        if (player->pos_x > (float)screen_width * (1.0f - pitch_width) + (float)vx &&
            vx + step + screen_width <= map_width)
            environment->view_pos_x = vx + step;
        if (player->pos_y > (float)screen_height * (1.0f - pitch_height) + (float)vy &&
            vy + step + screen_height <= map_height)
            environment->view_pos_y = vy + step;
    } else if (environment->screen_scrolling_type == 1) {
        int x = (int)(player->pos_x - (float)(screen_width / 2));
        int y = (int)(player->pos_y - (float)(screen_height / 2));
        if (x < 0)
            x = 0;
        if (y < 0)
            y = 0;
        if (x > map_width - screen_width)
            x = map_width - screen_width;
        if (y > map_height - screen_height)
            y = map_height - screen_height;
        environment->view_pos_x = x;
        environment->view_pos_y = y;
    }
}

/*
 * The four sides the player can fire to: his facing (the row of his sheets)
 * and the firing point's offset from his feet point.
 */
struct t_firing_side {
    int facing;
    float offset_x;
    float offset_y;
};
static const t_firing_side FIRE_UP = {3, -20.0f, -130.0f};
static const t_firing_side FIRE_DOWN = {0, 10.0f, -50.0f};
static const t_firing_side FIRE_LEFT = {1, -30.0f, -97.0f};
static const t_firing_side FIRE_RIGHT = {2, 30.0f, -97.0f};

/*
 * firing_side: the side the pointer lies on, from its offset to the player
 * in whole pixels. Only a strictly larger horizontal offset is horizontal:
 * ties are vertical, and a pointer level with the feet (the feet point
 * itself included) counts as up.
 */
static const t_firing_side& firing_side(int delta_x, int delta_y)
{
    if (abs(delta_x) > abs(delta_y))
        return delta_x < 0 ? FIRE_LEFT : FIRE_RIGHT;
    return delta_y > 0 ? FIRE_DOWN : FIRE_UP;
}

/*
 * fire: one shot from the player toward the pointer, into the lowest free
 * slot of the shot table: a missile inside the missile zone (170 < x < 510,
 * 490 < y < 813, strict), a bullet elsewhere. Turns the player to the side
 * of the pointer, counts the shot and shows his shooting sheet.
 */
static void fire(t_environment* environment)
{
    t_shot** shots = environment->shot;
    const int slot = free_slot(shots);
    // With every shot slot live nothing is fired, and the player keeps his
    // facing and his picture.
    if (slot < 0)
        return;

    t_player* player = environment->player;
    int ammo = BULLET;
    if (player->pos_x > 170.0f && player->pos_x < 510.0f && player->pos_y > 490.0f &&
        player->pos_y < 813.0f)
        ammo = MISSILE;

    const int delta_y = (int)((float)(environment->view_pos_y + mouse_y) - player->pos_y);
    const int delta_x = (int)((float)(environment->view_pos_x + mouse_x) - player->pos_x);
    const t_firing_side& side = firing_side(delta_x, delta_y);
    player->history[HISTORY_NOW].deplacement.direction = side.facing;

    shots[slot] =
        new_shot(player->pos_x + side.offset_x, player->pos_y + side.offset_y, ammo, environment);
    environment->current_number.shot = environment->current_number.shot + 1;
    player->history[HISTORY_NOW].action.type = SHOOTING_SHEET;
}

/*
 * getkeys: the control keys and the fire button of one pass. The keys are
 * read only while the key buffer holds a character: Escape raises the pause
 * request (leaving its character in the buffer, so a held Escape raises it
 * again next pass), and while debugging keypad 5 switches the debug view and
 * keypad + and - change the player's speed by one, without bound; each
 * debug key empties the buffer, and the three are tested one after another,
 * so + and - together cancel out. Then, whatever the buffer holds, a held
 * left button fires one shot.
 */
void getkeys(t_environment* environment)
{
    if (keypressed()) {
        if (key[KEY_ESC] != 0)
            environment->action.menu = 1;
        if (environment->debug.active != 0) {
            if (key[KEY_5_PAD] != 0) {
                environment->debug.plane_view = environment->debug.plane_view != 0 ? 0 : -1;
                clear_keybuf();
            }
            if (key[KEY_PLUS_PAD] != 0) {
                environment->player->speed = environment->player->speed + 1;
                clear_keybuf();
            }
            if (key[KEY_MINUS_PAD] != 0) {
                environment->player->speed = environment->player->speed - 1;
                clear_keybuf();
            }
        }
    }
    if ((mouse_b & 1) != 0)
        fire(environment);
}

/*
 * show_end_picture: draws an end picture masked over the screen, so the last
 * frame shows through its mask colour, and waits until Enter is held.
 */
static void show_end_picture(const char* name)
{
    unique_bitmap picture(load_bitmap_check(name));
    draw_sprite(screen, picture.get(), 0, 0);
    while (key[KEY_ENTER] == 0) {
    }
}

/*
 * do_extern: serves the requests of the pass, three independent tests in
 * this order: the pause screen, then the lose picture, then the win picture.
 * Either end picture raises the quit request once Enter is held; an Enter
 * still held from the lose picture passes the win picture at once.
 */
void do_extern(t_environment* environment)
{
    if (environment->action.menu == 1)
        menu(environment);
    if (environment->action.lose == 1) {
        show_end_picture("picture/game/quit/lose.bmp");
        environment->action.quit = 1;
    }
    if (environment->action.win == 1) {
        show_end_picture("picture/game/quit/win.bmp");
        environment->action.quit = 1;
    }
}

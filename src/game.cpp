#include "game.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common.h"
#include "environment.h"
#include "graphics.h"
#include "level.h"
#include "monster.h"
#include "player.h"
#include "shot.h"
#include "tree.h"

/* fill_history: writes type NO_ACTION and direction NO_DIRECTION into both
 * halves of every history entry. */
void fill_history(t_action* history)
{
    for (int i = 0; i < HISTORY_SIZE; i++) {
        history[i].deplacement.type = NO_ACTION;
        history[i].deplacement.direction = NO_DIRECTION;
        history[i].action.type = NO_ACTION;
        history[i].action.direction = NO_DIRECTION;
    }
}

/*
 * What a game owns: the three actor tables, the image table and the drawing
 * marks, which the environment record points into. Static storage gives
 * them fixed room for the whole run without allocating them. `environment`
 * is the record game() set up last, which game_environment() hands to
 * whoever needs the running game's state (the window tests of a whole game).
 */
namespace {
struct t_owned_tables {
    t_tree* tree[ACTOR_SLOTS];
    t_monster* monster[ACTOR_SLOTS];
    t_shot* shot[ACTOR_SLOTS];
    BITMAP* type[IMAGE_SLOTS];
    t_display displayed;
    t_environment* environment;
};
t_owned_tables tables;
} // namespace

/* create_bitmap_check: a memory bitmap, or a message and status 1 when even
 * that cannot be had. */
static BITMAP* create_bitmap_check(int width, int height)
{
    BITMAP* bitmap = create_bitmap(width, height);
    if (bitmap == NULL) {
        allegro_message("cant create a %dx%d bitmap", width, height);
        exit(1);
    }
    return bitmap;
}

/*
 * play_rules: the first seven steps of a pass, in their fixed order: the
 * camera, the frame reset, then trees, shots, monsters and the player, and
 * the control keys. Everything the world does in a frame happens here; what
 * follows only draws, shows and serves requests.
 */
void play_rules(t_environment* environment)
{
    scroll(environment);
    init(environment);
    update_trees(environment);
    update_shots(environment);
    update_monsters(environment);
    update_player(environment);
    getkeys(environment);
}

/*
 * play_pass: one pass of the frame loop, its ten steps in their fixed order.
 * Nothing waits between passes: one pass is one frame.
 */
void play_pass(t_environment* environment)
{
    play_rules(environment);
    display_bitmap_from_map(environment, environment->displayed);
    blit_frame(environment);
    do_extern(environment);
}

/*
 * wire_game: empties the image table and the three actor tables, wires the
 * records, the tables, the drawing marks and both bitmaps into the
 * environment record, and makes the scratch map at the object map's size.
 */
void wire_game(t_environment* environment, t_player* player, t_level* level,
               const t_game_tables& tables, BITMAP* buffer, BITMAP* map)
{
    init_tab((void**)tables.type, IMAGE_SLOTS);
    init_tab((void**)tables.monster, ACTOR_SLOTS);
    init_tab((void**)tables.tree, ACTOR_SLOTS);
    init_tab((void**)tables.shot, ACTOR_SLOTS);

    environment->player = player;
    environment->level = level;
    environment->tree = tables.tree;
    environment->monster = tables.monster;
    environment->shot = tables.shot;
    environment->buffer = buffer;
    environment->map = map;
    environment->type = tables.type;
    environment->displayed = tables.displayed;

    environment->collisionMap = create_bitmap_check(map->w, map->h);
}

/*
 * set_up_game_records: the records of a game in their fixed order: the
 * player, the level, the back buffer at the screen's size, the object map at
 * the level's size and the environment record, then the wiring.
 */
t_environment* set_up_game_records(int level_number, const t_game_tables& tables, int screen_w,
                                   int screen_h)
{
    t_player* player = new_player();
    t_level* level = new_level(level_number);
    BITMAP* buffer = create_bitmap_check(screen_w, screen_h);
    BITMAP* map = create_bitmap_check(level->total_map_width, level->total_map_height);
    t_environment* environment = new_environment();
    wire_game(environment, player, level, tables, buffer, map);
    return environment;
}

/*
 * set_up_game_level: the first frame reset, then the image table, then the
 * level set-up `place_level` (init_level in a game), which reads the
 * collision picture the reset left in the object map and gives its trees
 * pictures from the image table.
 */
void set_up_game_level(t_environment* environment, int level_number,
                       void (*place_level)(int level_number, t_environment* environment))
{
    init(environment);
    import_bitmap(environment->type, level_number);
    place_level(level_number, environment);
}

t_environment* game_environment()
{
    return tables.environment;
}

/*
 * game: sets up one game in its fixed order, then runs the frame loop until
 * the quit request is set. Returns 0.
 */
int game(int width_screen, int height_screen, int fullscreen, int level_number)
{
    secured_allegro_init(fullscreen, width_screen, height_screen);
    if (screen == NULL) {
        // Both the asked mode and the fall-back window failed: nothing could be drawn.
        allegro_message("no graphics mode: %s", allegro_error);
        exit(1);
    }
    srand(time(NULL));

    t_environment* environment = set_up_game_records(
        level_number, {tables.tree, tables.monster, tables.shot, tables.type, &tables.displayed},
        SCREEN_W, SCREEN_H);
    tables.environment = environment;
    set_up_game_level(environment, level_number, init_level);
    show_mouse(screen);

    while (environment->action.quit == 0)
        play_pass(environment);
    return 0;
}

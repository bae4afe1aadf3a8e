// The frame loop in the game's window: one pass of play_pass with its steps
// in their order, and a whole game() from its set-up to the quit request.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "level_world.h"
#include "environment.h"
#include "game.h"
#include "graphics.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

namespace {

const rgb magenta = {255, 0, 255};
const rgb tree_colour = {0, 150, 0};
const rgb lose_colour = {200, 10, 10};

int colour(rgb c)
{
    return makecol(c.r, c.g, c.b);
}

// A background whose every pixel tells its own position.
rgb coordinate_colour(int x, int y)
{
    return {x % 251, y % 251, (x / 251) * 16 + y / 251};
}

void release_input()
{
    clear_keybuf();
    std::memset(const_cast<char*>(key), 0, KEY_MAX);
    mouse_x = 0;
    mouse_y = 0;
    mouse_b = 0;
}

// A 1000 x 800 map on level 2 (no goal zone), open ground everywhere, its
// background painted with coordinates; the game picture is shown without
// the debug line, so the back buffer holds only the background, the
// sprites and the bars.
struct loop_world : test_world {
    loop_world() : test_world(1000, 800)
    {
        release_input();
        level->number = 2;
        BITMAP* background = level->background;
        for (int y = 0; y < background->h; y++)
            for (int x = 0; x < background->w; x++)
                reinterpret_cast<uint32_t*>(background->line[y])[x] =
                    colour(coordinate_colour(x, y));
        environment->debug.plane_view = 0;
        environment->debug.active = 0;
        type[1] = create_bitmap(41, 60);
        clear_to_color(type[1], colour(tree_colour));
        for (int slot : {MISSILE, BULLET}) {
            type[slot] = create_bitmap(9, 9);
            clear_to_color(type[slot], makecol(0, 0, 200));
        }
    }
    ~loop_world() { release_input(); }
    t_tree* plant(int slot, float x, float y)
    {
        tree[slot] = new_tree(x, y, 1, type);
        environment->current_number.tree++;
        return tree[slot];
    }
    t_shot* shoot(int slot, int kind, float x, float y)
    {
        shot[slot] = new t_shot();
        shot[slot]->type = kind;
        shot[slot]->pos_x = x;
        shot[slot]->pos_y = y;
        shot[slot]->timestamp = 5000;
        shot[slot]->dps = 5;
        shot[slot]->picture = type[kind];
        environment->current_number.shot++;
        return shot[slot];
    }
    t_monster* release(int slot, float x, float y)
    {
        monster[slot] = new_monster(x, y, 1, type);
        environment->current_number.monster++;
        return monster[slot];
    }
    void pass() { play_pass(environment); }
};

TEST(frame_loop, a_pass_repaints_the_back_buffer_at_the_camera_it_has_just_moved)
{
    // The player stands right of and below the band: the camera's step of
    // this pass comes first, so the frame shows the background from (10, 10).
    loop_world world;
    world.pass();
    ASSERT_EQ(world.environment->view_pos_x, 10);
    ASSERT_EQ(world.environment->view_pos_y, 10);
    for (int y = 0; y < 560; y += 37)
        for (int x = 0; x < 800; x += 41)
            ASSERT_EQ(pixel_rgb(world.environment->buffer, x, y), coordinate_colour(x + 10, y + 10))
                << x << ", " << y;
}

TEST(frame_loop, a_pass_updates_trees_then_shots_then_monsters_then_the_player_then_the_keys)
{
    // Each case holds only when its two steps run in this order: the later
    // step meets what the earlier one painted into the object map, or (the
    // keys) leaves what the player's update would undo.
    struct row {
        const char* what;
        std::function<void(loop_world&)> set_up;
        std::function<bool(loop_world&)> holds;
    };
    const row rows[] = {
        {"a missile at rest beside a tree meets the tree's disc and sets it burning",
         [](loop_world& w) {
             w.plant(0, 500, 500);
             w.shoot(0, MISSILE, 522, 500);
         },
         [](loop_world& w) { return w.shot[0] == nullptr && w.tree[0]->dps > 0; }},
        {"a monster beside a bullet at rest meets the bullet's disc and turns into a tree",
         [](loop_world& w) {
             w.shoot(0, BULLET, 500, 500);
             w.release(0, 518, 500);
         },
         [](loop_world& w) {
             return w.monster[0] == nullptr && w.environment->current_number.tree == 1;
         }},
        {"a player beside a monster meets its disc and loses 3 health",
         [](loop_world& w) {
             w.player->pos_x = 500;
             w.player->pos_y = 400;
             w.release(0, 516, 400);
         },
         [](loop_world& w) { return w.player->health == 97.0f; }},
        {"a player firing ends the pass on his shooting sheet",
         [](loop_world&) {
             mouse_x = 700;
             mouse_y = 300;
             mouse_b = 1;
         },
         [](loop_world& w) {
             return w.environment->current_number.shot == 1 &&
                    w.player->history[HISTORY_NOW].action.type == SHOOTING_SHEET;
         }},
    };
    for (const row& r : rows) {
        loop_world world;
        r.set_up(world);
        world.pass();
        EXPECT_TRUE(r.holds(world)) << r.what;
    }
}

TEST(frame_loop, a_pass_shows_the_frame_once_its_sprites_and_bars_are_drawn)
{
    loop_world world;
    world.plant(0, 500, 400); // picture at buffer columns 470 to 510, rows 356 to 415
    world.pass();

    BITMAP* buffer = world.environment->buffer;
    ASSERT_EQ(pixel_rgb(buffer, 490, 400), tree_colour);
    ASSERT_EQ(pixel_rgb(buffer, 300, 585), (rgb{255, 0, 0}));
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 7)
            ASSERT_EQ(pixel_rgb(screen, x, y), pixel_rgb(buffer, x, y)) << x << ", " << y;
}

TEST(frame_loop, a_pass_serves_its_requests_over_the_frame_it_has_shown)
{
    // The lose picture is see-through but for its top-left block, so the
    // frame must already be on the screen when it is drawn.
    loop_world world;
    unique_bitmap lose = filled_bitmap(800, 600, magenta);
    rectfill(lose.get(), 0, 0, 99, 49, colour(lose_colour));
    world.folder.write_picture("picture/game/quit/lose.bmp", lose.get());
    world.player->health = -1;
    key[KEY_ENTER] = 1;
    world.pass();

    EXPECT_EQ(world.environment->action.quit, 1);
    EXPECT_EQ(pixel_rgb(screen, 50, 25), lose_colour);
    EXPECT_EQ(pixel_rgb(screen, 400, 300), pixel_rgb(world.environment->buffer, 400, 300));
    EXPECT_EQ(pixel_rgb(screen, 400, 300), coordinate_colour(410, 310));
}

TEST(frame_loop, the_set_up_resets_the_frame_then_fills_the_image_table_then_places_the_trees)
{
    // The game's own set-up on the level 1 pictures, the briefing left out:
    // the first reset leaves the collision picture in the object map, the
    // trees placed on it keep their discs there, and they show the healthy
    // picture of the image table.
    level_world world(GROVEFIRE_PICTURES);
    world.set_up_level();
    const t_environment* environment = world.environment;

    EXPECT_EQ(environment->clock, 1u);
    EXPECT_EQ(pixel_rgb(environment->buffer, 400, 300),
              pixel_rgb(world.level->background, 400, 300));
    ASSERT_GT(environment->current_number.tree, 0);
    for (int slot = 0; slot < environment->current_number.tree; slot++) {
        const t_tree* tree = world.tree[slot];
        ASSERT_NE(tree, nullptr) << slot;
        EXPECT_EQ(tree->picture, world.type[1]) << slot;
    }
    ASSERT_NE(world.type[1], nullptr);
    const t_tree* first = world.tree[0];
    EXPECT_EQ(getpixel(environment->map, (int)first->pos_x, (int)first->pos_y), tree_color(0));
}

// A picture tree for a level 2 that game() can play without a briefing: its
// own background and collision pictures, tree pictures, sprites and the
// pause pictures, every picture small and plain.
void write_level_two(scratch_folder& folder)
{
    folder.write_player_sheets();
    folder.write_picture("picture/game/level/2/background.bmp", 900, 700, {0, 60, 0});
    folder.write_picture("picture/game/level/2/collision.bmp", 900, 700, {0, 0, 0});
    for (int n = 1; n <= 4; n++)
        folder.write_picture("picture/game/level/2/tree/" + std::to_string(n) + ".bmp", 30, 40,
                             {0, 100 + 20 * n, 0});
    folder.write_picture("picture/game/monster/1.bmp", 96, 672, {90, 0, 0});
    folder.write_picture("picture/game/shot/missile.bmp", 9, 9, {0, 0, 200});
    folder.write_picture("picture/game/shot/bullet.bmp", 5, 5, {0, 0, 250});
    for (const char* name : {"pause", "play", "quit"})
        folder.write_picture(std::string("picture/pause/") + name + ".bmp", 800, 600, magenta);
}

// Watches a whole game() played on the test's own thread, from what the
// screen shows: its world set up within 30 s, then within 30 s the pause
// screen (the frame darkened: the health bar's red halved), then the game's
// end within 5 s of that. A game that misses one cannot be ended from here,
// so the rule it broke is reported and the test program stops.
class game_watch {
  public:
    game_watch() : watcher_([this] { watch(); }) {}
    ~game_watch()
    {
        returned_ = true;
        watcher_.join();
    }

  private:
    // True once `condition` holds; false when the game returned first or
    // `budget` ran out.
    bool within(std::chrono::seconds budget, const std::function<bool()>& condition)
    {
        const auto until = std::chrono::steady_clock::now() + budget;
        while (!returned_) {
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void watch()
    {
        using namespace std::chrono_literals;
        if (!within(30s, [] { return game_environment() != nullptr; }))
            return stop_unless_returned("the game did not set up its world");
        const auto paused = [] { return pixel_rgb(screen, 300, 585) == rgb{127, 0, 0}; };
        if (!within(30s, paused))
            return stop_unless_returned("Escape held in the first pass did not pause the game");
        within(5s, [] { return false; });
        stop_unless_returned("the pause screen's quit item did not end the game");
    }
    void stop_unless_returned(const char* rule)
    {
        if (returned_)
            return;
        ADD_FAILURE() << rule;
        fflush(stdout);
        fflush(stderr);
        std::_Exit(1);
    }

    std::atomic<bool> returned_{false};
    std::thread watcher_;
};

TEST(frame_loop, game_sets_up_its_window_and_world_then_plays_until_the_quit_request)
{
    scratch_folder folder;
    write_level_two(folder);
    // From a smaller window: the game sets its own 800 x 600 mode and sizes
    // the back buffer from it.
    ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0), 0) << allegro_error;

    // Escape with a character in the key buffer pauses the first pass; the
    // right button over the pause screen's quit item ends the game.
    release_input();
    simulate_keypress(KEY_A << 8 | 'a');
    key[KEY_ESC] = 1;
    mouse_x = 400;
    mouse_y = 380;
    mouse_b = 2;
    int result;
    {
        game_watch watch;
        result = game(800, 600, 0, 2);
    }
    release_input();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(SCREEN_W, 800);
    EXPECT_EQ(SCREEN_H, 600);
    const t_environment* environment = game_environment();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->clock, 2u); // the set-up reset and one pass
    EXPECT_EQ(environment->action.menu, 1);
    EXPECT_EQ(environment->action.quit, 1);
    EXPECT_EQ(environment->buffer->w, 800);
    EXPECT_EQ(environment->buffer->h, 600);
    EXPECT_EQ(environment->map->w, 900);
    EXPECT_EQ(environment->map->h, 700);
    EXPECT_EQ(environment->collisionMap->w, 900);
    EXPECT_EQ(environment->collisionMap->h, 700);
    ASSERT_NE(environment->player, nullptr);
    ASSERT_NE(environment->level, nullptr);
    ASSERT_NE(environment->displayed, nullptr);
    EXPECT_EQ(environment->level->number, 2);

    for (int slot = 0; slot < IMAGE_SLOTS; slot++) {
        const bool filled = (slot >= 1 && slot <= 4) || slot == 11 || slot == MISSILE ||
                            slot == BULLET;
        EXPECT_EQ(environment->type[slot] != nullptr, filled) << slot;
    }
    // The level's trees took their pictures from the filled image table
    // (types 5 to 8 have none on any level), its monsters the monster sheet.
    int trees = 0, pictured = 0, monsters = 0;
    for (int slot = 0; slot < ACTOR_SLOTS; slot++) {
        if (const t_tree* tree = environment->tree[slot]) {
            trees++;
            if (tree->picture != nullptr) {
                pictured++;
                EXPECT_TRUE(tree->picture == environment->type[1] ||
                            tree->picture == environment->type[2] ||
                            tree->picture == environment->type[3] ||
                            tree->picture == environment->type[4])
                    << slot;
            }
        }
        if (const t_monster* monster = environment->monster[slot]) {
            monsters++;
            EXPECT_EQ(monster->picture, environment->type[11]) << slot;
        }
    }
    EXPECT_GT(trees, 20);
    EXPECT_GT(pictured, 0);
    EXPECT_EQ(trees, environment->current_number.tree);
    EXPECT_EQ(monsters, environment->current_number.monster);
}

} // namespace

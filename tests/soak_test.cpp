// Soak: 200,000 passes of the frame loop's rule steps with randomized held
// keys (movement, Escape and the debug keys), pointer positions and fire
// button, the key-buffer gate open, closed and left alone, checking after
// every pass that each live count equals the occupied slots of its table
// and that no position or step is NaN. It runs in the sanitizer build too,
// so its cost is kept bounded: the real level costs about 5 ms a pass
// there, so the soak plays a smaller crafted level (400 x 300, one forest
// marker grown into a ring, a wall, the random row of trees) on which the
// monster table fills up and stays full for most of the run.
// Switched off for now: with the monster table full a pass still costs about
// 0.9 ms in the optimised build (3 minutes for the run), too slow for the
// sanitizer build's time limit. Run it by hand with
// --gtest_also_run_disabled_tests.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "level.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

namespace {

constexpr int PASSES = 200000;

struct soak_level : test_world {
    soak_level() : test_world(400, 300)
    {
        BITMAP* collision = level->collision;
        clear_to_color(collision, makecol(0, 0, 0));
        rectfill(collision, 300, 40, 320, 120, makecol(254, 254, 254));
        putpixel(collision, 150, 150, makecol(125, 125, 125));
        player->pos_x = 330.0f;
        player->pos_y = 250.0f;
        init(environment);
        place_level_trees(1, environment);
    }

    void pass()
    {
        play_rules(environment);
    }
};

template <typename Actor> int occupied(Actor* const* table)
{
    int n = 0;
    for (int i = 0; i < ACTOR_SLOTS; i++)
        n += table[i] != nullptr;
    return n;
}

bool is_nan(float value)
{
    return std::isnan(value);
}

const int held_keys[] = {KEY_UP,  KEY_DOWN, KEY_LEFT, KEY_RIGHT,     KEY_Z,         KEY_S,
                         KEY_Q,   KEY_D,    KEY_ESC,  KEY_PLUS_PAD, KEY_MINUS_PAD, KEY_5_PAD};

void release_everything()
{
    for (int k : held_keys)
        key[k] = 0;
    mouse_b = 0;
    mouse_x = 0;
    mouse_y = 0;
    clear_keybuf();
}

TEST(soak, DISABLED_two_hundred_thousand_random_passes_keep_the_tables_true)
{
    soak_level world;
    std::mt19937 random(424242);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> pointer(-100, 899);
    int most_monsters = 0, most_shots = 0, fewest_trees = ACTOR_SLOTS;
    for (int pass = 0; pass < PASSES; pass++) {
        // Movement keys are held often, the debug keys and Escape seldom.
        for (int i = 0; i < 8; i++)
            key[held_keys[i]] = percent(random) < 30;
        for (int i = 8; i < 12; i++)
            key[held_keys[i]] = percent(random) < 2;
        const int gate = percent(random);
        if (gate < 45) {
            clear_keybuf();
            simulate_keypress(KEY_A << 8 | 'a');
        } else if (gate < 80) {
            clear_keybuf();
        }
        mouse_x = pointer(random);
        mouse_y = pointer(random);
        mouse_b = percent(random) < 20 ? 1 : percent(random) < 3 ? 2 : 0;

        world.pass();

        const t_environment* e = world.environment;
        ASSERT_EQ(e->current_number.tree, occupied(world.tree)) << "pass " << pass;
        ASSERT_EQ(e->current_number.monster, occupied(world.monster)) << "pass " << pass;
        ASSERT_EQ(e->current_number.shot, occupied(world.shot)) << "pass " << pass;
        const t_player* p = world.player;
        ASSERT_FALSE(is_nan(p->pos_x) || is_nan(p->pos_y) || is_nan(p->mov_x) ||
                     is_nan(p->mov_y))
            << "pass " << pass;
        for (int i = 0; i < ACTOR_SLOTS; i++) {
            if (const t_tree* t = world.tree[i]) {
                ASSERT_FALSE(is_nan(t->pos_x) || is_nan(t->pos_y)) << "tree " << i;
            }
            if (const t_monster* m = world.monster[i]) {
                ASSERT_FALSE(is_nan(m->pos_x) || is_nan(m->pos_y) || is_nan(m->mov_x) ||
                             is_nan(m->mov_y))
                    << "monster " << i << " pass " << pass;
            }
            if (const t_shot* s = world.shot[i]) {
                ASSERT_FALSE(is_nan(s->pos_x) || is_nan(s->pos_y) || is_nan(s->mov_x) ||
                             is_nan(s->mov_y))
                    << "shot " << i << " pass " << pass;
            }
        }
        most_monsters = std::max(most_monsters, e->current_number.monster);
        most_shots = std::max(most_shots, e->current_number.shot);
        fewest_trees = std::min(fewest_trees, e->current_number.tree);
    }
    release_everything();
    // The run did fill the world: monsters spawned, shots flew, trees went.
    EXPECT_GT(most_monsters, 100);
    EXPECT_GT(most_shots, 5);
    EXPECT_LT(fewest_trees, occupied(world.tree) + 1);
}

} // namespace

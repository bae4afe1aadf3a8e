// Soak: one long game of 200,000 passes of the frame loop's rule steps, with
// randomized held keys, pointer positions and buttons and the key-buffer gate
// open, closed and left alone. After every pass each live count must equal
// the occupied slots of its table, no position or step may be NaN, and the
// records alive on the heap must be exactly the live trees, monsters and
// shots, so a long game cannot grow.
//
// The grove is small and its ground all black, so it fills up: the monster
// table stays full for most of the run, the ranger shoots into the crowd,
// monsters turn into trees until that table is full too, and missiles fired
// from the missile zone burn them down again. Every table runs full and
// empties out again many times over.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "level.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

// Every record of the game is one block of operator new; counting the blocks
// alive shows whether records pile up anywhere outside the tables.
namespace {
std::atomic<long> live_blocks{0};
}

void* operator new(std::size_t size)
{
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr)
        throw std::bad_alloc();
    live_blocks.fetch_add(1, std::memory_order_relaxed);
    return pointer;
}

// The replaced operator new takes its blocks from malloc, so free is the
// matching release here, whatever the compiler's pairing check says.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    live_blocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(pointer);
}
#pragma GCC diagnostic pop

void operator delete(void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

namespace {

constexpr int PASSES = 200000;
// How often the soak says how far it has come: the test command shows these lines while it
// runs, so a run of many minutes never looks hung.
constexpr int PROGRESS_EVERY = 10000;

// A 600 x 900 grove with black ground and one forest marker, so a ring of
// trees stands round (340, 650) and the random row across the whole width.
// The ranger starts inside the missile zone.
struct grove : test_world {
    grove() : test_world(600, 900)
    {
        clear_to_color(level->collision, makecol(0, 0, 0));
        putpixel(level->collision, 340, 650, makecol(125, 125, 125));
        player->pos_x = 340.0f;
        player->pos_y = 560.0f;
        init(environment);
        place_level_trees(1, environment);
    }
};

// What one look over the three tables found.
struct census {
    int trees = 0, monsters = 0, shots = 0;
    int first_nan = -1; // the slot of the first actor holding a NaN, or -1
    const char* nan_kind = "";
};

bool any_nan(float a, float b, float c = 0.0f, float d = 0.0f)
{
    return std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
}

census count_tables(const test_world& world)
{
    census c;
    for (int i = 0; i < ACTOR_SLOTS; i++) {
        if (const t_tree* t = world.tree[i]) {
            c.trees++;
            if (c.first_nan < 0 && any_nan(t->pos_x, t->pos_y, t->health, t->dps))
                c.first_nan = i, c.nan_kind = "tree";
        }
        if (const t_monster* m = world.monster[i]) {
            c.monsters++;
            if (c.first_nan < 0 && any_nan(m->pos_x, m->pos_y, m->mov_x, m->mov_y))
                c.first_nan = i, c.nan_kind = "monster";
        }
        if (const t_shot* s = world.shot[i]) {
            c.shots++;
            if (c.first_nan < 0 && any_nan(s->pos_x, s->pos_y, s->mov_x, s->mov_y))
                c.first_nan = i, c.nan_kind = "shot";
        }
    }
    return c;
}

const int movement_keys[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_Z, KEY_S, KEY_Q, KEY_D};
const int seldom_keys[] = {KEY_ESC, KEY_PLUS_PAD, KEY_MINUS_PAD, KEY_5_PAD};

// One pass's input: movement keys held often, Escape and the debug keys
// seldom; the key buffer filled, emptied or left as it was; the pointer
// anywhere on or a little off the window; the left button often held, the
// right seldom.
void random_input(std::mt19937& random)
{
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> pointer(-100, 899);
    for (int k : movement_keys)
        key[k] = percent(random) < 30;
    for (int k : seldom_keys)
        key[k] = percent(random) < 2;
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
}

void release_input()
{
    for (int k : movement_keys)
        key[k] = 0;
    for (int k : seldom_keys)
        key[k] = 0;
    mouse_b = mouse_x = mouse_y = 0;
    clear_keybuf();
}

TEST(soak, a_long_random_game_keeps_every_table_true_and_grows_no_memory)
{
    grove world;
    const census at_start = count_tables(world);
    const long other_blocks = live_blocks.load() - at_start.trees - at_start.monsters -
                              at_start.shots;
    std::mt19937 random(424242);
    int most_monsters = 0, most_trees = 0, fewest_trees_after_full = ACTOR_SLOTS;
    for (int pass = 0; pass < PASSES; pass++) {
        random_input(random);
        play_rules(world.environment);

        const long blocks = live_blocks.load();
        const census c = count_tables(world);
        const t_environment* e = world.environment;
        ASSERT_EQ(e->current_number.tree, c.trees) << "pass " << pass;
        ASSERT_EQ(e->current_number.monster, c.monsters) << "pass " << pass;
        ASSERT_EQ(e->current_number.shot, c.shots) << "pass " << pass;
        ASSERT_EQ(blocks - other_blocks, c.trees + c.monsters + c.shots)
            << "records outside the tables at pass " << pass;
        ASSERT_LT(c.first_nan, 0) << c.nan_kind << " " << c.first_nan << " at pass " << pass;
        const t_player* p = world.player;
        ASSERT_FALSE(any_nan(p->pos_x, p->pos_y, p->mov_x, p->mov_y)) << "pass " << pass;

        most_monsters = std::max(most_monsters, c.monsters);
        most_trees = std::max(most_trees, c.trees);
        if (most_trees == ACTOR_SLOTS)
            fewest_trees_after_full = std::min(fewest_trees_after_full, c.trees);
        if ((pass + 1) % PROGRESS_EVERY == 0) {
            std::printf("%d of %d passes: %d trees, %d monsters, %d shots\n", pass + 1, PASSES,
                        c.trees, c.monsters, c.shots);
            std::fflush(stdout);
        }
    }
    release_input();
    // The run did what it is for: both tables filled, and fire emptied the
    // tree table again after it had been full.
    EXPECT_EQ(most_monsters, ACTOR_SLOTS);
    EXPECT_EQ(most_trees, ACTOR_SLOTS);
    EXPECT_LT(fewest_trees_after_full, ACTOR_SLOTS - 100);
}

} // namespace

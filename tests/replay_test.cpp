// Replay of a recorded game on level 1: a fixed seed and a per-pass input
// script (held keys, key-buffer gate, pointer and button, recorded in
// tests/golden/replay_input.txt) drive the frame loop's rule steps for 3,000
// passes, and a text dump of the whole world every 100 passes must equal
// tests/golden/replay.txt line for line. In the recorded game the ranger
// walks north round the ring, shooting bullets at the monsters that come out
// of it, goes down into the depot, fires missiles into the forest so that
// the fire spreads, then stands in the depot firing at the monsters that
// keep coming; along the way he uses the debug keys and Escape, with the
// key buffer empty, holding a character and left alone.
//
// The drawing scan and the screen copy are left out: they change nothing in
// the world. Without a graphics mode the screen size reads as 0, so the
// camera follows the player's feet point and the pointer positions of the
// script are offsets from it (some are negative). Floats are dumped in
// hexadecimal (%a), so the dump is exact.
//
// To record the golden file again (only when a change of behaviour is
// intended), run the test with GROVEFIRE_REGENERATE_GOLDEN=1 set in the
// environment; it then writes tests/golden/replay.txt instead of comparing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "level_world.h"

namespace {

constexpr int PASSES = 3000;
constexpr int DUMP_EVERY = 100;

// One segment of the input script, held for `passes` passes. `keys` names
// the held keys: U D L R (arrows), z s q d (letters), E (Escape), + - 5
// (keypad). `gate` 'o' types a character every pass so that the key buffer
// holds one, 'c' empties it every pass, '.' leaves it alone.
struct segment {
    int passes;
    std::string keys;
    char gate;
    int mouse_x;
    int mouse_y;
    int button;
};

// The recorded game, read from tests/golden/replay_input.txt.
std::vector<segment> recorded_script()
{
    std::vector<segment> script;
    std::ifstream in(std::string(GROVEFIRE_GOLDEN) + "/replay_input.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        segment s;
        fields >> s.passes >> s.keys >> s.gate >> s.mouse_x >> s.mouse_y >> s.button;
        if (!fields)
            throw std::runtime_error("bad script line: " + line);
        if (s.keys == "_")
            s.keys.clear();
        script.push_back(s);
    }
    return script;
}

// Writes the held keys, the pointer, the button and the key buffer of one
// segment for the next pass.
void apply(const segment& s)
{
    const int watched[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_Z, KEY_S, KEY_Q,
                           KEY_D, KEY_ESC, KEY_PLUS_PAD, KEY_MINUS_PAD, KEY_5_PAD};
    for (int k : watched)
        key[k] = 0;
    for (char c : s.keys) {
        switch (c) {
        case 'U': key[KEY_UP] = 1; break;
        case 'D': key[KEY_DOWN] = 1; break;
        case 'L': key[KEY_LEFT] = 1; break;
        case 'R': key[KEY_RIGHT] = 1; break;
        case 'z': key[KEY_Z] = 1; break;
        case 's': key[KEY_S] = 1; break;
        case 'q': key[KEY_Q] = 1; break;
        case 'd': key[KEY_D] = 1; break;
        case 'E': key[KEY_ESC] = 1; break;
        case '+': key[KEY_PLUS_PAD] = 1; break;
        case '-': key[KEY_MINUS_PAD] = 1; break;
        case '5': key[KEY_5_PAD] = 1; break;
        default: break;
        }
    }
    if (s.gate == 'o') {
        clear_keybuf();
        simulate_keypress(KEY_A << 8 | 'a');
    } else if (s.gate == 'c') {
        clear_keybuf();
    }
    mouse_x = s.mouse_x;
    mouse_y = s.mouse_y;
    mouse_b = s.button;
}

void release_everything()
{
    apply({0, "", 'c', 0, 0, 0});
}

void print_test(std::ostringstream& out, const char* name, const t_test& test)
{
    out << ' ' << name << ' ' << (long long)test.type << ' ' << (long long)test.nb;
}

std::string hex(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// The whole world as text: clock, counts, requests, camera, the player and
// every live actor by slot.
std::string dump(const level_world& world, int pass)
{
    const t_environment* e = world.environment;
    const t_player* p = world.player;
    std::ostringstream out;
    out << "pass " << pass << " clock " << e->clock << " status " << e->status << '\n';
    out << "counts tree " << e->current_number.tree << " monster " << e->current_number.monster
        << " shot " << e->current_number.shot << " weapon " << e->current_number.weapon
        << " coin " << e->current_number.coin << '\n';
    out << "requests menu " << e->action.menu << " quit " << e->action.quit << " lose "
        << e->action.lose << " win " << e->action.win << '\n';
    out << "camera " << e->view_pos_x << ' ' << e->view_pos_y << " debug " << e->debug.active
        << ' ' << e->debug.plane_view << '\n';
    out << "player pos " << hex(p->pos_x) << ' ' << hex(p->pos_y) << " mov " << hex(p->mov_x)
        << ' ' << hex(p->mov_y) << " speed " << hex(p->speed) << " health " << hex(p->health)
        << " clock " << p->clock << " life " << p->life << " surrounded " << p->surrounded
        << " coin " << p->coin << " facing " << p->history[HISTORY_NOW].deplacement.direction
        << " sheet " << p->history[HISTORY_NOW].action.type;
    print_test(out, "up", p->test.up);
    print_test(out, "down", p->test.down);
    print_test(out, "left", p->test.left);
    print_test(out, "right", p->test.right);
    print_test(out, "center", p->test.center);
    out << '\n';
    for (int i = 0; i < ACTOR_SLOTS; i++) {
        const t_tree* t = world.tree[i];
        if (t == nullptr)
            continue;
        out << "tree " << i << " pos " << hex(t->pos_x) << ' ' << hex(t->pos_y) << " health "
            << hex(t->health) << " dps " << hex(t->dps) << " spawnable " << t->spawnable
            << " picture " << world.picture_slot(t->picture) << '\n';
    }
    for (int i = 0; i < ACTOR_SLOTS; i++) {
        const t_monster* m = world.monster[i];
        if (m == nullptr)
            continue;
        out << "monster " << i << " pos " << hex(m->pos_x) << ' ' << hex(m->pos_y) << " mov "
            << hex(m->mov_x) << ' ' << hex(m->mov_y) << " speed " << hex(m->speed) << " health "
            << hex(m->health) << " dps " << hex(m->dps) << " clock " << m->clock << " state "
            << m->history[HISTORY_NOW].action.type << " facing "
            << m->history[HISTORY_NOW].action.direction << " picture "
            << world.picture_slot(m->picture);
        print_test(out, "test", m->test);
        out << '\n';
    }
    for (int i = 0; i < ACTOR_SLOTS; i++) {
        const t_shot* s = world.shot[i];
        if (s == nullptr)
            continue;
        out << "shot " << i << " type " << s->type << " pos " << hex(s->pos_x) << ' '
            << hex(s->pos_y) << " mov " << hex(s->mov_x) << ' ' << hex(s->mov_y) << " speed "
            << hex(s->speed) << " damage " << s->damage << " dps " << s->dps << " timestamp "
            << (long long)s->timestamp << " angle " << hex(s->angle) << " picture "
            << world.picture_slot(s->picture);
        print_test(out, "test", s->test);
        out << '\n';
    }
    return out.str();
}

// Plays the recorded game and returns the dumps: the set-up, then every
// 100 passes.
std::string play_recorded_game()
{
    std::srand(20240508);
    level_world world(GROVEFIRE_PICTURES);
    world.set_up_level();
    std::string dumps = dump(world, 0);
    int pass = 0;
    for (const segment& s : recorded_script()) {
        for (int n = 0; n < s.passes; n++) {
            apply(s);
            world.rules_pass();
            pass++;
            if (pass % DUMP_EVERY == 0)
                dumps += dump(world, pass);
        }
    }
    release_everything();
    return dumps;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(replay, the_script_lasts_the_whole_replay)
{
    int passes = 0;
    for (const segment& s : recorded_script())
        passes += s.passes;
    EXPECT_EQ(passes, PASSES);
}

TEST(replay, a_recorded_game_on_level_one_replays_exactly)
{
    const std::string golden_path = std::string(GROVEFIRE_GOLDEN) + "/replay.txt";
    const std::string played = play_recorded_game();

    if (std::getenv("GROVEFIRE_REGENERATE_GOLDEN") != nullptr) {
        std::ofstream(golden_path, std::ios::binary) << played;
        GTEST_SKIP() << "wrote " << golden_path;
    }

    std::ifstream golden_file(golden_path, std::ios::binary);
    ASSERT_TRUE(golden_file) << "no golden file " << golden_path
                             << " (record it with GROVEFIRE_REGENERATE_GOLDEN=1)";
    std::stringstream golden;
    golden << golden_file.rdbuf();

    const std::vector<std::string> expected = lines_of(golden.str());
    const std::vector<std::string> actual = lines_of(played);
    // The first differing line, with the pass it belongs to, says where the
    // replay went astray.
    std::string pass_line;
    for (size_t i = 0; i < expected.size() && i < actual.size(); i++) {
        if (expected[i].rfind("pass ", 0) == 0)
            pass_line = expected[i];
        ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1 << ", in the dump of " << pass_line;
    }
    EXPECT_EQ(actual.size(), expected.size());
}

// The replay is of some game only if things happen in it: check that the
// recorded game does walk, fire, spawn, burn and convert.
TEST(replay, the_recorded_game_walks_fires_spawns_burns_and_converts)
{
    std::srand(20240508);
    level_world world(GROVEFIRE_PICTURES);
    world.set_up_level();
    const int trees_at_start = world.environment->current_number.tree;
    bool missile_fired = false, bullet_fired = false, spawned = false, in_missile_zone = false;
    bool monster_chasing = false;
    int most_trees_burning = 0;
    int fewest_trees = trees_at_start;
    int most_monsters = 0;
    int monsters_before = 0;
    int conversions = 0;
    for (const segment& s : recorded_script()) {
        for (int n = 0; n < s.passes; n++) {
            apply(s);
            const int shots_before = world.environment->current_number.shot;
            monsters_before = world.environment->current_number.monster;
            const int trees_before = world.environment->current_number.tree;
            world.rules_pass();
            const t_environment* e = world.environment;
            if (e->current_number.shot > shots_before || (s.button && shots_before == 0)) {
                for (t_shot* shot : world.shot)
                    if (shot != nullptr && shot->type == MISSILE)
                        missile_fired = true;
                    else if (shot != nullptr)
                        bullet_fired = true;
            }
            const float x = world.player->pos_x, y = world.player->pos_y;
            if (x > 170 && x < 510 && y > 490 && y < 813)
                in_missile_zone = true;
            int burning = 0;
            for (t_tree* tree : world.tree)
                if (tree != nullptr && tree->dps != 0)
                    burning++;
            most_trees_burning = std::max(most_trees_burning, burning);
            fewest_trees = std::min(fewest_trees, e->current_number.tree);
            most_monsters = std::max(most_monsters, e->current_number.monster);
            if (e->current_number.monster > monsters_before)
                spawned = true;
            if (e->current_number.monster < monsters_before &&
                e->current_number.tree > trees_before)
                conversions++;
            for (t_monster* monster : world.monster)
                if (monster != nullptr && monster->history[HISTORY_NOW].action.type == MOVING &&
                    (monster->mov_x != 0 || monster->mov_y != 0))
                    monster_chasing = true;
        }
    }
    release_everything();
    EXPECT_TRUE(bullet_fired);
    EXPECT_TRUE(missile_fired);
    EXPECT_TRUE(in_missile_zone);
    EXPECT_TRUE(spawned);
    EXPECT_TRUE(monster_chasing);
    EXPECT_GT(most_trees_burning, 10);
    EXPECT_LT(fewest_trees, trees_at_start - 10);
    EXPECT_GT(most_monsters, 3);
    EXPECT_GT(conversions, 0);
}


} // namespace

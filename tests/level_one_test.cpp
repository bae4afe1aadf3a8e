// Level 1 as our generator draws it and the level set-up grows it: whatever the
// seed of the random row, the ranger walks from his jeep to the missile zone,
// the ring of trees keeps the goal shut, and missiles fired from the zone burn
// a way in.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <queue>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "environment.h"
#include "level.h"
#include "shot.h"
#include "tree.h"

#ifndef GROVEFIRE_PICTURES
#error "level_one_test reads the generated pictures: GROVEFIRE_PICTURES names their folder"
#endif

namespace {

// The sanitizer build runs the same survey on fewer seeds.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SURVEY_UNDER_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SURVEY_UNDER_SANITIZER)
constexpr unsigned SEEDS = 20;
#else
constexpr unsigned SEEDS = 200;
#endif

// The level's map, and the game's window through which the pointer aims.
constexpr int MAP_W = 1800;
constexpr int MAP_H = 900;
constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;

// The player: his start, his step (speed 10), the radius of his probes, and
// how far his feet point keeps from the side edges and from the top edge.
constexpr int START_X = 1550;
constexpr int START_Y = 600;
constexpr int STEP = 10;
constexpr int PROBE_RADIUS = 10;
constexpr int SIDE_MARGIN = 50;
constexpr int TOP_MARGIN = 137;

// A missile's life in passes after the one it is fired in.
constexpr int MISSILE_LIFETIME = 5000;

struct point {
    int x, y;
};

// A point as the failure messages print it.
std::ostream& operator<<(std::ostream& out, const point& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

// An open rectangle of feet points: both bounds are strict, as the game tests them.
struct zone {
    const char* name;
    int x0, y0, x1, y1;
    bool holds(point p) const { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; }
    // How far p lies from the nearest feet point the zone holds.
    double distance(point p) const
    {
        const int dx = std::max({x0 + 1 - p.x, 0, p.x - (x1 - 1)});
        const int dy = std::max({y0 + 1 - p.y, 0, p.y - (y1 - 1)});
        return std::hypot(dx, dy);
    }
};

const zone missile_zone = {"the missile zone", 170, 490, 510, 813};
const zone goal_zone = {"the goal", 1100, 440, 1200, 710};

/*
 * level_one: a world on the real level 1 pictures, the image table empty (a
 * tree's picture is never read here) and a back buffer of one pixel, since
 * nothing is drawn. The scratch folder sees the generated level folder
 * through a link, so new_level(1) loads it by its relative path.
 */
struct level_one : test_world {
    level_one() : test_world(MAP_W, MAP_H, 1, 1)
    {
        const std::string levels = std::string(GROVEFIRE_PICTURES) + "/game/level";
        if (!std::filesystem::exists(levels + "/1/collision.bmp"))
            throw std::runtime_error("no generated level 1 in " + levels);
        std::filesystem::create_symlink(levels, "picture/game/level");
        t_level* real = new_level(1);
        destroy_bitmap(level->collision);
        destroy_bitmap(level->background);
        *level = *real;
        delete real;
        if (level->total_map_width != MAP_W || level->total_map_height != MAP_H)
            throw std::runtime_error("level 1 is not 1800 x 900");
    }

    /*
     * set_up: the level set-up of a game seeded with `seed`, as game() runs
     * it (frame reset, then the level's trees), followed by the first pass's
     * frame reset and tree update, so the object map is the one the player
     * and the missiles meet. Returns the number of ring trees, the first
     * slots of the table.
     */
    int set_up(unsigned seed)
    {
        clear_actors();
        environment->current_number = {0, 0, 0, 0, 0};
        init(environment);
        srand(seed);
        place_level_trees(1, environment);
        // Ring trees are painted as they are placed; row trees stand unpainted on black.
        int ring = 0;
        while (ring < ACTOR_SLOTS && tree[ring] != nullptr &&
               getpixel(environment->map, (int)tree[ring]->pos_x, (int)tree[ring]->pos_y) !=
                   makecol(0, 0, 0))
            ring++;
        pass();
        return ring;
    }

    // The frame reset and the tree update, the steps of a pass that shape the object map.
    void pass()
    {
        init(environment);
        update_trees(environment);
    }
};

/*
 * probe_field: what the circle probe of radius 10 meets around each pixel of
 * the object map, found by the game's own probe once per pixel. A 21 x 21 box
 * holding only black meets nothing, which a table of running sums over the
 * non-black pixels tells at once; the probe runs only near objects.
 */
class probe_field {
  public:
    explicit probe_field(BITMAP* map)
        : map_(map), w_(map->w), h_(map->h), known_((size_t)w_ * h_), found_((size_t)w_ * h_),
          sums_((size_t)(w_ + 1) * (h_ + 1))
    {
        survey();
    }

    /* survey: reads the object map afresh, forgetting every earlier finding. */
    void survey()
    {
        std::fill(known_.begin(), known_.end(), 0);
        const bool deep = bitmap_color_depth(map_) == 32;
        const int black = makecol(0, 0, 0);
        for (int y = 0; y < h_; y++) {
            int row = 0;
            for (int x = 0; x < w_; x++) {
                const int pixel = deep ? (int)_getpixel32(map_, x, y) : getpixel(map_, x, y);
                row += pixel != black;
                sums_[at_sum(x + 1, y + 1)] = sums_[at_sum(x + 1, y)] + row;
            }
        }
    }

    /* met: what the probe around (x, y), truncated toward zero, meets: {0, 0} for nothing. */
    t_test met(float x, float y)
    {
        const int ix = (int)x;
        const int iy = (int)y;
        t_test found = {0, 0};
        if (ix < 0 || iy < 0 || ix >= w_ || iy >= h_) {
            extend_do_circle(map_, x, y, PROBE_RADIUS, &found);
            return found;
        }
        const size_t cell = (size_t)iy * w_ + ix;
        if (known_[cell])
            return found_[cell];
        if (!box_is_black(ix - PROBE_RADIUS, iy - PROBE_RADIUS, ix + PROBE_RADIUS,
                          iy + PROBE_RADIUS))
            extend_do_circle(map_, x, y, PROBE_RADIUS, &found);
        known_[cell] = 1;
        found_[cell] = found;
        return found;
    }

    /* refuses_step: whether a movement probe there finds what takes the player's step back. */
    bool refuses_step(point p)
    {
        const t_test found = met((float)p.x, (float)p.y);
        return found.type == TREE || found.type == UNCROSSABLE;
    }

  private:
    size_t at_sum(int x, int y) const { return (size_t)y * (w_ + 1) + x; }
    bool box_is_black(int x0, int y0, int x1, int y1) const
    {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, w_ - 1);
        y1 = std::min(y1, h_ - 1);
        const int count = sums_[at_sum(x1 + 1, y1 + 1)] - sums_[at_sum(x0, y1 + 1)] -
                          sums_[at_sum(x1 + 1, y0)] + sums_[at_sum(x0, y0)];
        return count == 0;
    }

    BITMAP* map_;
    int w_, h_;
    std::vector<char> known_;
    std::vector<t_test> found_;
    std::vector<int> sums_;
};

/*
 * walk: the feet points the player's steps of 10 px can take him to from his
 * start, a lattice bounded as his movement tests bound it (50 <= x <=
 * width - 50, 137 <= y <= height), and the steps between them. A step is what a pass of
 * update_player makes of a held key pair: the vertical key probes the feet
 * point moved along y only, the horizontal key the one moved along x only,
 * each refused on a tree or a wall, and he moves by what is left; so a
 * diagonal step never probes the point it ends on.
 */
class walk {
  public:
    walk(int width, int height)
        : x0_(first(START_X, SIDE_MARGIN)), y0_(first(START_Y, TOP_MARGIN)),
          cols_((width - SIDE_MARGIN - x0_) / STEP + 1), rows_((height - y0_) / STEP + 1),
          next_((size_t)cols_ * rows_), before_((size_t)cols_ * rows_)
    {
    }

    int nodes() const { return cols_ * rows_; }
    int index(point p) const { return (p.y - y0_) / STEP * cols_ + (p.x - x0_) / STEP; }
    point at(int n) const { return {x0_ + n % cols_ * STEP, y0_ + n / cols_ * STEP}; }
    bool inside(point p) const
    {
        return p.x >= x0_ && p.x < x0_ + cols_ * STEP && p.y >= y0_ && p.y < y0_ + rows_ * STEP;
    }

    /* step: where one pass with keys (kx, ky) held takes the player from `from`. */
    point step(probe_field& field, point from, int kx, int ky) const
    {
        point to = from;
        if (ky != 0) {
            const point moved = {from.x, from.y + ky * STEP};
            if (inside(moved) && !field.refuses_step(moved))
                to.y = moved.y;
        }
        if (kx != 0) {
            const point moved = {from.x + kx * STEP, from.y};
            if (inside(moved) && !field.refuses_step(moved))
                to.x = moved.x;
        }
        return to;
    }

    /* build: the steps out of every feet point on the object map `field` reads. */
    void build(probe_field& field)
    {
        for (auto& list : next_)
            list.clear();
        for (auto& list : before_)
            list.clear();
        for (int n = 0; n < nodes(); n++)
            for (int ky = -1; ky <= 1; ky++)
                for (int kx = -1; kx <= 1; kx++) {
                    const point to = step(field, at(n), kx, ky);
                    const int m = index(to);
                    if (m == n || std::count(next_[n].begin(), next_[n].end(), m) != 0)
                        continue;
                    next_[n].push_back(m);
                    before_[m].push_back(n);
                }
    }

    /* from: for every feet point the one a walk from `start` first reaches it
     * from (`start` itself for `start`), or -1 where no walk from `start` leads. */
    std::vector<int> from(point start) const { return flood(index(start), next_); }

    /* back_to: for every feet point, -1 where no walk from it leads to `home`. */
    std::vector<int> back_to(point home) const { return flood(index(home), before_); }

    /* route: the turning points of the walk `parent` records to n, its first point first. */
    std::vector<point> route(const std::vector<int>& parent, int n) const
    {
        std::vector<point> points;
        for (int m = n;; m = parent[m]) {
            points.push_back(at(m));
            if (parent[m] == m)
                break;
        }
        std::reverse(points.begin(), points.end());
        std::vector<point> turns;
        for (size_t k = 0; k < points.size(); k++)
            if (k == 0 || k + 1 == points.size() ||
                points[k].x - points[k - 1].x != points[k + 1].x - points[k].x ||
                points[k].y - points[k - 1].y != points[k + 1].y - points[k].y)
                turns.push_back(points[k]);
        return turns;
    }

  private:
    static int first(int start, int bound) { return start - (start - bound) / STEP * STEP; }
    std::vector<int> flood(int root, const std::vector<std::vector<int>>& links) const
    {
        std::vector<int> parent((size_t)nodes(), -1);
        std::queue<int> open;
        parent[root] = root;
        open.push(root);
        while (!open.empty()) {
            const int n = open.front();
            open.pop();
            for (int m : links[n])
                if (parent[m] < 0) {
                    parent[m] = n;
                    open.push(m);
                }
        }
        return parent;
    }

    int x0_, y0_, cols_, rows_;
    std::vector<std::vector<int>> next_;
    std::vector<std::vector<int>> before_;
};

/* describe: a route in words, point after point. */
std::string describe(const std::vector<point>& points)
{
    std::ostringstream out;
    for (size_t k = 0; k < points.size(); k++)
        out << (k == 0 ? "" : " -> ") << points[k];
    return out.str();
}

/* finding: a probe's finding in words, a tree named by its slot and centre. */
std::string finding(const t_environment* environment, t_test found)
{
    std::ostringstream out;
    if (found.type == TREE && found.nb >= 0 && found.nb < ACTOR_SLOTS &&
        environment->tree[found.nb] != nullptr) {
        const t_tree* t = environment->tree[found.nb];
        out << "tree " << found.nb << " at " << point{(int)t->pos_x, (int)t->pos_y};
    } else if (found.type == UNCROSSABLE) {
        out << "a wall";
    } else {
        out << "kind " << found.type << " number " << found.nb;
    }
    return out.str();
}

/*
 * stop_report: where a walk that never enters `target` stops: how much it
 * reaches, the reached feet point nearest to the target, the route there and
 * what refuses each of the four steps out of it.
 */
std::string stop_report(const walk& w, const std::vector<int>& parent, const zone& target,
                        const t_environment* environment, probe_field& field)
{
    int reached = 0;
    int nearest = -1;
    for (int n = 0; n < w.nodes(); n++) {
        if (parent[n] < 0)
            continue;
        reached++;
        if (nearest < 0 || target.distance(w.at(n)) < target.distance(w.at(nearest)))
            nearest = n;
    }
    const point p = w.at(nearest);
    std::ostringstream out;
    out << "the walk reaches " << reached << " feet points and stops " << target.distance(p)
        << " px short of " << target.name << " at " << p << " (route "
        << describe(w.route(parent, nearest)) << ");";
    const point sides[] = {
        {p.x + STEP, p.y}, {p.x - STEP, p.y}, {p.x, p.y + STEP}, {p.x, p.y - STEP}};
    for (const point& side : sides) {
        if (!w.inside(side))
            out << " " << side << ": the map's edge;";
        else if (field.refuses_step(side))
            out << " " << side << ": "
                << finding(environment, field.met((float)side.x, (float)side.y)) << ";";
    }
    return out.str();
}

/*
 * trees_met_by_missiles: the slots of the trees that missiles fired from the
 * feet points `feet` end on. Each missile comes from the fire button (the
 * game's own firing point and aim) with the pointer on the window, 239 px to
 * the player's right and from 238 px above to 238 px below his feet, every
 * 7 px, the camera centred on him within the map; so he fires to his right.
 * It then flies as the shot update flies it on this object map: a step a
 * pass until its probe meets anything, it leaves the map or it expires.
 * Monsters and other shots are left out.
 */
std::set<int> trees_met_by_missiles(level_one& world, probe_field& field,
                                    const std::vector<point>& feet)
{
    t_environment* environment = world.environment;
    const float width = (float)world.level->total_map_width;
    const float height = (float)world.level->total_map_height;
    std::set<int> lit;
    clear_keybuf();
    mouse_b = 1;
    for (const point& p : feet) {
        world.player->pos_x = (float)p.x;
        world.player->pos_y = (float)p.y;
        environment->view_pos_x =
            std::clamp(p.x - SCREEN_WIDTH / 2, 0, world.level->total_map_width - SCREEN_WIDTH);
        environment->view_pos_y =
            std::clamp(p.y - SCREEN_HEIGHT / 2, 0, world.level->total_map_height - SCREEN_HEIGHT);
        for (int dy = -238; dy <= 238; dy += 7) {
            mouse_x = p.x + 239 - environment->view_pos_x;
            mouse_y = p.y + dy - environment->view_pos_y;
            if (mouse_x < 0 || mouse_x >= SCREEN_WIDTH || mouse_y < 0 || mouse_y >= SCREEN_HEIGHT)
                continue;
            getkeys(environment);
            t_shot* shot = world.shot[0];
            if (shot == nullptr || shot->type != MISSILE)
                throw std::runtime_error("no missile fired from a feet point of the missile zone");
            for (int pass = 0; pass <= MISSILE_LIFETIME; pass++) {
                shot->pos_x = shot->pos_x + shot->mov_x;
                shot->pos_y = shot->pos_y + shot->mov_y;
                const t_test found = field.met(shot->pos_x, shot->pos_y);
                const bool left_map = shot->pos_x > width || shot->pos_x < 0 ||
                                      shot->pos_y > height || shot->pos_y < 0;
                if (found.type == 0 && !left_map)
                    continue;
                if (found.type == TREE && found.nb >= 0 && found.nb < ACTOR_SLOTS &&
                    world.tree[found.nb] != nullptr)
                    lit.insert((int)found.nb);
                break;
            }
            delete shot;
            world.shot[0] = nullptr;
            environment->current_number.shot = environment->current_number.shot - 1;
        }
    }
    mouse_b = 0;
    mouse_x = 0;
    mouse_y = 0;
    return lit;
}

/*
 * burn: lights the trees `lit` as a missile does (burn rate 5) and runs
 * passes until no tree burns any more, the fire spreading by the game's own
 * tree update. Returns the number of passes; throws if the fire never ends.
 */
int burn(level_one& world, const std::set<int>& lit)
{
    for (int slot : lit)
        world.tree[slot]->dps = 5;
    for (int passes = 1; passes <= 10000; passes++) {
        world.pass();
        bool burning = false;
        for (const t_tree* t : world.tree)
            burning = burning || (t != nullptr && t->dps != 0);
        if (!burning)
            return passes;
    }
    throw std::runtime_error("the fire never dies down");
}

// What one seed's level gives: the walk before the fire, the missiles, the
// fire, and the walk after it.
struct seed_survey {
    unsigned seed = 0;
    bool zone_reached = false;
    std::string zone_stop; // where the walk stops short of the missile zone
    bool goal_shut = false;
    std::string goal_leak; // the route into the goal before any fire
    int firing_points = 0;
    int ring_trees = 0; // both rings
    int lit = 0;
    int ring_burnt = 0;
    int row_burnt = 0;
    int passes = 0;
    bool goal_reached = false;
    std::string goal_stop; // where the walk from home after the fire stops short of the goal
};

/*
 * survey_seed: the level of a game seeded with `seed`: the walk from the
 * start before anything burns and, `through_the_fire`, the missiles fired
 * from the missile zone, the fire they light and the walk after it.
 */
seed_survey survey_seed(level_one& world, unsigned seed, bool through_the_fire)
{
    seed_survey s;
    s.seed = seed;
    s.ring_trees = world.set_up(seed);
    const int trees_before = world.environment->current_number.tree;
    std::vector<bool> stood(ACTOR_SLOTS);
    for (int slot = 0; slot < ACTOR_SLOTS; slot++)
        stood[slot] = world.tree[slot] != nullptr;

    probe_field field(world.environment->map);
    walk w(world.level->total_map_width, world.level->total_map_height);
    w.build(field);
    const point start = {START_X, START_Y};
    const std::vector<int> reached = w.from(start);
    int home = -1; // the reached feet point of the missile zone nearest its centre
    const point centre = {(missile_zone.x0 + missile_zone.x1) / 2,
                          (missile_zone.y0 + missile_zone.y1) / 2};
    for (int n = 0; n < w.nodes(); n++) {
        if (reached[n] < 0)
            continue;
        const point p = w.at(n);
        if (goal_zone.holds(p) && s.goal_leak.empty())
            s.goal_leak = describe(w.route(reached, n));
        if (missile_zone.holds(p) &&
            (home < 0 || std::hypot(p.x - centre.x, p.y - centre.y) <
                             std::hypot(w.at(home).x - centre.x, w.at(home).y - centre.y)))
            home = n;
    }
    s.goal_shut = s.goal_leak.empty();
    s.zone_reached = home >= 0;
    if (!s.zone_reached)
        s.zone_stop = stop_report(w, reached, missile_zone, world.environment, field);
    if (!s.zone_reached || !through_the_fire)
        return s;

    // Firing points: feet points of the missile zone he can walk to from home
    // and back, so he can go from one to the next; every second one each way
    // (20 px apart) keeps the survey short. Burning only frees steps, so after
    // the fire he still walks home from the last one.
    const std::vector<int> out = w.from(w.at(home));
    const std::vector<int> back = w.back_to(w.at(home));
    std::vector<point> firing;
    for (int n = 0; n < w.nodes(); n++) {
        const point p = w.at(n);
        if (out[n] >= 0 && back[n] >= 0 && missile_zone.holds(p) && p.x % (2 * STEP) == 0 &&
            p.y % (2 * STEP) == 0)
            firing.push_back(p);
    }
    s.firing_points = (int)firing.size();

    const std::set<int> lit = trees_met_by_missiles(world, field, firing);
    s.lit = (int)lit.size();
    s.passes = burn(world, lit);
    for (int slot = 0; slot < ACTOR_SLOTS; slot++)
        if (stood[slot] && world.tree[slot] == nullptr)
            (slot < s.ring_trees ? s.ring_burnt : s.row_burnt)++;
    if (trees_before - world.environment->current_number.tree != s.ring_burnt + s.row_burnt)
        throw std::runtime_error("the live tree count lies after the fire");

    field.survey();
    w.build(field);
    const std::vector<int> after = w.from(w.at(home));
    for (int n = 0; n < w.nodes() && !s.goal_reached; n++)
        s.goal_reached = after[n] >= 0 && goal_zone.holds(w.at(n));
    if (!s.goal_reached)
        s.goal_stop = stop_report(w, after, goal_zone, world.environment, field);
    return s;
}

/*
 * surveys: every seed's survey, `through_the_fire` or not, made once for all
 * the tests of this file; a survey through the fire also serves the tests
 * that need only the walk before it.
 */
const std::vector<seed_survey>& surveys(bool through_the_fire)
{
    static std::vector<seed_survey> walked;
    static std::vector<seed_survey> burnt;
    std::vector<seed_survey>& wanted = through_the_fire ? burnt : walked;
    if (!through_the_fire && !burnt.empty())
        return burnt;
    if (wanted.empty()) {
        level_one world;
        for (unsigned seed = 1; seed <= SEEDS; seed++)
            wanted.push_back(survey_seed(world, seed, through_the_fire));
    }
    return wanted;
}

TEST(level_one, the_start_reaches_the_missile_zone_whatever_the_random_row)
{
    for (const seed_survey& s : surveys(false))
        EXPECT_TRUE(s.zone_reached) << "seed " << s.seed << ": " << s.zone_stop;
}

TEST(level_one, the_ring_keeps_the_goal_shut_before_anything_burns)
{
    for (const seed_survey& s : surveys(false))
        EXPECT_TRUE(s.goal_shut) << "seed " << s.seed
                                 << ": the goal is open before any fire: " << s.goal_leak;
}

TEST(level_one, missiles_from_the_missile_zone_burn_a_way_to_the_goal)
{
    for (const seed_survey& s : surveys(true)) {
        if (!s.zone_reached) {
            ADD_FAILURE() << "seed " << s.seed << ": nothing is fired, the missile zone is out "
                          << "of reach";
            continue;
        }
        EXPECT_GT(s.lit, 0) << "seed " << s.seed << ": no missile from " << s.firing_points
                            << " firing points meets a tree";
        EXPECT_TRUE(s.goal_reached)
            << "seed " << s.seed << ": " << s.lit << " trees lit, " << s.ring_burnt << " of "
            << s.ring_trees << " ring trees and " << s.row_burnt << " row trees burnt in "
            << s.passes << " passes, yet " << s.goal_stop;
    }
}

} // namespace

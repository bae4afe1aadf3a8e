// Frame cost: the time of one whole pass of the frame loop (all ten steps,
// the drawing scan and the copy to a real 800x600 window included) on the
// real level 1 pictures, for five scenes:
//   idle       level 1 after its set-up, nothing burning;
//   fire       every tree of the set-up burning;
//   monsters   1000 monsters awake and chasing the player;
//   shots      1000 shots in flight;
//   all        the three heavy scenes at once.
// Each pass starts from the same scene: between passes (outside the timing)
// the actors are put back as they were, a monster spawned by an idle scene
// is taken away again and the player keeps full health, so that no lose
// request ends the scene. It prints each heavy scene's time as a ratio to
// the idle scene of the same run, then counts the heap allocations (operator
// new and malloc) of a pass that fires, spawns, converts and removes nothing.
// Needs an X display with a 24-bit screen (scripts/bench starts one).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "level_world.h"

// ---------------------------------------------------------------------------
// Allocation counting: every operator new and every malloc of the thread that
// runs the passes (Allegro's own background threads are not counted).

namespace {
std::atomic<long> allocations{0};
thread_local bool counted_thread = false;
}

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);

extern "C" void* malloc(size_t size)
{
    if (counted_thread)
        allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    if (counted_thread)
        allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
    if (counted_thread)
        allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

// The replaced operator new takes its memory from malloc, so free is the
// matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    void* pointer = malloc(size == 0 ? 1 : size);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void* pointer) noexcept
{
    free(pointer);
}

void operator delete[](void* pointer) noexcept
{
    free(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
    free(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
    free(pointer);
}

namespace {

enum scene_kind { IDLE, FIRE, MONSTERS, SHOTS, ALL };
const char* const scene_names[] = {"idle", "fire", "monsters", "shots", "all"};

// A scene on the real level: the set-up world plus its heavy parts, and the
// copies its actors are put back from between passes.
struct scene {
    explicit scene(scene_kind kind) : world(GROVEFIRE_PICTURES)
    {
        std::srand(1);
        world.set_up_level();
        if (kind == FIRE || kind == ALL)
            light_every_tree();
        if (kind == MONSTERS || kind == ALL)
            surround_player_with_monsters();
        if (kind == SHOTS || kind == ALL)
            fill_the_sky_with_shots();
        remember();
    }

    // Every tree of the set-up burning at the missile rate, already below 99.
    void light_every_tree()
    {
        for (t_tree* tree : world.tree)
            if (tree != nullptr) {
                tree->health = 90;
                tree->dps = 5;
                tree->spawnable = 0;
                tree->picture = world.type[2];
            }
    }

    // 1000 awake monsters on rings around the player, all within his reach.
    void surround_player_with_monsters()
    {
        const float px = world.player->pos_x;
        const float py = world.player->pos_y;
        int slot = 0;
        for (int ring = 1; slot < ACTOR_SLOTS; ring++) {
            const float radius = 12.0f * (float)ring;
            const int count = (int)(2 * 3.14159 * radius / 14.0f);
            for (int k = 0; k < count && slot < ACTOR_SLOTS; k++) {
                const double a = 2 * 3.14159265 * k / count;
                t_monster* monster =
                    new_monster(px + radius * (float)std::cos(a), py + radius * (float)std::sin(a),
                                1, world.type);
                monster->history[HISTORY_NOW].action.type = WANDERING;
                world.monster[slot++] = monster;
                world.environment->current_number.monster++;
            }
        }
    }

    // Whether a disc of `radius` around (x, y) of the object map is all black.
    bool open_ground(int x, int y, int radius)
    {
        for (int dy = -radius; dy <= radius; dy++)
            for (int dx = -radius; dx <= radius; dx++)
                if (dx * dx + dy * dy <= radius * radius &&
                    getpixel(world.environment->map, x + dx, y + dy) != makecol(0, 0, 0))
                    return false;
        return true;
    }

    // 1000 bullets flying east over open ground, 22 px apart, away from the
    // player and his monsters, so that no probe of a pass meets anything.
    void fill_the_sky_with_shots()
    {
        t_environment* e = world.environment;
        init(e);
        update_trees(e);
        for (t_tree* tree : world.tree)
            if (tree != nullptr)
                circlefill(e->map, (int)tree->pos_x, (int)tree->pos_y, TREE_RADIUS,
                           makecol(0, 255, 0));
        mouse_x = 799;
        mouse_y = 0;
        int slot = 0;
        for (int y = 30; y < e->level->total_map_height - 30 && slot < ACTOR_SLOTS; y += 22)
            for (int x = 30; x < e->level->total_map_width - 60 && slot < ACTOR_SLOTS; x += 22) {
                if (std::hypot(x - world.player->pos_x, y - world.player->pos_y) < 420)
                    continue;
                if (!open_ground(x, y, 12) || !open_ground(x + 15, y, 12))
                    continue;
                t_shot* shot = new_shot((float)x, (float)y, BULLET, e);
                shot->mov_x = 15;
                shot->mov_y = 0;
                shot->angle = 0;
                world.shot[slot++] = shot;
                e->current_number.shot++;
            }
        mouse_x = 0;
        init(e);
    }

    void remember()
    {
        player = *world.player;
        for (int i = 0; i < ACTOR_SLOTS; i++) {
            if (world.tree[i] != nullptr)
                trees.emplace(i, *world.tree[i]);
            if (world.monster[i] != nullptr)
                monsters.emplace(i, *world.monster[i]);
            if (world.shot[i] != nullptr)
                shots.emplace(i, *world.shot[i]);
        }
        counts = world.environment->current_number;
    }

    // Puts every actor back as the scene was built; a monster a pass spawned
    // (or a tree it made) is taken away, one it removed comes back.
    template <typename Actor>
    static void restore_table(Actor** table, const std::map<int, Actor>& saved)
    {
        for (int i = 0; i < ACTOR_SLOTS; i++) {
            auto found = saved.find(i);
            if (found == saved.end()) {
                delete table[i];
                table[i] = nullptr;
            } else if (table[i] == nullptr) {
                table[i] = new Actor(found->second);
            } else {
                *table[i] = found->second;
            }
        }
    }

    void restore()
    {
        *world.player = player;
        restore_table(world.tree, trees);
        restore_table(world.monster, monsters);
        restore_table(world.shot, shots);
        world.environment->current_number = counts;
        world.environment->action = {0, 0, 0, 0};
    }

    level_world world;
    t_player player;
    t_number counts;
    std::map<int, t_tree> trees;
    std::map<int, t_monster> monsters;
    std::map<int, t_shot> shots;
};

void run_scene(benchmark::State& state, scene_kind kind)
{
    scene s(kind);
    for (int i = 0; i < 5; i++) {
        play_pass(s.world.environment);
        s.restore();
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        play_pass(s.world.environment);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        s.restore();
    }
    state.counters["trees"] = s.world.environment->current_number.tree;
    state.counters["monsters"] = s.world.environment->current_number.monster;
    state.counters["shots"] = s.world.environment->current_number.shot;
}

// Median time per pass of each scene, the scenes taking turns in rounds of
// `passes` passes so that every scene runs under the same machine load.
std::vector<double> interleaved_medians(int rounds, int passes)
{
    std::vector<std::unique_ptr<scene>> scenes;
    for (int kind = IDLE; kind <= ALL; kind++)
        scenes.emplace_back(new scene((scene_kind)kind));
    std::vector<std::vector<double>> times(scenes.size());
    for (int round = 0; round < rounds; round++)
        for (size_t k = 0; k < scenes.size(); k++) {
            double total = 0;
            for (int n = 0; n < passes; n++) {
                const auto start = std::chrono::steady_clock::now();
                play_pass(scenes[k]->world.environment);
                const auto end = std::chrono::steady_clock::now();
                total += std::chrono::duration<double>(end - start).count();
                scenes[k]->restore();
            }
            times[k].push_back(total / passes);
        }
    std::vector<double> medians;
    for (std::vector<double>& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    while (!scenes.empty())
        scenes.pop_back(); // newest first: each world gives back the folder it entered from
    return medians;
}

// The allocations of one pass of a scene with a frame clock that spawns
// nothing, after a few passes to warm up.
long allocations_in_a_quiet_pass(scene_kind kind)
{
    scene s(kind);
    for (int i = 0; i < 3; i++) {
        play_pass(s.world.environment);
        s.restore();
    }
    while ((s.world.environment->clock + 1) % 10 == 0 || (s.world.environment->clock + 1) % 5 == 0)
        s.world.environment->clock++;
    const int before_counts[3] = {s.world.environment->current_number.tree,
                                  s.world.environment->current_number.monster,
                                  s.world.environment->current_number.shot};
    // The pass's steps one by one, to tell whose allocations they are.
    t_environment* e = s.world.environment;
    void (*const steps[])(t_environment*) = {scroll,         init,          update_trees,
                                             update_shots,   update_monsters, update_player,
                                             getkeys,        nullptr,       blit_frame,
                                             do_extern};
    const char* const step_names[] = {"scroll", "init", "update_trees", "update_shots",
                                      "update_monsters", "update_player", "getkeys",
                                      "display_bitmap_from_map", "blit_frame", "do_extern"};
    long counted = 0;
    std::string where;
    for (int i = 0; i < 10; i++) {
        const long before = allocations.load();
        if (steps[i] != nullptr)
            steps[i](e);
        else
            display_bitmap_from_map(e, e->displayed);
        const long step = allocations.load() - before;
        counted += step;
        if (step != 0)
            where += std::string(" ") + step_names[i] + " " + std::to_string(step);
    }
    std::printf("  %-9s %ld%s%s\n", scene_names[kind], counted, where.empty() ? "" : ":",
                where.c_str());
    if (before_counts[0] != s.world.environment->current_number.tree ||
        before_counts[1] != s.world.environment->current_number.monster ||
        before_counts[2] != s.world.environment->current_number.shot)
        std::printf("  (%s: the pass changed a live count)\n", scene_names[kind]);
    return counted;
}

} // namespace

int main(int argc, char** argv)
{
    counted_thread = true;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "the benchmark needs an X display (scripts/bench starts one)\n");
        return 1;
    }
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        std::fprintf(stderr, "Allegro did not start: %s\n", allegro_error);
        return 1;
    }
    install_timer();
    set_color_depth(desktop_color_depth());
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) != 0) {
        std::fprintf(stderr, "no 800x600 window: %s\n", allegro_error);
        return 1;
    }

    for (int kind = IDLE; kind <= ALL; kind++)
        benchmark::RegisterBenchmark(scene_names[kind],
                                     [kind](benchmark::State& state) {
                                         run_scene(state, (scene_kind)kind);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The ratios come from the scenes taking turns, which keeps them steady
    // on a loaded machine; the times above are each scene run on its own.
    const std::vector<double> medians = interleaved_medians(15, 20);
    std::printf("\nscenes taking turns, median of 15 rounds of 20 passes:\n");
    std::printf("scene      ms/pass   ratio to idle   limit\n");
    for (int kind = IDLE; kind <= ALL; kind++) {
        const char* limit = kind == IDLE ? "" : kind == ALL ? "2.0" : "1.5";
        std::printf("%-9s %8.3f   %13.2f   %5s\n", scene_names[kind], medians[kind] * 1000,
                    medians[kind] / medians[IDLE], limit);
    }
    std::printf("\nheap allocations in one pass that fires, spawns, converts and removes "
                "nothing:\n");
    for (int kind = IDLE; kind <= ALL; kind++)
        allocations_in_a_quiet_pass((scene_kind)kind);
    return 0;
}

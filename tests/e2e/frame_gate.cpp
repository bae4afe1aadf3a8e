// Preloaded into the game by the end-to-end harness (LD_PRELOAD); never part of the game.
//
// time(): answers with the seed in GROVEFIRE_E2E_SEED when it is set, so that the game's
// random draws (the level's random row, the spawns, each monster's speed) are the ones the
// test chose and printed, and a failing run can be played again exactly.
//
// load_bitmap(): every picture the game loads is counted and its path kept, so that the harness
// knows when the game left its frame loop for a screen that loads its own pictures. The first
// one (the title menu's, loaded once the window is open) starts the watcher: a thread of the
// gate's own that publishes Allegro's input state and the main thread's processor time every
// millisecond or so, for the screens that run no frame.
//
// rest(): the briefing rests 300 ms on each page before it polls the keys. Each rest of the
// game's main thread is counted, with what it asked and how long it lasted, and when the
// harness asks, the game waits inside it, the page drawn and on the screen, before the real rest
// begins: the harness can press and let go of keys there and know that the page's polling,
// which comes after the rest, sees only what is held when the rest is over.
//
// textout_ex(): the game prints its debug line once a pass, "mouse : ... || frame : N",
// after every rule of the pass has run and just before the frame goes on the screen. Seen
// there, the frame clock is published in the gate file named by GROVEFIRE_E2E_GATE, and when
// N has reached the harness's hold the game waits until the harness moves the hold on.
// Allegro's own thread goes on meanwhile, so that the keys and the pointer the harness sends
// are taken in and count from the next pass.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <allegro.h>

#include "frame_gate.h"

namespace {

e2e::FrameGate* open_gate()
{
    const char* path = std::getenv(e2e::frame_gate_variable);
    if (path == nullptr || *path == '\0')
        return nullptr;
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    void* shared = mmap(nullptr, sizeof(e2e::FrameGate), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return shared == MAP_FAILED ? nullptr : static_cast<e2e::FrameGate*>(shared);
}

e2e::FrameGate* gate()
{
    static e2e::FrameGate* const shared = open_gate();
    return shared;
}

// The game's main thread, known from its first picture on.
pthread_t main_thread;
clockid_t main_clock;
std::atomic<bool> main_known{false};

std::int64_t cpu_ns(clockid_t clock)
{
    timespec spent{};
    if (clock_gettime(clock, &spent) != 0)
        return -1;
    return std::int64_t(spent.tv_sec) * 1000000000 + spent.tv_nsec;
}

std::int64_t now_us()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void publish_input(e2e::FrameGate* shared)
{
    shared->mouse_x.store(mouse_x);
    shared->mouse_y.store(mouse_y);
    shared->mouse_b.store(mouse_b);
    for (int k = 0; k < KEY_MAX && k < e2e::gate_keys; ++k)
        shared->key[k].store(static_cast<std::uint8_t>(key[k] != 0));
}

// The watcher: Allegro's input state and the main thread's processor time, published about
// every millisecond for as long as the game runs.
void* watch(void* argument)
{
    auto* shared = static_cast<e2e::FrameGate*>(argument);
    const timespec nap{0, 1000000}; // 1 ms
    for (;;) {
        publish_input(shared);
        shared->main_cpu_ns.store(cpu_ns(main_clock));
        nanosleep(&nap, nullptr);
    }
    return nullptr;
}

// Called on the main thread at its first picture: from then on its input state and processor
// time are watched.
void start_watching(e2e::FrameGate* shared)
{
    main_thread = pthread_self();
    if (pthread_getcpuclockid(main_thread, &main_clock) != 0)
        return;
    main_known.store(true);
    shared->main_cpu_ns.store(cpu_ns(main_clock));
    publish_input(shared);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t watcher;
    pthread_create(&watcher, &attributes, watch, shared);
    pthread_attr_destroy(&attributes);
}

bool on_main_thread()
{
    return main_known.load() && pthread_equal(pthread_self(), main_thread);
}

// The frame clock of a debug line, or -1 when the text is something else.
long long frame_of(const char* text)
{
    static const char start[] = "mouse : ";
    static const char clock[] = "|| frame : ";
    if (text == nullptr || std::strncmp(text, start, sizeof start - 1) != 0)
        return -1;
    const char* at = std::strstr(text, clock);
    if (at == nullptr)
        return -1;
    return std::strtoll(at + sizeof clock - 1, nullptr, 10);
}

void wait_at(e2e::FrameGate* shared, long long frame, const char* text)
{
    // The frame before went to the X server as requests that may still wait in the game's
    // own connection: Allegro's vsync() synchronises with the server, so that a screenshot
    // taken while the game is held shows that frame whole.
    vsync();
    std::strncpy(shared->line, text, e2e::gate_line_size - 1);
    shared->line[e2e::gate_line_size - 1] = '\0';
    publish_input(shared);
    shared->held.store(frame);
    const timespec nap{0, 200000}; // 0.2 ms
    while (frame >= shared->hold.load()) {
        nanosleep(&nap, nullptr);
        publish_input(shared);
    }
    shared->held.store(-1);
}

} // namespace

extern "C" time_t time(time_t* where)
{
    const char* seed = std::getenv(e2e::seed_variable);
    time_t now;
    if (seed != nullptr && *seed != '\0') {
        now = static_cast<time_t>(std::strtoll(seed, nullptr, 10));
        if (e2e::FrameGate* shared = gate())
            shared->seeded.store(1);
    } else {
        timespec clock_now{};
        clock_gettime(CLOCK_REALTIME, &clock_now);
        now = clock_now.tv_sec;
    }
    if (where != nullptr)
        *where = now;
    return now;
}

extern "C" void textout_ex(BITMAP* bitmap, const FONT* f, const char* text, int x, int y,
                           int colour, int background)
{
    using Textout = void (*)(BITMAP*, const FONT*, const char*, int, int, int, int);
    static const Textout real = reinterpret_cast<Textout>(dlsym(RTLD_NEXT, "textout_ex"));
    if (e2e::FrameGate* shared = gate()) {
        const long long frame = frame_of(text);
        if (frame >= 0) {
            shared->printed.store(frame);
            if (frame >= shared->hold.load())
                wait_at(shared, frame, text);
        }
    }
    real(bitmap, f, text, x, y, colour, background);
}

extern "C" BITMAP* load_bitmap(const char* name, RGB* palette)
{
    using Load = BITMAP* (*)(const char*, RGB*);
    static const Load real = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "load_bitmap"));
    if (e2e::FrameGate* shared = gate()) {
        if (!main_known.load())
            start_watching(shared);
        std::strncpy(shared->loaded, name != nullptr ? name : "", e2e::gate_line_size - 1);
        shared->loaded[e2e::gate_line_size - 1] = '\0';
        shared->loads.fetch_add(1);
    }
    return real(name, palette);
}

extern "C" void rest(unsigned int milliseconds)
{
    using Rest = void (*)(unsigned int);
    static const Rest real = reinterpret_cast<Rest>(dlsym(RTLD_NEXT, "rest"));
    // Allegro rests inside its own calls too (while it sets up a window, in vsync()): only the
    // game's own rests, on its main thread, count.
    static const void* const allegro = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<void*>(real), &info) != 0 ? info.dli_fbase : nullptr;
    }();
    Dl_info caller{};
    const bool from_allegro = dladdr(__builtin_return_address(0), &caller) != 0 &&
                              caller.dli_fbase == allegro;
    e2e::FrameGate* shared = gate();
    if (shared == nullptr || !on_main_thread() || from_allegro) {
        real(milliseconds);
        return;
    }
    const std::int32_t number = shared->rests_begun.load() + 1;
    const bool kept = number <= e2e::gate_rests;
    if (kept) {
        shared->rest_asked_ms[number - 1].store(std::int32_t(milliseconds));
        shared->rest_lasted_us[number - 1].store(-1);
    }
    shared->rests_begun.store(number);
    if (number >= shared->rest_hold.load()) {
        vsync(); // the page drawn before the rest is on the screen whole (see wait_at)
        publish_input(shared);
        shared->rest_held.store(number);
        const timespec nap{0, 200000}; // 0.2 ms
        while (number >= shared->rest_hold.load())
            nanosleep(&nap, nullptr);
        shared->rest_held.store(0);
    }
    const std::int64_t began = now_us();
    real(milliseconds);
    if (kept)
        shared->rest_lasted_us[number - 1].store(now_us() - began);
    shared->rest_end_cpu_ns.store(cpu_ns(main_clock));
    shared->rests_ended.store(number);
}

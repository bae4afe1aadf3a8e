// End-to-end harness: runs the real game binary on a private X server, drives it with real X
// input (XTest) and reads what it shows (XGetImage) and prints (stdout, stderr).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "frame_gate.h"

struct _XDisplay;

namespace e2e {

using Millis = std::chrono::milliseconds;
using WindowId = unsigned long;  // an X window id; 0 is "no window"
using KeySymbol = unsigned long; // an X KeySym, e.g. XK_Escape from <X11/keysym.h>

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour);

// True when every channel of a and b differs by at most tolerance.
bool near(Rgb a, Rgb b, int tolerance);

// The colour the game leaves out when it draws a picture masked.
bool is_magenta(Rgb colour);

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// An RGB picture in memory: a screenshot of the game's window or a loaded picture file.
class Image {
public:
    Image() = default;
    Image(int width, int height, Rgb fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    Rgb rgb(int x, int y) const;
    void set(int x, int y, Rgb colour);
    // Row y as packed 0xRRGGBB values, for fast whole-image work.
    const std::uint32_t* row(int y) const { return pixels_.data() + std::size_t(y) * width_; }

    // Writes the image as PPM (for a ".ppm" path) or through ImageMagick's convert (".png").
    bool save(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Loads a BMP file through Allegro (at 32 bits). An empty image when the file cannot be read.
Image load_picture(const std::string& path);

// Writes the image as a 24-bit BMP file through Allegro, so every colour survives exactly.
bool save_picture(const Image& image, const std::string& path);

// The text as Allegro's built-in 8x8 font draws it, ink on paper: what the game's debug line
// looks like.
Image text_picture(const std::string& text, Rgb ink, Rgb paper);

struct Compare {
    int tolerance = 8;          // largest difference per channel still counted as a match
    double min_fraction = 0.98; // share of compared pixels that must match (the pointer hides some)
    std::vector<Rect> ignore;   // areas of the shot left out, e.g. around the pointer
};

// The share of the picture's non-magenta pixels, laid with its top-left corner at (x, y) of
// the shot, that the shot shows. Pixels outside the shot count as mismatches; 0 when no pixel
// is compared.
double match_fraction(const Image& shot, const Image& picture, int x, int y,
                      const Compare& compare = {});

// True when the shot shows the picture's non-magenta pixels at (x, y), per compare.
bool shows_picture(const Image& shot, const Image& picture, int x, int y = 0,
                   const Compare& compare = {});

// The square of side 2*radius+1 around a point: the area the pointer may cover.
Rect around(int x, int y, int radius = 24);

// How the game's process ended.
struct ExitStatus {
    bool finished = false; // false: it did not end in time and was killed
    bool exited = false;   // ended through exit(); code holds the status
    int code = -1;
    int signal = 0; // the signal that ended it, when it did not exit
    std::string describe() const;
};

// A private Xvfb server (1024x768, 24 bits unless asked otherwise) with one connection held by
// the harness.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { stop(); }

    // Starts the server and connects; false (with the reason in error()) on failure or timeout.
    bool start(const std::string& log_path, Millis timeout = Millis(60000), int depth = 24);
    void stop();

    const std::string& display_name() const { return name_; }
    _XDisplay* display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    _XDisplay* display_ = nullptr;
    std::string error_;
};

// The game binary running as a child process with its output captured to files.
class GameProcess {
public:
    GameProcess() = default;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess() { kill(); }

    // Starts binary in work_dir with exactly the given environment ("NAME=value" entries);
    // stdout and stderr go to the given files.
    bool start(const std::string& binary, const std::string& work_dir,
               const std::vector<std::string>& environment, const std::string& stdout_path,
               const std::string& stderr_path, std::string* error);

    bool started() const { return pid_ > 0; }
    // True while the process has not ended (reaps it when it has).
    bool running();
    // Waits for the end; kills the process when it does not end in time.
    ExitStatus wait_exit(Millis timeout);
    // Ends the process and its group at once, if it still runs.
    void kill();

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    bool ended_ = false;
    ExitStatus status_;
};

// The input the game reads from Allegro (its key table and the mouse state), as the frame gate
// saw it while the game was held.
struct GameInput {
    int mouse_x = 0;
    int mouse_y = 0;
    int mouse_b = 0;
    std::array<bool, 128> key{}; // indexed by Allegro's KEY_ codes
};

// Allegro's KEY_ code of the keys the tests press (arrows, Z Q S D, A, Escape, Enter, Space,
// the keypad's 5, + and -); -1 for any other.
int allegro_key(KeySymbol key);

// Reads a whole text file; empty when it does not exist.
std::string read_file(const std::string& path);

// A test fixture: a private X server, a scratch folder holding a copy of the picture tree, and
// the game started in that folder. Everything is torn down after each test; on a failure the
// last screenshot is kept under the build tree and the game's output is printed.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // --- the scratch folder -------------------------------------------------------------
    const std::string& scratch() const { return scratch_; }
    // The path of a picture file in the scratch copy, e.g. picture_path("menu/play.bmp").
    std::string picture_path(const std::string& relative) const;
    // The picture as the game would load it from the scratch copy.
    Image picture(const std::string& relative) const;
    // Deletes one file of the picture copy (fails the test when it does not exist).
    void remove_picture(const std::string& relative);
    // Deletes every file of the picture copy except those named (paths under picture/, or
    // folder prefixes such as "menu/").
    void keep_only_pictures(const std::vector<std::string>& keep);
    // Writes a crafted picture into the scratch copy, replacing the file there (fails the test
    // when it cannot be written).
    void write_picture(const std::string& relative, const Image& image);

    // --- the X server -------------------------------------------------------------------
    // The desktop's colour depth in bits; takes effect only when called before SetUp, that is
    // from a fixture's constructor.
    void use_screen_depth(int bits) { screen_depth_ = bits; }

    // --- the game's process -------------------------------------------------------------
    // Starts the game on the private X server (fatal failure when it cannot be started).
    void start_game();
    // Starts the game with DISPLAY set to display, or without DISPLAY when it is empty.
    void start_game_with_display(const std::optional<std::string>& display);
    bool game_running();
    // Waits for the game to end; on timeout kills it (-9) and fails the test.
    ExitStatus wait_exit(Millis timeout = Millis(10000));
    std::string game_stdout() const;
    std::string game_stderr() const;
    std::string game_output() const; // stdout followed by stderr

    // --- the game's frame clock ---------------------------------------------------------
    // Every game runs with the frame gate preloaded (frame_gate.h). Its random draws are
    // seeded with seed(): GROVEFIRE_E2E_SEED when the test run sets it, otherwise a seed drawn
    // for the test and printed, so that any run can be played again exactly.
    std::uint32_t seed() const { return seed_; }
    // Before start_game: a test whose outcome depends on the draws chooses them. A seed set
    // in GROVEFIRE_E2E_SEED still wins, so that other draws can be tried; one that is not a
    // whole number from 0 to 4294967295 fails the test before its game starts.
    void choose_seed(std::uint32_t seed);
    // Holds the game at the debug line of `frame` or of the first frame after it; 0 holds it
    // at its first frame. Called before start_game, it holds the game as soon as its frame
    // loop begins.
    void hold_at(std::int64_t frame);
    // Lets the game run free, held nowhere.
    void run_free();
    // The frame whose debug line the game is held at, or -1 while it runs. Held at frame n,
    // the game has run the rules of frame n and its window still shows frame n - 1.
    std::int64_t held_frame() const;
    // The frame the window of the held game shows: held_frame() - 1.
    std::int64_t shown_frame() const { return held_frame() - 1; }
    // Waits until the game is held; false when it ends or the limit runs out first.
    bool wait_held(Millis limit = Millis(60000));
    // Lets the held game run on by `frames` frames and waits until it is held again, so that
    // its window shows the last of them. False when it ends, when it opens a screen of its own
    // first (the pause screen, an end picture: it loads a picture), or when it is not held
    // again within the limit, which by default allows a slow machine a second a frame.
    bool run_frames(int frames, Millis limit = Millis(0));
    // Runs the held game `step` frames at a time and looks at its window after each run, until
    // `seen` holds for what the window shows. False when it does not within `frames` frames,
    // or when the game is not held again (see run_frames); the last look is last_screenshot().
    bool run_until(const std::function<bool(const Image&)>& seen, int frames, int step = 1);
    // For input taken in while the game is held at frame n: lets it run frame n + 1, whose
    // end-of-frame step serves what the input asked for, and waits until the window shows a
    // screen of the game's own (`shows` holds). False when the game runs on into frame n + 2
    // instead, ends, or the limit runs out.
    bool run_into_screen(const std::function<bool(const Image&)>& shows,
                         Millis limit = Millis(10000));
    // What the frame gate last saw, for a failure's message: the frame held or last printed,
    // and the last picture the game loaded.
    std::string gate_report() const;
    // The whole debug line of the held frame, with the fields beyond the window's right edge
    // (the monster count and the frame clock); empty while the game runs.
    std::string held_line() const;
    // Waits until the input the held game reads satisfies the predicate, so that what was
    // sent is taken in before the game runs on, and counts from its next frame.
    bool wait_input(const std::function<bool(const GameInput&)>& taken,
                    Millis limit = Millis(5000));
    // A key or the left button pressed or let go, and taken in by the held game.
    bool press_key(KeySymbol key);
    bool release_key(KeySymbol key);
    bool press_button();
    bool release_button();
    // The pointer moved to (x, y) of the window, and taken in by the held game.
    bool point_at(int x, int y);

    // --- the game's own screens ---------------------------------------------------------
    // The title menu, a briefing page, the pause screen and the end pictures run no frame:
    // each polls the held keys and the pointer in a loop of its own. The frame gate keeps the
    // input state those loops read, and the processor time of the game's main thread, current
    // at all times, so that a test knows what the screen has taken in and that it has polled
    // it for a while, however slowly the machine lets the game run.
    // The processor time a screen is given to poll an input before a test judges what it did
    // with it: a great many passes of its loop, on any machine.
    static constexpr Millis screen_poll{20};
    // The processor time a screen is given before a test judges that it stayed as it was: enough
    // for a wrong reaction to show (a frame run, a picture loaded, the game ended).
    static constexpr Millis screen_stay{100};
    // The pictures the game has loaded so far, and the frame of its last debug line (-1 before
    // any): a screen that stays open loads no picture and runs no frame.
    std::int32_t pictures_loaded() const;
    std::int64_t last_printed() const;
    // The input the game reads now, held or not.
    GameInput game_input() const;
    // Waits until the input the game reads satisfies the predicate; false when the game ends
    // first or the limit runs out.
    bool wait_taken(const std::function<bool(const GameInput&)>& taken,
                    Millis limit = Millis(5000));
    // The processor time the game's main thread has spent so far; negative before the game has
    // loaded its first picture.
    std::chrono::nanoseconds main_cpu() const;
    // Waits until the game's main thread has spent `spent` more processor time than at `since`
    // (by default: now). False when the game ends first or the limit runs out.
    bool let_screen_poll(Millis spent = screen_poll, Millis limit = Millis(30000),
                         std::chrono::nanoseconds since = std::chrono::nanoseconds(-1));
    // A key or a button pressed or let go on a screen of the game's own, and taken in: the
    // input the game reads shows it. True too when the game ended before it could be seen (a
    // key that ends the game); false when neither happens within the limit.
    bool screen_press(KeySymbol key, Millis limit = Millis(5000));
    bool screen_release(KeySymbol key, Millis limit = Millis(5000));
    bool screen_press_button(int button = 1, Millis limit = Millis(5000));
    bool screen_release_button(int button = 1, Millis limit = Millis(5000));
    // Pressed and taken in, held while the screen polls for screen_poll of the game's processor
    // time, then let go and taken in: a tap no screen can miss, however loaded the machine.
    bool screen_tap(KeySymbol key);
    bool screen_tap_button(int button = 1);
    // The pointer moved to (x, y) of the window, and taken in.
    bool screen_point(int x, int y);

    // --- the briefing's rests -----------------------------------------------------------
    // Each briefing page rests (Allegro's rest()) before it polls the keys. The gate counts the
    // rests of the game's main thread from 1 and can hold the game inside one, the page drawn
    // and on the screen, before the real rest begins.
    // Holds the game inside rest `number` or any later one; rest_nowhere lets it rest freely.
    // Called before start_game, it holds the game at its first rest.
    void hold_in_rest(std::int32_t number);
    // The rest the game is held in, or 0.
    std::int32_t held_rest() const;
    std::int32_t rests_begun() const;
    std::int32_t rests_ended() const;
    // Waits until the game is held inside rest `number`. False when it ends, begins another
    // rest, loads a picture (a screen of its own, or the game's set-up) or prints a debug line
    // first, or when the limit runs out.
    bool wait_in_rest(std::int32_t number, Millis limit = Millis(20000));
    // Lets the game held in rest `number` go on, to be held in the next one, and waits until
    // the rest has ended and the game's main thread has since spent `spent` processor time
    // polling the keys. False when the game ends first or the limit runs out.
    bool finish_rest(std::int32_t number, Millis spent = screen_poll, Millis limit = Millis(30000));
    // What rest `number` (from 1, up to the gate's count) asked, in milliseconds, and how long
    // it lasted in the game, in microseconds (-1 before it ended).
    int rest_asked(std::int32_t number) const;
    std::int64_t rest_lasted_us(std::int32_t number) const;

    // --- the game's window --------------------------------------------------------------
    // The viewable 800x600 top-level window now shown, or 0.
    WindowId find_window();
    // Waits for the game's window; 0 on timeout or when the game ends first.
    WindowId wait_window(Millis timeout = Millis(10000));
    // Waits for a viewable 800x600 window other than old.
    WindowId wait_new_window(WindowId old, Millis timeout = Millis(10000));

    // --- input: real X events through XTest ---------------------------------------------
    // Each action finds the window again and gives it the focus first; false when there is no
    // window to send to. The game reads held states: down and up hold across other steps, and
    // a tap is pressed and let go as the game takes it in (press_key, screen_tap and the like).
    bool move_pointer(int x, int y); // window coordinates
    bool key_down(KeySymbol key);
    bool key_up(KeySymbol key);
    bool button_down(int button = 1);
    bool button_up(int button = 1);

    // --- what the game shows ------------------------------------------------------------
    // A screenshot of the current window; empty when there is none.
    Image screenshot();
    // Polls screenshots until the predicate holds; false on timeout or when the game ends.
    bool wait_until(const std::function<bool(const Image&)>& predicate,
                    Millis timeout = Millis(10000), Millis poll = Millis(20));
    // The last screenshot taken by screenshot() or wait_until().
    const Image& last_screenshot() const { return last_shot_; }

    // Keeps a copy of an image beside the failure screenshots (for a test's own diagnosis).
    void save_for_diagnosis(const Image& image, const std::string& label) const;

private:
    // A press taken in, held while the screen polls, and a release taken in (sent even when the
    // press was not taken in, so that nothing stays held).
    bool tap_on_screen(const std::function<bool()>& press, const std::function<bool()>& release);
    bool focus(WindowId window);
    bool fake_key(KeySymbol key, bool down);
    bool fake_button(int button, bool down);
    std::string artefact_path(const std::string& label) const;

    int screen_depth_ = 24;
    std::uint32_t seed_ = 0;
    std::optional<std::uint32_t> given_seed_; // GROVEFIRE_E2E_SEED, when the run sets it
    FrameGate* gate_ = nullptr;
    XServer server_;
    GameProcess game_;
    std::string scratch_;
    Image last_shot_;
};

} // namespace e2e

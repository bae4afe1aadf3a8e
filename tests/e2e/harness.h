// End-to-end harness: runs the real game binary on a private X server, drives it with real X
// input (XTest) and reads what it shows (XGetImage) and prints (stdout, stderr).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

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
    bool start(const std::string& log_path, Millis timeout = Millis(15000), int depth = 24);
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
    // Stops the process and its group where they stand (true) or lets them go on (false).
    void freeze(bool frozen);

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    bool ended_ = false;
    bool frozen_ = false;
    ExitStatus status_;
};

// The slice a frozen game runs between two looks, kept to the game's pace: it doubles while
// nothing moved between two looks, and halves when the fastest actor moved further than wanted.
class Pace {
public:
    Pace(Millis shortest, Millis longest) : shortest_(shortest), longest_(longest), slice_(shortest)
    {
    }
    Millis slice() const { return slice_; }
    // How far the fastest actor followed moved between the last two looks (0 for none), and the
    // most wanted between two looks.
    void moved(double distance, double most)
    {
        if (distance <= 0)
            slice_ = std::min(longest_, slice_ * 2);
        else if (distance > most)
            slice_ = std::max(shortest_, slice_ / 2);
    }

private:
    Millis shortest_;
    Millis longest_;
    Millis slice_;
};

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
    // A test that reads many screenshots of moving actors freezes the game while it looks and
    // lets it run a slice between looks, so that however long a look takes on a loaded machine
    // only a slice's worth of frames passes between two screenshots. The game is let go again
    // before it is waited for or killed.
    void freeze_game();
    void thaw_game();
    // Lets the frozen game run for the slice, then freezes it again.
    void run_game_for(Millis slice);

    // --- the game's window --------------------------------------------------------------
    // The viewable 800x600 top-level window now shown, or 0.
    WindowId find_window();
    // Waits for the game's window; 0 on timeout or when the game ends first.
    WindowId wait_window(Millis timeout = Millis(10000));
    // Waits for a viewable 800x600 window other than old.
    WindowId wait_new_window(WindowId old, Millis timeout = Millis(10000));

    // --- input: real X events through XTest ---------------------------------------------
    // Each action finds the window again and gives it the focus first; false when there is no
    // window to send to. The game reads held states, so a tap holds the key or button down
    // for a while (a longer hold gives a "hold for N ms"); down/up hold across other steps.
    bool move_pointer(int x, int y); // window coordinates
    bool key_down(KeySymbol key);
    bool key_up(KeySymbol key);
    bool tap_key(KeySymbol key, Millis hold = Millis(60));
    bool button_down(int button = 1);
    bool button_up(int button = 1);
    bool tap_button(int button = 1, Millis hold = Millis(60));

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
    bool focus(WindowId window);
    bool fake_key(KeySymbol key, bool down);
    bool fake_button(int button, bool down);
    std::string artefact_path(const std::string& label) const;

    int screen_depth_ = 24;
    XServer server_;
    GameProcess game_;
    std::string scratch_;
    Image last_shot_;
};

} // namespace e2e

// End-to-end harness: private Xvfb, the game as a child process, XTest input, XGetImage
// screenshots and picture comparison through Allegro.
#include "harness.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <allegro.h>

#include "frame_gate.h"

// Xlib last: its macros (None, Bool, Status, True...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#ifndef GROVEFIRE_BINARY
#error "GROVEFIRE_BINARY must name the game binary"
#endif
#ifndef GROVEFIRE_PICTURES
#error "GROVEFIRE_PICTURES must name the generated picture tree"
#endif
#ifndef GROVEFIRE_FRAME_GATE
#error "GROVEFIRE_FRAME_GATE must name the frame gate library preloaded into the game"
#endif
#ifndef E2E_FAILURE_DIR
// Failure artefacts, such as last screenshots and images saved for diagnosis, go under this folder
// unless the build names another one; artefact_path creates it when it is needed.
#define E2E_FAILURE_DIR "/tmp/grovefire-e2e-failures"
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace e2e {

// ---------------------------------------------------------------------------------------
// Colours and images
// ---------------------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    // Prints a colour as "(r, g, b)" so that gtest messages can show the wanted and the seen
    // colour.
    return out << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

// Each channel is compared on its own, and a difference equal to the tolerance still counts as
// near. Example: (10,20,30) against (12,20,27) is near with tolerance 3, but not with tolerance 2,
// because blue differs by 3.
bool near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Pure magenta marks a transparent pixel in a reference picture, and match_fraction skips such
// pixels. Only an exact 255,0,255 counts; a colour close to magenta is compared like any other.
bool is_magenta(Rgb colour)
{
    return colour.r == 255 && colour.g == 0 && colour.b == 255;
}

// Packs a colour into one word as 0x00RRGGBB. Each channel is masked to its low 8 bits, so an
// out-of-range value wraps instead of clamping: 300 becomes 44. Example: (255,128,0) gives
// 0xFF8000.
static std::uint32_t pack(Rgb c)
{
    return (std::uint32_t(c.r & 255) << 16) | (std::uint32_t(c.g & 255) << 8) |
           std::uint32_t(c.b & 255);
}

// Holds width*height packed pixels row by row, each set to fill. The product is taken in size_t so
// that it cannot overflow int.
Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(std::size_t(width) * height, pack(fill))
{
}

// Nothing checks the bounds here, so x must be in [0,width) and y in [0,height). match_fraction
// checks shot coordinates before it reads.
Rgb Image::rgb(int x, int y) const
{
    std::uint32_t p = pixels_[std::size_t(y) * width_ + x];
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

// Uses the same row-major index as rgb, and the caller keeps the same bounds.
void Image::set(int x, int y, Rgb colour)
{
    pixels_[std::size_t(y) * width_ + x] = pack(colour);
}

// Writes a binary PPM. For a ".png" path it first writes the PPM beside it, converts it with
// ImageMagick's convert under a 30 s timeout, and removes the PPM only when that succeeds.
// Example: "dir/last.png" first writes "dir/last.ppm". An empty image is refused.
bool Image::save(const std::string& path) const
{
    if (empty())
        return false;
    // A name counts as PNG only when it is longer than ".png" and ends with it. Any other name
    // gets PPM bytes under the name as given.
    const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    const std::string ppm = png ? path.substr(0, path.size() - 4) + ".ppm" : path;
    {
        std::ofstream out(ppm, std::ios::binary);
        // The P6 header gives width, height and maxval 255, so each pixel follows as three raw
        // bytes in R, G, B order.
        out << "P6\n" << width_ << " " << height_ << "\n255\n";
        for (std::uint32_t p : pixels_) {
            const char bytes[3] = {char((p >> 16) & 255), char((p >> 8) & 255), char(p & 255)};
            out.write(bytes, 3);
        }
        // The stream is checked once, after all the writes. The inner block closes the file before
        // convert reads it.
        if (!out)
            return false;
    }
    if (!png)
        return true;
    // The command goes through the shell with both paths in single quotes. Its error output is
    // dropped, and a nonzero result from timeout or convert reports failure.
    const std::string command = "timeout 30 convert '" + ppm + "' '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false; // the .ppm stays for a look
    fs::remove(ppm);
    return true;
}

// Allegro without a system driver: enough to read BMP files and to draw on memory bitmaps.
static void ensure_allegro()
{
    // Initialises once per process; every later call returns at once. errno is handed to Allegro
    // as its errno pointer and atexit as its exit hook. No graphics mode is ever set, because only
    // memory bitmaps are used.
    static bool ready = false;
    if (ready)
        return;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    set_color_conversion(COLORCONV_TOTAL);
    ready = true;
}

// Reads each pixel with getpixel and splits it with the getr/getg/getb of the bitmap's own depth,
// so the Image holds plain 8-bit RGB whatever that depth is.
static Image from_bitmap(BITMAP* bitmap)
{
    const int depth = bitmap_color_depth(bitmap);
    Image image(bitmap->w, bitmap->h);
    for (int y = 0; y < bitmap->h; ++y)
        for (int x = 0; x < bitmap->w; ++x) {
            const int c = getpixel(bitmap, x, y);
            image.set(x, y, {getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c)});
        }
    return image;
}

// Returns an empty Image when the file cannot be loaded, and callers test empty(). For an 8-bit
// bitmap, the file's palette is selected while converting so that the depth-8 colour lookups use
// it; the previous palette is restored afterwards.
Image load_picture(const std::string& path)
{
    ensure_allegro();
    PALETTE palette;
    BITMAP* bitmap = load_bitmap(path.c_str(), palette);
    if (!bitmap)
        return {};
    if (bitmap_color_depth(bitmap) == 8)
        select_palette(palette);
    Image image = from_bitmap(bitmap);
    if (bitmap_color_depth(bitmap) == 8)
        unselect_palette();
    destroy_bitmap(bitmap);
    return image;
}

// Writes a 24-bit BMP through Allegro. Returns false for an empty image, for a bitmap that cannot
// be created, or when save_bmp fails. save_bmp takes a palette argument, so the current palette is
// passed.
bool save_picture(const Image& image, const std::string& path)
{
    if (image.empty())
        return false;
    ensure_allegro();
    BITMAP* bitmap = create_bitmap_ex(24, image.width(), image.height());
    if (!bitmap)
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Rgb c = image.rgb(x, y);
            putpixel(bitmap, x, y, makecol24(c.r, c.g, c.b));
        }
    PALETTE palette;
    get_palette(palette);
    const bool saved = save_bmp(path.c_str(), bitmap, palette) == 0;
    destroy_bitmap(bitmap);
    return saved;
}

// Draws text in Allegro's built-in font, ink on paper, into a bitmap exactly the size of the text.
// The result is a reference picture to look for on screen. The width is at least 1, so an empty
// string still gives a one-pixel-wide image.
Image text_picture(const std::string& text, Rgb ink, Rgb paper)
{
    ensure_allegro();
    const int w = std::max(1, text_length(font, text.c_str()));
    const int h = text_height(font);
    BITMAP* bitmap = create_bitmap_ex(32, w, h);
    clear_to_color(bitmap, makecol32(paper.r, paper.g, paper.b));
    textout_ex(bitmap, font, text.c_str(), 0, 0, makecol32(ink.r, ink.g, ink.b),
               makecol32(paper.r, paper.g, paper.b));
    Image image = from_bitmap(bitmap);
    destroy_bitmap(bitmap);
    return image;
}

// Places picture with its top-left corner at (x,y) in shot and returns the fraction of compared
// pixels that are near. Magenta pixels and pixels landing in an ignore rectangle are not compared.
// A pixel that falls off the shot counts as compared but not matched. Example: 100 pixels, 20
// magenta, 10 ignored, and 63 of the remaining 70 near gives 0.9.
double match_fraction(const Image& shot, const Image& picture, int x, int y, const Compare& compare)
{
    long compared = 0;
    long matched = 0;
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px) {
            const Rgb want = picture.rgb(px, py);
            if (is_magenta(want))
                continue;
            const int sx = x + px;
            const int sy = y + py;
            bool ignored = false;
            // Ignore rectangles are tested in shot coordinates, not picture coordinates.
            for (const Rect& r : compare.ignore)
                ignored = ignored || r.contains(sx, sy);
            if (ignored)
                continue;
            ++compared;
            if (sx >= 0 && sy >= 0 && sx < shot.width() && sy < shot.height() &&
                near(shot.rgb(sx, sy), want, compare.tolerance))
                ++matched;
        }
    // A picture with nothing left to compare gives 0, so an all-magenta picture never counts as
    // shown.
    return compared == 0 ? 0.0 : double(matched) / double(compared);
}

bool shows_picture(const Image& shot, const Image& picture, int x, int y, const Compare& compare)
{
    // An empty shot, taken when no game window was found, never shows any picture.
    return !shot.empty() && match_fraction(shot, picture, x, y, compare) >= compare.min_fraction;
}

Rect around(int x, int y, int radius)
{
    // Returns the square of side 2*radius+1 centred on (x,y). Example: radius 2 at (10,10) covers
    // x and y from 8 to 12, with width and height 5.
    return {x - radius, y - radius, 2 * radius + 1, 2 * radius + 1};
}

std::string ExitStatus::describe() const
{
    std::ostringstream out;
    // There are three cases. finished is false when wait_exit gave up and killed the game.
    // Otherwise the status is either an exit code, or a signal number with the name strsignal
    // gives it.
    if (!finished)
        out << "did not end in time (killed)";
    else if (exited)
        out << "exited with status " << code;
    else
        out << "killed by signal " << signal << " (" << strsignal(signal) << ")";
    return out.str();
}

std::string read_file(const std::string& path)
{
    // Returns the whole file byte for byte. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---------------------------------------------------------------------------------------
// X errors: recorded, never fatal (windows come and go while the game changes mode).
// ---------------------------------------------------------------------------------------

static int g_x_error = 0;

static int record_x_error(Display*, XErrorEvent* event)
{
    // Installed as Xlib's error handler. It keeps only the code of the latest error and returns 0,
    // so Xlib carries on instead of ending the test process. ErrorTrap reads the code through
    // g_x_error.
    g_x_error = event->error_code;
    return 0;
}

// Collects the X errors of a group of requests.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display)
    {
        // Syncing first makes errors from earlier requests arrive before the code is cleared, so
        // they are not charged to this group.
        XSync(display_, False);
        g_x_error = 0;
    }
    bool failed()
    {
        // XSync makes the server answer every request sent since construction, so any error they
        // caused has reached record_x_error before the check. All traps share one global, so traps
        // are used one after another, as focus and move_pointer do.
        XSync(display_, False);
        return g_x_error != 0;
    }

private:
    Display* display_;
};

static void sleep_for(Millis time)
{
    std::this_thread::sleep_for(time);
}

// Makes a child process die with the test process, even when the test is killed.
static void die_with_parent(pid_t parent)
{
    // The kernel sends SIGKILL when the parent dies. If the parent died between fork and prctl,
    // the child has already been reparented and getppid differs, so it exits at once instead of
    // living on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
}

// ---------------------------------------------------------------------------------------
// XServer
// ---------------------------------------------------------------------------------------

bool XServer::start(const std::string& log_path, Millis timeout, int depth)
{
    // Waiting for the display report and connecting to it share this one deadline.
    const auto deadline = Clock::now() + timeout;
    int fds[2];
    // Xvfb writes its display number and a newline to the fd given with -displayfd. O_CLOEXEC
    // keeps both pipe ends out of other children; the child clears the flag on the write end
    // alone.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + strerror(errno);
        return false;
    }
    // The log may fail to open and give -1. The server's output then goes to the test process's
    // own stdout and stderr.
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const std::string fd_text = std::to_string(fds[1]);
    const std::string geometry = "1024x768x" + std::to_string(depth);
    // -displayfd lets Xvfb pick a free display number itself, so tests running in parallel do not
    // collide. -noreset keeps the server as it is when its last client disconnects, and -nolisten
    // tcp keeps it local.
    const char* argv[] = {"Xvfb",           "-displayfd", fd_text.c_str(), "-screen",  "0",
                          geometry.c_str(), "-nolisten",  "tcp",           "-noreset", nullptr};
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        die_with_parent(parent);
        // Clears close-on-exec on the write end only, so that it survives execvp into Xvfb.
        fcntl(fds[1], F_SETFD, 0);
        dup2(devnull, 0);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execvp(argv[0], const_cast<char**>(argv));
        // Reached only when execvp fails; the 127 then appears as the child's exit status.
        _exit(127);
    }
    // The parent closes its write end so that, if Xvfb dies, read sees end of file instead of
    // waiting for the deadline.
    close(fds[1]);
    if (log >= 0)
        close(log);
    if (devnull >= 0)
        close(devnull);
    if (pid_ < 0) {
        close(fds[0]);
        error_ = std::string("fork: ") + strerror(errno);
        return false;
    }

    std::string number;
    // The number may arrive over several reads, so reading goes on until a newline appears. Each
    // poll waits only for the time left before the deadline.
    while (number.find('\n') == std::string::npos) {
        const int left = int(std::chrono::duration_cast<Millis>(deadline - Clock::now()).count());
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            error_ = "Xvfb did not report its display within " + std::to_string(timeout.count()) +
                     " ms (see " + log_path + ")";
            break;
        }
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            error_ = "Xvfb ended before reporting its display (see " + log_path + ")";
            break;
        }
        number.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    // On a timeout or an early end, error_ is already set, and stop() ends and reaps the server.
    if (number.find('\n') == std::string::npos) {
        stop();
        return false;
    }
    // Drops the newline and everything after it: "1\n" gives the display name ":1".
    number.erase(number.find('\n'));
    name_ = ":" + number;

    // Installed before connecting so that errors from every later request on this display are
    // recorded instead of ending the process.
    XSetErrorHandler(record_x_error);
    // Retries every 50 ms until the connection succeeds or the shared deadline passes.
    while (!(display_ = XOpenDisplay(name_.c_str()))) {
        if (Clock::now() > deadline) {
            error_ = "cannot connect to Xvfb at " + name_;
            stop();
            return false;
        }
        sleep_for(Millis(50));
    }
    // Marks the X connection close-on-exec so that the game, started later, does not inherit the
    // harness's socket.
    fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
    int event_base, error_base, major, minor;
    // Every faked key, button and pointer motion goes through XTEST, so a server without it cannot
    // be used.
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
        error_ = "Xvfb at " + name_ + " has no XTEST extension";
        stop();
        return false;
    }
    return true;
}

void XServer::stop()
{
    // Once display_ is null and pid_ is -1, a repeated call does nothing. The server gets SIGTERM
    // and is polled every 10 ms for up to 5 s, then gets SIGKILL and a blocking wait, so it is
    // always reaped.
    if (display_) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + Millis(5000);
        int status;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            sleep_for(Millis(10));
        }
        pid_ = -1;
    }
}

// ---------------------------------------------------------------------------------------
// GameProcess
// ---------------------------------------------------------------------------------------

bool GameProcess::start(const std::string& binary, const std::string& work_dir,
                        const std::vector<std::string>& environment, const std::string& stdout_path,
                        const std::string& stderr_path, std::string* error)
{
    // argv holds only the binary. envp holds only the given entries, and nothing comes from the
    // test process's environment. The pointers stay valid because binary and environment outlive
    // execve.
    std::vector<char*> argv{const_cast<char*>(binary.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The child writes errno to the report pipe if chdir, dup2 or execve fails. A successful
    // execve closes the O_CLOEXEC write end, so the parent then reads end of file instead.
    int report[2];
    if (out < 0 || err < 0 || devnull < 0 || pipe2(report, O_CLOEXEC) != 0) {
        *error = std::string("cannot prepare the game's output files: ") + strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Gives the game its own process group, set in both child and parent so that it exists
        // whichever of them runs first. kill() signals the whole group, so processes the game
        // starts die too.
        setpgid(0, 0);
        die_with_parent(parent);
        // failure keeps the errno of the first step that failed.
        int failure = 0;
        if (chdir(work_dir.c_str()) != 0 || dup2(devnull, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0)
            failure = errno;
        else {
            execve(argv[0], argv.data(), envp.data());
            failure = errno;
        }
        // The result of write is not needed, because the child exits on the next line either way.
        ssize_t ignored = write(report[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
    close(out);
    close(err);
    close(devnull);
    close(report[1]);
    if (pid_ < 0) {
        close(report[0]);
        *error = std::string("fork: ") + strerror(errno);
        return false;
    }
    setpgid(pid_, pid_);
    // A fresh process: reap must collect it again.
    ended_ = false;

    // Waits up to 10 s for the child's report. Only a full errno read means the start failed. End
    // of file at exec, or a timeout, counts as a start.
    int failure = 0;
    pollfd p{report[0], POLLIN, 0};
    ssize_t n = 0;
    if (poll(&p, 1, 10000) > 0)
        n = read(report[0], &failure, sizeof failure);
    close(report[0]);
    if (n == ssize_t(sizeof failure)) {
        *error = "cannot start " + binary + ": " + strerror(failure);
        // Collects the child, which ends with _exit(127). pid_ -1 then makes started() false.
        reap(true);
        pid_ = -1;
        return false;
    }
    return true;
}

bool GameProcess::reap(bool block)
{
    // Collects the exit status once. Returns true when the process has ended or was never started.
    // With block false, a waitpid result of 0 means it still runs. A waitpid error also marks it
    // ended but leaves status_ as it was.
    if (ended_ || pid_ <= 0)
        return true;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == 0)
        return false;
    ended_ = true;
    if (r == pid_) {
        status_.finished = true;
        // code is -1 after a signal, and signal is 0 after a normal exit.
        status_.exited = WIFEXITED(status);
        status_.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        status_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return true;
}

bool GameProcess::running()
{
    // Polls reap without blocking, so each call also collects the status as soon as the game has
    // ended.
    return started() && !reap(false);
}

ExitStatus GameProcess::wait_exit(Millis timeout)
{
    // Without a started game this returns a default ExitStatus. Otherwise it polls every 10 ms. On
    // timeout it kills the game, then stores and returns a status with finished false, so
    // describe() reports that the game did not end in time.
    if (!started())
        return {};
    const auto deadline = Clock::now() + timeout;
    while (!reap(false)) {
        if (Clock::now() > deadline) {
            kill();
            ExitStatus killed;
            killed.finished = false;
            status_ = killed;
            return killed;
        }
        sleep_for(Millis(10));
    }
    return status_;
}

void GameProcess::kill()
{
    // Signals the whole process group through the negative pid, and the process itself, then reaps
    // with blocking so that no zombie is left and status_ records the signal.
    if (!started() || ended_)
        return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    reap(true);
}

// ---------------------------------------------------------------------------------------
// GameTest: folders and process
// ---------------------------------------------------------------------------------------

// A seed given in GROVEFIRE_E2E_SEED: the whole text must be a number the game's srand()
// takes, so that a slip of the keyboard is said rather than played as some other seed.
static std::optional<std::uint32_t> parse_seed(const std::string& text)
{
    // from_chars reads decimal digits only, with no sign or spaces. stop != end rejects trailing
    // text such as "12a", and a value above the uint32 range sets an error: "4294967296" gives
    // nullopt, "42" gives 42.
    std::uint32_t seed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seed);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return seed;
}

void GameTest::SetUp()
{
    // An empty variable counts as unset. A failing ASSERT ends SetUp at once.
    const char* given = std::getenv(seed_variable);
    if (given != nullptr && *given != '\0') {
        given_seed_ = parse_seed(given);
        ASSERT_TRUE(given_seed_) << seed_variable << "=\"" << given
                                 << "\" is not a seed: give a whole number from 0 to 4294967295";
    }

    // mkdtemp replaces the XXXXXX and creates the folder. Each test gets its own scratch folder
    // for pictures, logs, the gate file and the game's output, and TearDown removes it.
    char pattern[] = "/tmp/grovefire-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr) << "mkdtemp: " << strerror(errno);
    scratch_ = pattern;

    const fs::path pictures(GROVEFIRE_PICTURES);
    ASSERT_TRUE(fs::is_directory(pictures))
        << "no picture tree at " << pictures << " (build the 'pictures' target)";
    std::error_code ec;
    // The game runs in scratch_ and reads this copy, so tests can remove or rewrite pictures
    // without touching the built tree.
    fs::copy(pictures, fs::path(scratch_) / "picture", fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << "cannot copy " << pictures << ": " << ec.message();

    // A limit only: a loaded machine may take many seconds to start a server (Xvfb compiles
    // its keymap with xkbcomp as it starts).
    ASSERT_TRUE(server_.start(scratch_ + "/xvfb.log", Millis(60000), screen_depth_))
        << server_.error() << "; it printed:\n"
        << read_file(scratch_ + "/xvfb.log");

    // The frame gate's file, shared with the game, and the seed of its random draws.
    const std::string gate_path = scratch_ + "/frame-gate";
    // The game's preloaded gate library finds this file through the path start_game puts in its
    // environment.
    const int fd = open(gate_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << "cannot create " << gate_path << ": " << strerror(errno);
    // The file is sized to one FrameGate. ftruncate fills it with zeros, so each field not set
    // below starts at 0. After mmap the fd can be closed and the MAP_SHARED mapping stays.
    const bool sized = ftruncate(fd, sizeof(FrameGate)) == 0;
    void* shared = sized
                       ? mmap(nullptr, sizeof(FrameGate), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    close(fd);
    ASSERT_NE(shared, MAP_FAILED) << "cannot map " << gate_path << ": " << strerror(errno);
    gate_ = static_cast<FrameGate*>(shared);
    // -1 means nothing has been printed or held yet, and the hold targets are set to the harness's
    // values for no hold, so the game starts unheld.
    gate_->printed.store(-1);
    gate_->held.store(-1);
    gate_->hold.store(hold_nowhere);
    gate_->main_cpu_ns.store(-1);
    gate_->rest_hold.store(rest_nowhere);

    // Each run draws a fresh seed; choose_seed lets a seed given in the environment take its
    // place.
    seed_ = std::random_device()();
    choose_seed(seed_);
}

void GameTest::choose_seed(std::uint32_t seed)
{
    // The given seed always wins, so a test that calls choose_seed with a fixed seed still replays
    // the seed named in the environment.
    seed_ = given_seed_.value_or(seed);
}

void GameTest::TearDown()
{
    const std::string output = game_output();
    // A sanitizer report in either output fails the test, even when every other check passed.
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
        EXPECT_EQ(output.find(report), std::string::npos)
            << "the game reported \"" << report << "\"";

    // On failure, saves the last screenshot under the failure folder and prints the game's output
    // for diagnosis.
    if (HasFailure()) {
        if (!last_shot_.empty()) {
            const std::string path = artefact_path("last");
            if (last_shot_.save(path))
                std::cout << "[ e2e ] last screenshot: " << path << "\n";
        }
        std::cout << "[ e2e ] game stdout:\n"
                  << game_stdout() << "\n[ e2e ] game stderr:\n"
                  << game_stderr() << "\n";
    }
    // Kills the game before unmapping the gate and stopping the server. gate_ is still null if
    // SetUp ended before mapping it.
    game_.kill();
    if (gate_) {
        munmap(gate_, sizeof(FrameGate));
        gate_ = nullptr;
    }
    server_.stop();
    // GROVEFIRE_E2E_KEEP set to any value keeps the scratch folder for inspection.
    if (!scratch_.empty() && !std::getenv("GROVEFIRE_E2E_KEEP")) {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
}

std::string GameTest::artefact_path(const std::string& label) const
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Builds "Suite.Test.label.png" and replaces '/' with '_', because parameterised gtest names
    // contain slashes. Example: suite "Menu/P", test "Opens/0" and label "last" give
    // "Menu_P.Opens_0.last.png".
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + label;
    std::replace(name.begin(), name.end(), '/', '_');
    std::error_code ec;
    fs::create_directories(E2E_FAILURE_DIR, ec);
    return std::string(E2E_FAILURE_DIR) + "/" + name + ".png";
}

void GameTest::save_for_diagnosis(const Image& image, const std::string& label) const
{
    const std::string path = artefact_path(label);
    // Prints the path only when the image was written; an empty image writes nothing.
    if (image.save(path))
        std::cout << "[ e2e ] " << label << ": " << path << "\n";
}

std::string GameTest::picture_path(const std::string& relative) const
{
    return scratch_ + "/picture/" + relative;
}

Image GameTest::picture(const std::string& relative) const
{
    return load_picture(picture_path(relative));
}

void GameTest::remove_picture(const std::string& relative)
{
    std::error_code ec;
    // A picture that is already missing fails the test, so a misspelt name does not go unnoticed.
    EXPECT_TRUE(fs::remove(picture_path(relative), ec))
        << "no picture " << relative << " to remove";
}

void GameTest::keep_only_pictures(const std::vector<std::string>& keep)
{
    // Deletes every file under the copied tree except those named in keep. An entry ending in '/'
    // keeps everything under that folder, and any other entry must match a relative path exactly.
    // Example: "menu/" keeps "menu/a.bmp" and "menu/x/b.bmp" but not "menus/c.bmp". Each entry
    // that matched nothing fails the test.
    const fs::path root = fs::path(scratch_) / "picture";
    std::vector<bool> used(keep.size(), false);
    std::vector<fs::path> doomed;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory())
            continue;
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        bool kept = false;
        for (std::size_t i = 0; i < keep.size(); ++i) {
            const std::string& k = keep[i];
            const bool folder = !k.empty() && k.back() == '/';
            if (relative == k || (folder && relative.compare(0, k.size(), k) == 0)) {
                kept = true;
                used[i] = true;
            }
        }
        if (!kept)
            doomed.push_back(entry.path());
    }
    // Files are removed only after the walk, so deletion does not disturb the directory iterator.
    for (const fs::path& path : doomed)
        fs::remove(path);
    for (std::size_t i = 0; i < keep.size(); ++i)
        EXPECT_TRUE(used[i]) << "the picture tree has nothing at " << keep[i];
}

void GameTest::write_picture(const std::string& relative, const Image& image)
{
    EXPECT_TRUE(save_picture(image, picture_path(relative))) << "cannot write " << relative;
}

void GameTest::start_game()
{
    start_game_with_display(server_.display_name());
}

// Builds the game's environment from scratch. A nullopt display leaves DISPLAY unset, so the game
// starts without an X server to reach.
void GameTest::start_game_with_display(const std::optional<std::string>& display)
{
    // A PATH without xmessage: the game's message box prints on stdout instead.
    std::vector<std::string> environment{"PATH=/usr/local/bin:/nonexistent"};
    if (display)
        environment.push_back("DISPLAY=" + *display);
    // Only these three variables pass through from the test's environment, and only when they are
    // set.
    for (const char* name : {"HOME", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    // The frame gate comes before the sanitizer runtime of a sanitized game, which would
    // otherwise refuse to start.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The given ASAN_OPTIONS, if any, are kept and verify_asan_link_order=0 is appended after a
    // ':'.
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0");
    environment.push_back(std::string("LD_PRELOAD=") + GROVEFIRE_FRAME_GATE);
    // Passes the shared gate file's path and the seed to the game under the harness's variable
    // names.
    environment.push_back(std::string(frame_gate_variable) + "=" + scratch_ + "/frame-gate");
    environment.push_back(std::string(seed_variable) + "=" + std::to_string(seed_));
    std::cout << "[ e2e ] the game's random draws are seeded with " << seed_ << "; "
              << seed_variable << "=" << seed_ << " plays them again\n";
    std::string error;
    // The work folder is scratch_, so relative picture paths in the game resolve into the copied
    // tree.
    ASSERT_TRUE(game_.start(GROVEFIRE_BINARY, scratch_, environment, scratch_ + "/stdout.txt",
                            scratch_ + "/stderr.txt", &error))
        << error;
}

bool GameTest::game_running()
{
    return game_.running();
}

ExitStatus GameTest::wait_exit(Millis timeout)
{
    // On timeout, game_.wait_exit has already killed the game, and the expectation fails the test.
    const ExitStatus status = game_.wait_exit(timeout);
    EXPECT_TRUE(status.finished) << "the game did not end within " << timeout.count() << " ms";
    return status;
}

std::string GameTest::game_stdout() const
{
    return read_file(scratch_ + "/stdout.txt");
}
std::string GameTest::game_stderr() const
{
    return read_file(scratch_ + "/stderr.txt");
}
std::string GameTest::game_output() const
{
    return game_stdout() + game_stderr();
}

// ---------------------------------------------------------------------------------------
// GameTest: the frame gate
// ---------------------------------------------------------------------------------------

void GameTest::hold_at(std::int64_t frame)
{
    // The gate stops the game when it reaches this frame, and held then reports that frame number.
    gate_->hold.store(frame);
}

void GameTest::run_free()
{
    gate_->hold.store(hold_nowhere);
}

std::int64_t GameTest::held_frame() const
{
    // -1 while the game is not held at a frame.
    return gate_->held.load();
}

bool GameTest::wait_held(Millis limit)
{
    const auto deadline = Clock::now() + limit;
    // Polls every millisecond until the game is held. Returns false when the game ends or the
    // limit passes.
    while (gate_->held.load() < 0) {
        if (!game_.running() || Clock::now() > deadline)
            return false;
        sleep_for(Millis(1));
    }
    return true;
}

bool GameTest::run_frames(int frames, Millis limit)
{
    // Moves the hold target the given number of frames past the held frame, then waits until held
    // reaches it. A change in the load count during the wait also returns false. A limit of 0 or
    // less means 10 s plus 1 s per frame: 5 frames gives 15 s.
    const std::int64_t from = gate_->held.load();
    if (from < 0 || frames <= 0) {
        ADD_FAILURE() << "run_frames(" << frames << ") needs a held game and frames to run; "
                      << gate_report();
        return false;
    }
    if (limit <= Millis(0))
        limit = Millis(10000) + Millis(1000) * frames;
    const std::int64_t to = from + frames;
    const std::int32_t loads = gate_->loads.load();
    gate_->hold.store(to);
    const auto deadline = Clock::now() + limit;
    while (gate_->held.load() != to) {
        if (!game_.running() || gate_->loads.load() != loads || Clock::now() > deadline)
            return false;
        sleep_for(Millis(1));
    }
    return true;
}

bool GameTest::run_until(const std::function<bool(const Image&)>& seen, int frames, int step)
{
    for (int ran = 0; ran < frames;) {
        // Runs in batches of step frames and takes a screenshot after each batch, until seen
        // accepts one or all frames have run. Example: frames 10 and step 4 give batches of 4, 4
        // and 2.
        const int now = std::min(step, frames - ran);
        if (!run_frames(now))
            return false;
        ran += now;
        const Image shot = screenshot();
        if (!shot.empty() && seen(shot))
            return true;
    }
    return false;
}

bool GameTest::run_into_screen(const std::function<bool(const Image&)>& shows, Millis limit)
{
    const std::int64_t from = gate_->held.load();
    if (from < 0) {
        ADD_FAILURE() << "run_into_screen needs a held game; " << gate_report();
        return false;
    }
    // Lets the game run toward two frames past the held one, looking for a screen shown between
    // frames. A shot counts only while held is negative, that is while the game is not stopped at
    // a frame.
    gate_->hold.store(from + 2);
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (gate_->held.load() == from + 2)
            return false; // two frames ran, and no screen of the game's own came between
        const Image shot = screenshot();
        if (!shot.empty() && gate_->held.load() < 0 && shows(shot))
            return true;
        if (!game_.running() || Clock::now() > deadline)
            return false;
        sleep_for(Millis(5));
    }
}

std::string GameTest::gate_report() const
{
    std::ostringstream out;
    // Sums up the gate's state in one line for failure messages.
    const std::int64_t held = gate_->held.load();
    if (held >= 0)
        out << "the game is held at frame " << held;
    else if (gate_->printed.load() >= 0)
        out << "the game runs; its last debug line was of frame " << gate_->printed.load();
    else
        out << "the game has printed no debug line yet";
    if (gate_->loads.load() > 0)
        out << "; the last picture it loaded was "
            << std::string(gate_->loaded, strnlen(gate_->loaded, gate_line_size));
    if (gate_->rests_begun.load() > 0) {
        out << "; it began " << gate_->rests_begun.load() << " rests and ended "
            << gate_->rests_ended.load();
        if (gate_->rest_held.load() > 0)
            out << ", and is held inside rest " << gate_->rest_held.load();
    }
    return out.str();
}

std::string GameTest::held_line() const
{
    // Empty while the game is not held; otherwise the text the gate kept for the held frame.
    if (gate_->held.load() < 0)
        return {};
    return std::string(gate_->line, strnlen(gate_->line, gate_line_size));
}

bool GameTest::wait_input(const std::function<bool(const GameInput&)>& taken, Millis limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // Input counts only while the game is held at a frame; callers use this for the frame
        // loop.
        if (gate_->held.load() >= 0 && taken(game_input()))
            return true;
        if (!game_.running() || Clock::now() > deadline)
            return false;
        sleep_for(Millis(1));
    }
}

// ---------------------------------------------------------------------------------------
// GameTest: the game's own screens
// ---------------------------------------------------------------------------------------

std::int32_t GameTest::pictures_loaded() const
{
    return gate_->loads.load();
}

std::int64_t GameTest::last_printed() const
{
    return gate_->printed.load();
}

GameInput GameTest::game_input() const
{
    GameInput input;
    // Each field is a separate atomic load, so the snapshot may mix moments if the game changes
    // its input between them.
    input.mouse_x = gate_->mouse_x.load();
    input.mouse_y = gate_->mouse_y.load();
    input.mouse_b = gate_->mouse_b.load();
    for (int k = 0; k < gate_keys; ++k)
        input.key[std::size_t(k)] = gate_->key[k].load() != 0;
    return input;
}

bool GameTest::wait_taken(const std::function<bool(const GameInput&)>& taken, Millis limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // main_cpu_ns stays negative until the gate watches the game's main thread, and until then
        // nothing counts as taken. Used for the game's own screens outside the frame loop.
        if (gate_->main_cpu_ns.load() >= 0 && taken(game_input()))
            return true;
        if (!game_.running() || Clock::now() > deadline)
            return false;
        sleep_for(Millis(1));
    }
}

std::chrono::nanoseconds GameTest::main_cpu() const
{
    return std::chrono::nanoseconds(gate_->main_cpu_ns.load());
}

bool GameTest::let_screen_poll(Millis spent, Millis limit, std::chrono::nanoseconds since)
{
    // since negative means counting from now. The wait is measured in the main thread's CPU time,
    // not wall time, so a loaded machine does not cut short the time a screen gets to poll its
    // input.
    if (since < std::chrono::nanoseconds(0))
        since = main_cpu();
    if (since < std::chrono::nanoseconds(0)) {
        ADD_FAILURE() << "the game has loaded no picture yet: its main thread is not watched";
        return false;
    }
    const auto deadline = Clock::now() + limit;
    while (main_cpu() - since < spent) {
        if (!game_.running() || Clock::now() > deadline)
            return false;
        sleep_for(Millis(1));
    }
    return true;
}

// What an X button sets in Allegro's mouse_b: 1, 2 and 3 are the left, middle and right
// buttons there, the left, right and middle bits here.
static int button_bit(int button)
{
    // X button 1 maps to bit 1, button 3 to bit 2, button 2 to bit 4, and any other button to 0.
    // Example: the right button, X 3, is waited on as mouse_b & 2.
    return button == 1 ? 1 : button == 3 ? 2 : button == 2 ? 4 : 0;
}

bool GameTest::screen_press(KeySymbol key, Millis limit)
{
    // The key code indexes GameInput::key, so a key without an Allegro code cannot be waited on.
    const int code = allegro_key(key);
    if (code < 0) {
        ADD_FAILURE() << "the harness does not know the Allegro code of key " << key;
        return false;
    }
    // A press also counts as taken when the game has ended by then.
    return key_down(key) &&
           (wait_taken([code](const GameInput& in) { return in.key[std::size_t(code)]; },
                       limit) ||
            !game_running());
}

bool GameTest::screen_release(KeySymbol key, Millis limit)
{
    const int code = allegro_key(key);
    if (code < 0) {
        ADD_FAILURE() << "the harness does not know the Allegro code of key " << key;
        return false;
    }
    // The release is sent before waiting, whatever the press did, so that the server does not keep
    // the key down.
    key_up(key);
    return wait_taken([code](const GameInput& in) { return !in.key[std::size_t(code)]; },
                      limit) ||
           !game_running();
}

bool GameTest::screen_press_button(int button, Millis limit)
{
    const int bit = button_bit(button);
    // Success requires both a sent press and the game's bit seen, or a game that has already
    // ended.
    return button_down(button) &&
           (wait_taken([bit](const GameInput& in) { return (in.mouse_b & bit) != 0; }, limit) ||
            !game_running());
}

bool GameTest::screen_release_button(int button, Millis limit)
{
    const int bit = button_bit(button);
    button_up(button);
    return wait_taken([bit](const GameInput& in) { return (in.mouse_b & bit) == 0; }, limit) ||
           !game_running();
}

bool GameTest::tap_on_screen(const std::function<bool()>& press,
                             const std::function<bool()>& release)
{
    // When the press fails, the release is still sent so that nothing stays held. Between press
    // and release the screen gets main-thread CPU time to see the key, unless the game has ended.
    if (!press()) {
        release();
        return false;
    }
    if (game_running())
        let_screen_poll();
    return release();
}

bool GameTest::screen_tap(KeySymbol key)
{
    return tap_on_screen([&] { return screen_press(key); }, [&] { return screen_release(key); });
}

bool GameTest::screen_tap_button(int button)
{
    return tap_on_screen([&] { return screen_press_button(button); },
                         [&] { return screen_release_button(button); });
}

bool GameTest::screen_point(int x, int y)
{
    // The coordinates are window coordinates; the game must report exactly the same pair.
    return move_pointer(x, y) &&
           wait_taken([x, y](const GameInput& in) { return in.mouse_x == x && in.mouse_y == y; });
}

// ---------------------------------------------------------------------------------------
// GameTest: the briefing's rests
// ---------------------------------------------------------------------------------------

void GameTest::hold_in_rest(std::int32_t number)
{
    // The gate holds the game inside the briefing rest with this number.
    gate_->rest_hold.store(number);
}

std::int32_t GameTest::held_rest() const
{
    return gate_->rest_held.load();
}

std::int32_t GameTest::rests_begun() const
{
    return gate_->rests_begun.load();
}

std::int32_t GameTest::rests_ended() const
{
    return gate_->rests_ended.load();
}

bool GameTest::wait_in_rest(std::int32_t number, Millis limit)
{
    // Keeps the printed frame from the start. Waiting stops early once the rest cannot be held any
    // more: a later rest began, this one ended, or a new debug line shows the frame loop.
    const std::int64_t printed = gate_->printed.load();
    const auto deadline = Clock::now() + limit;
    while (gate_->rest_held.load() != number) {
        // Past it (another rest began, or this one ended unheld), or out of the briefing into
        // the frame loop: it will not be held there.
        const bool past = gate_->rests_begun.load() > number ||
                          gate_->rests_ended.load() >= number ||
                          gate_->printed.load() != printed;
        if (!game_.running() || past || Clock::now() > deadline)
            return false;
        sleep_for(Millis(1));
    }
    return true;
}

bool GameTest::finish_rest(std::int32_t number, Millis spent, Millis limit)
{
    // Releases the rest by moving the hold target to the next one, and waits for the rest to end.
    // The polling that follows counts CPU time from the moment the rest ended and gets only the
    // time left within limit.
    gate_->rest_hold.store(number + 1);
    const auto deadline = Clock::now() + limit;
    while (gate_->rests_ended.load() < number) {
        if (!game_.running() || Clock::now() > deadline)
            return false;
        sleep_for(Millis(1));
    }
    return let_screen_poll(spent, std::chrono::duration_cast<Millis>(deadline - Clock::now()),
                           std::chrono::nanoseconds(gate_->rest_end_cpu_ns.load()));
}

int GameTest::rest_asked(std::int32_t number) const
{
    // Rests are numbered from 1, so rest 1 reads index 0; numbers outside 1..gate_rests give -1.
    return number >= 1 && number <= gate_rests ? gate_->rest_asked_ms[number - 1].load() : -1;
}

std::int64_t GameTest::rest_lasted_us(std::int32_t number) const
{
    return number >= 1 && number <= gate_rests ? gate_->rest_lasted_us[number - 1].load() : -1;
}

int allegro_key(KeySymbol key)
{
    // Maps the X keysyms that tests use to Allegro key indices, which index GameInput::key; any
    // other keysym gives -1. Both keypad-5 keysyms, sent with and without NumLock, give KEY_5_PAD.
    switch (key) {
    case XK_Up:
        return KEY_UP;
    case XK_Down:
        return KEY_DOWN;
    case XK_Left:
        return KEY_LEFT;
    case XK_Right:
        return KEY_RIGHT;
    case XK_z:
        return KEY_Z;
    case XK_q:
        return KEY_Q;
    case XK_s:
        return KEY_S;
    case XK_d:
        return KEY_D;
    case XK_Escape:
        return KEY_ESC;
    case XK_Return:
        return KEY_ENTER;
    case XK_space:
        return KEY_SPACE;
    case XK_KP_Begin:
    case XK_KP_5:
        return KEY_5_PAD;
    case XK_KP_Add:
        return KEY_PLUS_PAD;
    case XK_KP_Subtract:
        return KEY_MINUS_PAD;
    case XK_a:
        return KEY_A;
    default:
        return -1;
    }
}

bool GameTest::press_key(KeySymbol key)
{
    const int code = allegro_key(key);
    // For the frame loop: wait_input needs the game held at a frame to see the key.
    return code >= 0 && key_down(key) &&
           wait_input([code](const GameInput& in) { return in.key[std::size_t(code)]; });
}

bool GameTest::release_key(KeySymbol key)
{
    const int code = allegro_key(key);
    return code >= 0 && key_up(key) &&
           wait_input([code](const GameInput& in) { return !in.key[std::size_t(code)]; });
}

bool GameTest::press_button()
{
    // Left button only: X button 1, and bit 1 in mouse_b.
    return button_down(1) && wait_input([](const GameInput& in) { return (in.mouse_b & 1) != 0; });
}

bool GameTest::release_button()
{
    return button_up(1) && wait_input([](const GameInput& in) { return (in.mouse_b & 1) == 0; });
}

bool GameTest::point_at(int x, int y)
{
    return move_pointer(x, y) &&
           wait_input([x, y](const GameInput& in) { return in.mouse_x == x && in.mouse_y == y; });
}

// ---------------------------------------------------------------------------------------
// GameTest: windows
// ---------------------------------------------------------------------------------------

static bool is_game_window(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    // Only a viewable window of exactly 800 by 600 counts as the game's.
    return attributes.map_state == IsViewable && attributes.width == 800 &&
           attributes.height == 600;
}

WindowId GameTest::find_window()
{
    Display* display = server_.display();
    if (!display)
        return 0;
    ErrorTrap trap(display);
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    WindowId found = 0;
    // Looks at the root's children and then one level below each, topmost first. Returns 0 when
    // nothing matches or any X error occurred.
    if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
        // Topmost first: a window that replaces another is stacked above it.
        for (unsigned i = count; i-- > 0 && !found;) {
            if (is_game_window(display, children[i])) {
                found = children[i];
                break;
            }
            Window r, p;
            Window* inner = nullptr;
            unsigned inner_count = 0;
            if (XQueryTree(display, children[i], &r, &p, &inner, &inner_count)) {
                for (unsigned j = inner_count; j-- > 0;)
                    if (is_game_window(display, inner[j])) {
                        found = inner[j];
                        break;
                    }
                if (inner)
                    XFree(inner);
            }
        }
        if (children)
            XFree(children);
    }
    if (trap.failed())
        return 0; // a window vanished while we looked; the caller polls again
    return found;
}

WindowId GameTest::wait_window(Millis timeout)
{
    return wait_new_window(0, timeout);
}

WindowId GameTest::wait_new_window(WindowId old, Millis timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const WindowId window = find_window();
        // A window equal to old does not count, so this waits for the game to replace its window,
        // for example after a mode change. Polls every 20 ms and returns 0 on timeout or when the
        // game ends.
        if (window != 0 && window != old)
            return window;
        if (!game_.running() || Clock::now() > deadline)
            return 0;
        sleep_for(Millis(20));
    }
}

// ---------------------------------------------------------------------------------------
// GameTest: input
// ---------------------------------------------------------------------------------------

bool GameTest::focus(WindowId window)
{
    Display* display = server_.display();
    ErrorTrap trap(display);
    // The game's window gets keyboard focus; the ErrorTrap turns a vanished window into false.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    return !trap.failed();
}

bool GameTest::move_pointer(int x, int y)
{
    Display* display = server_.display();
    const WindowId window = find_window();
    if (!window || !focus(window))
        return false;
    ErrorTrap trap(display);
    int root_x = 0, root_y = 0;
    Window child;
    // XTest motion uses root coordinates, so window coordinates are translated first.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y,
                               &child))
        return false;
    XTestFakeMotionEvent(display, DefaultScreen(display), root_x, root_y, CurrentTime);
    return !trap.failed();
}

// A press goes to the game's window, focused first. A release is sent even when the window
// went away meanwhile: the server would otherwise keep the key or button held.
bool GameTest::fake_key(KeySymbol key, bool down)
{
    Display* display = server_.display();
    // 0 means no key in the server's keymap produces this keysym.
    const KeyCode code = XKeysymToKeycode(display, KeySym(key));
    if (code == 0)
        return false;
    const WindowId window = find_window();
    const bool focused = window && focus(window);
    if (down && !focused)
        return false;
    ErrorTrap trap(display);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    // Returns true only with focus, so a release sent while the window is gone still reaches the
    // server but reports false.
    return !trap.failed() && focused;
}

bool GameTest::fake_button(int button, bool down)
{
    Display* display = server_.display();
    const WindowId window = find_window();
    const bool focused = window && focus(window);
    if (down && !focused)
        return false;
    ErrorTrap trap(display);
    // The same rules as fake_key: a press needs focus, and a release is sent in any case.
    XTestFakeButtonEvent(display, unsigned(button), down ? True : False, CurrentTime);
    return !trap.failed() && focused;
}

bool GameTest::key_down(KeySymbol key)
{
    return fake_key(key, true);
}

bool GameTest::key_up(KeySymbol key)
{
    return fake_key(key, false);
}

bool GameTest::button_down(int button)
{
    return fake_button(button, true);
}

bool GameTest::button_up(int button)
{
    return fake_button(button, false);
}

// ---------------------------------------------------------------------------------------
// GameTest: screenshots
// ---------------------------------------------------------------------------------------

// Where a channel sits in a pixel value, and how to widen it to 8 bits.
struct Channel {
    explicit Channel(unsigned long mask)
    {
        // A zero mask leaves shift 0 and max 0, so of() gives 0.
        if (mask == 0)
            return;
        // shift counts the mask's trailing zero bits and max is the mask shifted down. Example:
        // 0xF800 gives shift 11 and max 31, and of() scales 31 to 255 and 16 to 131.
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }
    int of(unsigned long pixel) const
    {
        // Scales the channel linearly so that max maps to 255.
        return max ? int(((pixel >> shift) & max) * 255 / max) : 0;
    }
    int shift = 0;
    unsigned long max = 0;
};

Image GameTest::screenshot()
{
    // Grabs the game window's whole content and converts it to RGB. Returns an empty Image when
    // there is no window or X reports an error. Each good shot is kept as last_shot_ for TearDown.
    Display* display = server_.display();
    const WindowId window = find_window();
    if (!window)
        return {};
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (trap.failed() || !image) {
        if (image)
            XDestroyImage(image);
        return {};
    }
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    Image shot(image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel;
            // 32-bit pixels in least-significant-byte order are read straight from the row;
            // XGetPixel handles every other layout.
            if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst)
                pixel = reinterpret_cast<const std::uint32_t*>(
                    image->data + std::size_t(y) * image->bytes_per_line)[x];
            else
                pixel = XGetPixel(image, x, y);
            shot.set(x, y, {red.of(pixel), green.of(pixel), blue.of(pixel)});
        }
    XDestroyImage(image);
    last_shot_ = shot;
    return shot;
}

bool GameTest::wait_until(const std::function<bool(const Image&)>& predicate, Millis timeout,
                          Millis poll)
{
    // Takes screenshots every poll until predicate accepts one. Returns false when the game ends
    // or the timeout passes.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const Image shot = screenshot();
        if (!shot.empty() && predicate(shot))
            return true;
        if (!game_.running() || Clock::now() > deadline)
            return false;
        sleep_for(poll);
    }
}

} // namespace e2e

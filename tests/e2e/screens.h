// What the game's screens look like, told apart on screenshots: the title menu and its two
// highlights, the debug line and the object map of the debug view.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

// The title menu's items in window coordinates (the bounds are part of the item).
constexpr Rect play_item{341, 316, 509 - 341 + 1, 399 - 316 + 1};
constexpr Rect quit_item{281, 451, 449 - 281 + 1, 514 - 451 + 1};

enum class MenuLook { menu, play, quit, other };
const char* to_string(MenuLook look);
std::ostream& operator<<(std::ostream& out, MenuLook look);

// The title menu's three looks, built from its pictures: menu.bmp alone, and menu.bmp with
// play.bmp or quit.bmp drawn masked over it.
class TitleMenu {
public:
    // Reads menu/menu.bmp, menu/play.bmp and menu/quit.bmp under picture_dir.
    explicit TitleMenu(const std::string& picture_dir);

    // Empty when the pictures can be read and each look differs from the others in enough
    // pixels to be told apart; otherwise what is wrong with them.
    const std::string& problem() const { return problem_; }

    // The look the shot shows: it matches that look on the whole window and, against each
    // other look, on the pixels where the two differ. Pixels in ignore are left out.
    MenuLook look(const Image& shot, const std::vector<Rect>& ignore = {}) const;

    const Image& expected(MenuLook look) const { return looks_[int(look)]; }

private:
    bool matches(const Image& shot, MenuLook look, const std::vector<Rect>& ignore) const;

    Image looks_[3];
    // differ_[a][b]: the pixels where look a and look b differ.
    std::vector<std::pair<int, int>> differ_[3][3];
    std::string problem_;
};

// Where the debug line "mouse : ..." starts when the shot shows it: green (0, 255, 0) text of
// Allegro's 8x8 font on black near the top-left corner. found is false when it is not there.
struct DebugLine {
    bool found = false;
    int x = 0;
    int y = 0;
};
DebugLine find_debug_line(const Image& shot);

// The debug line's values. On the screen the window cuts it off before the monster count and
// the frame clock; the frame gate's copy of the held frame's line (GameTest::held_line) has
// them all.
struct DebugReadout {
    bool found = false; // the line is there and its fields up to the tree count could be read
    bool whole = false; // the monster count and the frame clock could be read too
    std::string text;   // the characters read
    int mouse_x = 0;
    int mouse_y = 0;
    int player_x = 0;
    int player_y = 0;
    int speed = 0;
    int lives = 0;
    int health = 0;
    int trees = 0;
    int monsters = 0;
    long frame = 0;
};
std::ostream& operator<<(std::ostream& out, const DebugReadout& line);
// The values of a debug line's text.
DebugReadout parse_debug_line(const std::string& text);
// The debug line the shot shows, read back glyph by glyph.
DebugReadout read_debug_line(const Image& shot);

// True when more than one pixel in 200 of a sparse grid changed between two shots: another
// page, another screen or another frame.
bool changed(const Image& before, const Image& now);

// The pause screen's items in window coordinates (bounds included).
constexpr Rect resume_item{271, 288, 510 - 271 + 1, 319 - 288 + 1};
constexpr Rect pause_quit_item{305, 365, 474 - 305 + 1, 394 - 365 + 1};

// What the shot shows where the pause picture leaves the frame showing (its magenta pixels),
// the pointer's surroundings left out: the frame's pixels below the top row of text and how
// many of them `dark` accepts, and apart from them the pixels inside `bar` (a stretch of the
// health bar) and how many of those show the bar's red darkened to (127, 0, 0).
struct BehindPause {
    long frame = 0;
    long frame_dark = 0;
    long bar = 0;
    long bar_dark = 0;
};
BehindPause look_behind_pause(const Image& shot, const Image& pause_picture, Rect pointer, Rect bar,
                              const std::function<bool(Rgb)>& dark);

// The object map's colour code, as the debug view shows it.
bool is_tree_colour(Rgb c);    // (0, n mod 255 + 1, n div 255)
bool is_shot_colour(Rgb c);    // (1, n mod 255 + 1, n div 255)
bool is_monster_colour(Rgb c); // (n mod 255 + 1, 0, n div 255)
bool is_player_colour(Rgb c);  // white
bool is_actor_colour(Rgb c);   // any of the four
// The slot number a tree, shot or monster colour encodes.
int actor_number(Rgb c);

// One actor's disc in the debug view: the pixels of one exact colour, gathered.
struct Disc {
    Rgb colour;
    int pixels = 0;
    double x = 0; // the centre of the pixels seen, window coordinates
    double y = 0;
    Rect box; // their bounding box
};
std::ostream& operator<<(std::ostream& out, const Disc& disc);

// The discs of the colours that kind accepts, below the debug line (rows 8 and further), one
// per exact colour, ordered by colour. A disc partly covered or cut by the window's edge
// counts only its visible pixels.
std::vector<Disc> find_discs(const Image& shot, bool (*kind)(Rgb));

// The player's disc when the shot shows a whole one (radius 10: 21 pixels across, about 320
// pixels in all).
std::optional<Disc> find_player_disc(const Image& shot);

// Where the shot's area shows the picture 1:1: the shot's pixel (x, y) is the picture's pixel
// (x + dx, y + dy) for at least min_fraction of the area's pixels, and of those where the
// picture is not its commonest colour (so a plain screen never fits); the rest may be covered
// by text. Pixels that drawn_over accepts (the actors' discs of the debug view) are left out.
// found is false when no placement fits.
struct Placement {
    bool found = false;
    int dx = 0;
    int dy = 0;
    double fraction = 0.0;
};
Placement locate_in_picture(const Image& shot, Rect area, const Image& picture,
                            double min_fraction = 0.9, bool (*drawn_over)(Rgb) = nullptr);

// Crafted level pictures, at the size of level 1's (1800 x 900).
constexpr int level_width = 1800;
constexpr int level_height = 900;
// Where the player's feet stand when a game starts.
constexpr int start_x = 1550;
constexpr int start_y = 600;
// The ground of crafted collision pictures: (0, 0, 1) reads as nothing to every probe and to
// the drawing step, and having no black it gets no random-row tree and spawns no monster.
constexpr Rgb open_ground{0, 0, 1};
// A collision colour that reads as nothing either (red 2 or more with green 1 or more).
constexpr Rgb scenery{90, 60, 30};
constexpr Rgb wall{254, 254, 254};

// An open collision picture: open_ground with small scenery patches scattered without a
// pattern, so that any part of it can be told apart (locate_in_picture) while nothing in it
// blocks or spawns anything.
Image open_collision();

// A game fixture that knows the title menu and the way into the game.
class ScreenTest : public GameTest {
protected:
    // Starts the game and waits for its title menu showing the menu picture, with the pointer
    // parked away from both items. Fatal failure when it does not show.
    void start_at_menu();

    // The title menu built from the scratch copy of the pictures (read on first use).
    const TitleMenu& title_menu();

    // The look the current window shows, leaving out the pointer's surroundings.
    MenuLook look_of(const Image& shot);

    // Moves the pointer (window coordinates) and waits until the menu shows the look.
    bool point_and_wait(int x, int y, MenuLook look, Millis timeout = Millis(5000));

    // Before start_game: holds the game at its first frame and inside its first rest, the
    // briefing's first page.
    void hold_for_play();

    // After play was chosen in a game held as hold_for_play() holds it: holds Space from inside
    // the first page's rest until the game is held at its first frame, lets that frame go on
    // the screen and returns the screenshot of it when it shows the debug line. Empty
    // otherwise.
    Image wait_for_debug_view(Millis timeout = Millis(60000));

    // Starts the game held as hold_for_play() holds it, chooses play with Enter and passes the
    // briefing: the first frame on the screen, as wait_for_debug_view gives it, with the game
    // held at the frame after it. Fatal failure when it does not show.
    void play_to_debug_view(Image* first = nullptr);

    // Replaces level 1's collision and background pictures in the scratch copy.
    void write_level(const Image& collision, const Image& background);

    // Writes an open level: open_collision() with the given walls, on a plain background of
    // open_background.
    void write_open_level(const std::vector<Rect>& walls = {});
    static constexpr Rgb open_background{60, 110, 60};
    // The collision picture last written by write_open_level.
    const Image& open_level_collision() const { return open_collision_; }

    // Plays until the debug view shows the player standing at his start with the camera at
    // rest: his disc in the window at (560, 360), the camera at (990, 240). The pointer is
    // parked at (400, 500). The camera comes from the map's corner in about a hundred frames;
    // fatal failure when it has not come to rest within 200. The game is left held.
    void play_until_camera_rests();

    // The held frame's whole debug line, read from the frame gate.
    DebugReadout held_readout() const { return parse_debug_line(held_line()); }

    // Runs the held game a frame at a time until the debug line its window shows satisfies
    // the predicate; false when it does not within `frames` frames (see run_until). The last
    // reading is kept in *last when given.
    bool run_until_line(const std::function<bool(const DebugReadout&)>& predicate, int frames,
                        DebugReadout* last = nullptr);

    // From the held game: Escape opens the pause screen, the pointer on its quit item brings
    // the item's highlight, and the button ends the game with status 0. `trouble`, when given,
    // tells what went on when the pause screen does not show.
    void quit_from_pause(const std::function<std::string()>& trouble = nullptr);

    // The pointer moved to (x, y) of the window and taken in by the held game; the screen
    // helpers leave its surroundings out of their comparisons from then on.
    bool park_pointer(int x, int y);
    // The same on a screen of the game's own (the pause screen), where no frame is held: taken
    // in by the screen's polling.
    bool place_pointer(int x, int y);

    int pointer_x() const { return pointer_x_; }
    int pointer_y() const { return pointer_y_; }

private:
    std::unique_ptr<TitleMenu> title_menu_;
    Image open_collision_;
    int pointer_x_ = 512; // Xvfb starts the pointer in the middle of its screen
    int pointer_y_ = 384;
};

// The debug view's object map: the shot, below the debug line, shows a part of the level's
// collision picture 1:1 (actors' discs drawn over it aside).
bool shows_object_map(const Image& shot, const Image& collision, std::string* why = nullptr);

} // namespace e2e

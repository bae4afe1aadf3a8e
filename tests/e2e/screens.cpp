// Telling the game's screens apart on screenshots.
#include "screens.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

#include <X11/keysym.h>

#ifndef GROVEFIRE_PICTURES
#error "GROVEFIRE_PICTURES must name the generated picture tree"
#endif

namespace e2e {

namespace {
// The game window's size: the menu looks are built at 800 by 600, and matches() turns down any
// shot of another size.
constexpr int window_width = 800;
constexpr int window_height = 600;
// A colour is near another when each channel is within 8; a look must match on at least 98% of
// what it compares, and two looks must differ in at least 100 pixels to be told apart.
constexpr int tolerance = 8;
constexpr double min_fraction = 0.98;
constexpr std::size_t min_telling_pixels = 100;

// True when any of the rectangles holds the point; an empty list leaves out nothing.
bool ignored(const std::vector<Rect>& ignore, int x, int y)
{
    for (const Rect& r : ignore)
        if (r.contains(x, y))
            return true;
    return false;
}

// The window as the game leaves it after drawing the picture at (0, 0), masked or not.
void draw_over(Image& window, const Image& picture, bool masked)
{
    // Only the overlap of the two images is drawn. When masked, magenta pixels are skipped, so a
    // highlight picture leaves the menu showing through where it is magenta.
    const int w = std::min(window.width(), picture.width());
    const int h = std::min(window.height(), picture.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!masked || !is_magenta(picture.rgb(x, y)))
                window.set(x, y, picture.rgb(x, y));
}
} // namespace

const char* to_string(MenuLook look)
{
    switch (look) {
    case MenuLook::menu:
        return "the menu picture";
    case MenuLook::play:
        return "the play highlight";
    case MenuLook::quit:
        return "the quit highlight";
    default:
        return "something else";
    }
}

std::ostream& operator<<(std::ostream& out, MenuLook look)
{
    return out << to_string(look);
}

// Builds the three expected windows: the menu drawn whole over a blank 800 by 600 base, then play
// and quit each drawn masked over a copy of that. If a picture cannot be read, problem_ is set and
// the looks stay unbuilt, so look() answers MenuLook::other for every shot.
TitleMenu::TitleMenu(const std::string& picture_dir)
{
    const Image menu = load_picture(picture_dir + "/menu/menu.bmp");
    const Image play = load_picture(picture_dir + "/menu/play.bmp");
    const Image quit = load_picture(picture_dir + "/menu/quit.bmp");
    if (menu.empty() || play.empty() || quit.empty()) {
        problem_ = "cannot read the menu pictures under " + picture_dir;
        return;
    }
    Image base(window_width, window_height);
    draw_over(base, menu, false);
    looks_[int(MenuLook::menu)] = base;
    looks_[int(MenuLook::play)] = base;
    draw_over(looks_[int(MenuLook::play)], play, true);
    looks_[int(MenuLook::quit)] = base;
    draw_over(looks_[int(MenuLook::quit)], quit, true);

    // For each ordered pair of distinct looks, keeps the pixels where they differ beyond the
    // tolerance. These are the only pixels that tell the two apart. Only the first pair found with
    // fewer than 100 such pixels is named in problem_.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            if (a == b)
                continue;
            for (int y = 0; y < window_height; ++y)
                for (int x = 0; x < window_width; ++x)
                    if (!near(looks_[a].rgb(x, y), looks_[b].rgb(x, y), tolerance))
                        differ_[a][b].emplace_back(x, y);
            if (differ_[a][b].size() < min_telling_pixels && problem_.empty())
                problem_ = std::string(to_string(MenuLook(a))) + " and " + to_string(MenuLook(b)) +
                           " differ in only " + std::to_string(differ_[a][b].size()) + " pixels";
        }
}

// A whole-window comparison alone could accept the wrong look, because a highlight changes only a
// small part of the window. So the shot must also match this look on the pixels telling it from
// each other look. For example, if 2,500 telling pixels are left after the ignored ones, at least
// 2,450 must match.
bool TitleMenu::matches(const Image& shot, MenuLook look, const std::vector<Rect>& ignore) const
{
    const Image& want = looks_[int(look)];
    if (shot.width() != window_width || shot.height() != window_height)
        return false;
    Compare whole;
    whole.tolerance = tolerance;
    whole.min_fraction = min_fraction;
    whole.ignore = ignore;
    if (!shows_picture(shot, want, 0, 0, whole))
        return false;
    for (int other = 0; other < 3; ++other) {
        if (other == int(look))
            continue;
        long compared = 0;
        long matched = 0;
        for (const auto& [x, y] : differ_[int(look)][other]) {
            if (ignored(ignore, x, y))
                continue;
            ++compared;
            matched += near(shot.rgb(x, y), want.rgb(x, y), tolerance) ? 1 : 0;
        }
        // If the ignored rectangles cover every telling pixel, the look cannot be confirmed, and
        // it is refused.
        if (compared == 0 || double(matched) < min_fraction * double(compared))
            return false;
    }
    return true;
}

// Tries menu, then play, then quit, and the first look that matches wins.
MenuLook TitleMenu::look(const Image& shot, const std::vector<Rect>& ignore) const
{
    if (!problem_.empty())
        return MenuLook::other;
    for (MenuLook look : {MenuLook::menu, MenuLook::play, MenuLook::quit})
        if (matches(shot, look, ignore))
            return look;
    return MenuLook::other;
}

// Tries each top-left corner from (0, 0) to (16, 16), row by row, and returns the first where
// "mouse :" matches on 99% of its pixels. Otherwise it returns an empty result.
DebugLine find_debug_line(const Image& shot)
{
    // "mouse :" in green on black: the glyphs and the black behind them must both be there.
    static const Image start = text_picture("mouse :", {0, 255, 0}, {0, 0, 0});
    Compare exact;
    exact.tolerance = tolerance;
    exact.min_fraction = 0.99;
    for (int y = 0; y <= 16; ++y)
        for (int x = 0; x <= 16; ++x)
            if (shows_picture(shot, start, x, y, exact))
                return {true, x, y};
    return {};
}

namespace {
// Allegro's 8x8 glyphs of the printable characters, green on black as the debug line has them.
const std::vector<std::pair<char, Image>>& debug_glyphs()
{
    // Built once, on the first call: one glyph for each character from 32 to 126, in that order.
    static const std::vector<std::pair<char, Image>> glyphs = [] {
        std::vector<std::pair<char, Image>> all;
        for (char c = 32; c < 127; ++c)
            all.emplace_back(c, text_picture(std::string(1, c), {0, 255, 0}, {0, 0, 0}));
        return all;
    }();
    return glyphs;
}

// The character whose glyph the shot shows with its top-left corner at (x, y), or 0.
char read_glyph(const Image& shot, int x, int y)
{
    // A cell that would reach past the shot's right or bottom edge reads as 0. Otherwise the first
    // glyph whose 64 pixels are all within the tolerance wins. A wholly black cell matches the
    // space glyph, which is tried first.
    if (x + 8 > shot.width() || y + 8 > shot.height())
        return 0;
    for (const auto& [c, glyph] : debug_glyphs()) {
        bool same = true;
        for (int gy = 0; gy < 8 && same; ++gy)
            for (int gx = 0; gx < 8 && same; ++gx)
                same = near(shot.rgb(x + gx, y + gy), glyph.rgb(gx, gy), tolerance);
        if (same)
            return c;
    }
    return 0;
}
} // namespace

std::ostream& operator<<(std::ostream& out, const DebugReadout& line)
{
    return out << "\"" << line.text << "\"";
}

// Whitespace in the format matches any run of blanks, so trailing spaces from read_glyph do no
// harm. found needs the first eight fields, up to the tree count, and whole needs all ten. For
// example, a text that stops after "arbres : 12" reads 8, so it is found but not whole. Text that
// ends before the first number gives EOF, which is below 8.
DebugReadout parse_debug_line(const std::string& text)
{
    DebugReadout line;
    line.text = text;
    const int read =
        std::sscanf(text.c_str(),
                    "mouse : %d %d || player : %d %d || vitesse : %d || vie : %d || "
                    "sante : %d || arbres : %d || monstres : %d || frame : %ld",
                    &line.mouse_x, &line.mouse_y, &line.player_x, &line.player_y, &line.speed,
                    &line.lives, &line.health, &line.trees, &line.monsters, &line.frame);
    line.found = read >= 8;
    line.whole = read == 10;
    return line;
}

// Reads 8-px cells rightward from where "mouse :" starts, until a cell is no known glyph or the
// window's edge is reached.
DebugReadout read_debug_line(const Image& shot)
{
    const DebugLine at = find_debug_line(shot);
    if (!at.found)
        return {};
    std::string text;
    for (int x = at.x; x + 8 <= shot.width(); x += 8) {
        const char c = read_glyph(shot, x, at.y);
        if (c == 0)
            break;
        text += c;
    }
    return parse_debug_line(text);
}

// Samples every fifth pixel on both axes and reports a change when more than 0.5% of the samples
// differ. At 800 by 600 that is 19,200 samples, so 97 changed samples are needed. A change of size
// always counts.
bool changed(const Image& before, const Image& now)
{
    if (before.width() != now.width() || before.height() != now.height())
        return true;
    long looked = 0, differ = 0;
    for (int y = 0; y < now.height(); y += 5)
        for (int x = 0; x < now.width(); x += 5) {
            ++looked;
            differ += before.row(y)[x] != now.row(y)[x] ? 1 : 0;
        }
    return differ * 200 > looked;
}

// Looks only where the pause picture is magenta, so that the frame behind it shows, and skips the
// pointer's rectangle. Pixels inside the bar are counted and are dark only when exactly (127, 0,
// 0). Every other such pixel from row 8 down is counted as frame and judged by dark; rows 0 to 7
// are left out.
BehindPause look_behind_pause(const Image& shot, const Image& pause_picture, Rect pointer,
                              Rect bar, const std::function<bool(Rgb)>& dark)
{
    BehindPause behind;
    const int w = std::min(shot.width(), pause_picture.width());
    const int h = std::min(shot.height(), pause_picture.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!is_magenta(pause_picture.rgb(x, y)) || pointer.contains(x, y))
                continue;
            const Rgb c = shot.rgb(x, y);
            if (bar.contains(x, y)) {
                ++behind.bar;
                behind.bar_dark += c == Rgb{127, 0, 0} ? 1 : 0;
            } else if (y >= 8) {
                ++behind.frame;
                behind.frame_dark += dark(c) ? 1 : 0;
            }
        }
    return behind;
}

// The four classes do not overlap. A tree has red 0 and a shot has red 1, both with green set; a
// monster has green 0 and red set; the player is pure white. Black belongs to none of them.
bool is_tree_colour(Rgb c)
{
    return c.r == 0 && c.g != 0;
}
bool is_shot_colour(Rgb c)
{
    return c.r == 1 && c.g != 0;
}
bool is_monster_colour(Rgb c)
{
    return c.r != 0 && c.g == 0;
}
bool is_player_colour(Rgb c)
{
    return c.r == 255 && c.g == 255 && c.b == 255;
}
bool is_actor_colour(Rgb c)
{
    return is_tree_colour(c) || is_shot_colour(c) || is_monster_colour(c) || is_player_colour(c);
}
// Green is used if it is set, otherwise red, plus 255 per unit of blue, minus 1. For example, (0,
// 5, 2) gives 5 + 510 - 1 = 514, and (7, 0, 0) gives 6.
int actor_number(Rgb c)
{
    return (c.g != 0 ? c.g : c.r) + 255 * c.b - 1;
}

std::ostream& operator<<(std::ostream& out, const Disc& disc)
{
    return out << "disc " << disc.colour << " of " << disc.pixels << " pixels at (" << disc.x
               << ", " << disc.y << ")";
}

// Groups pixels by their exact value, so every pixel of one colour makes a single disc, however
// far apart they lie. Rows 0 to 7 and the value 0 are skipped. Each disc gets the mean position of
// its pixels and their bounding box, and the discs come out in order of pixel value.
std::vector<Disc> find_discs(const Image& shot, bool (*kind)(Rgb))
{
    struct Sum {
        long pixels = 0;
        double x = 0, y = 0;
        // The start values make the first pixel set the box on its own.
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    };
    std::map<std::uint32_t, Sum> sums;
    for (int y = 8; y < shot.height(); ++y) {
        const std::uint32_t* row = shot.row(y);
        for (int x = 0; x < shot.width(); ++x) {
            const std::uint32_t p = row[x];
            if (p == 0)
                continue; // open ground, the commonest colour
            // The pixel packs red, green and blue as 0xRRGGBB.
            const Rgb c{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
            if (!kind(c))
                continue;
            Sum& s = sums[p];
            ++s.pixels;
            s.x += x;
            s.y += y;
            s.x0 = std::min(s.x0, x);
            s.y0 = std::min(s.y0, y);
            s.x1 = std::max(s.x1, x);
            s.y1 = std::max(s.y1, y);
        }
    }
    std::vector<Disc> discs;
    for (const auto& [p, s] : sums) {
        Disc d;
        d.colour = {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
        d.pixels = int(s.pixels);
        d.x = s.x / double(s.pixels);
        d.y = s.y / double(s.pixels);
        d.box = {s.x0, s.y0, s.x1 - s.x0 + 1, s.y1 - s.y0 + 1};
        discs.push_back(d);
    }
    return discs;
}

// Only pure white passes is_player_colour, so there is at most one candidate. It counts as the
// player when its box is 21 by 21 and its area is between 280 and 360 pixels; a disc of radius 10
// covers about 314.
std::optional<Disc> find_player_disc(const Image& shot)
{
    for (const Disc& d : find_discs(shot, is_player_colour))
        if (d.box.w == 21 && d.box.h == 21 && d.pixels > 280 && d.pixels < 360)
            return d;
    return std::nullopt;
}

// Looks for an offset (dx, dy) at which every compared shot pixel (x, y) equals the picture pixel
// (x + dx, y + dy) exactly. The offsets run so that the whole area stays inside the picture. The
// area is first cut to the shot.
Placement locate_in_picture(const Image& shot, Rect area, const Image& picture, double min_fraction,
                            bool (*drawn_over)(Rgb))
{
    Placement best;
    area.w = std::min(area.w, shot.width() - area.x);
    area.h = std::min(area.h, shot.height() - area.y);
    if (shot.empty() || picture.empty() || area.w <= 0 || area.h <= 0)
        return best;

    // The picture's commonest colour (the ground) says little: a placement must also match
    // where the picture has anything else (walls, markers).
    std::map<std::uint32_t, long> counts;
    // Counts every third pixel on both axes. The ground is the commonest value, and on a tie the
    // lowest value is kept, since only a strictly larger count replaces it.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            ++counts[picture.row(y)[x]];
    std::uint32_t ground = 0;
    long most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            ground = colour;
        }

    // Anchors: shot pixels of the picture's other colours, spread over the area; they reject
    // almost every wrong placement after a few looks.
    std::vector<std::pair<int, int>> anchors;
    // Anchors sit on a 5-px grid over the area, on shot pixels whose colour occurs in the
    // picture's sample and is not the ground. With fewer than 20, no placement is looked for.
    for (int y = area.y; y < area.y + area.h; y += 5)
        for (int x = area.x; x < area.x + area.w; x += 5) {
            const std::uint32_t c = shot.row(y)[x];
            if (c != ground && counts.count(c))
                anchors.emplace_back(x, y);
        }
    constexpr std::size_t wanted_anchors = 200;
    if (anchors.size() < 20)
        return best; // the shot hardly shows anything of the picture
    // Thins the anchors to 200, evenly spread: with 1,000 anchors, index i * 1000 / 200 takes
    // every fifth one.
    if (anchors.size() > wanted_anchors) {
        std::vector<std::pair<int, int>> spread;
        for (std::size_t i = 0; i < wanted_anchors; ++i)
            spread.push_back(anchors[i * anchors.size() / wanted_anchors]);
        anchors.swap(spread);
    }
    // A tenth of the anchors may miss, so 20 of 200, before an offset is dropped without the full
    // comparison.
    const std::size_t allowed_anchor_misses = anchors.size() / 10;
    // The pixels compared: all of the area but those drawn over.
    std::vector<char> compared(std::size_t(area.w) * area.h, 1);
    long total = long(compared.size());
    if (drawn_over)
        for (int y = 0; y < area.h; ++y)
            for (int x = 0; x < area.w; ++x)
                if (drawn_over(shot.rgb(area.x + x, area.y + y))) {
                    compared[std::size_t(y) * area.w + x] = 0;
                    --total;
                }
    // For example, with min_fraction 0.9 and 400,000 compared pixels, 40,000 misses are allowed.
    const long allowed_misses = long((1.0 - min_fraction) * double(total));

    for (int dy = -area.y; dy + area.y + area.h <= picture.height(); ++dy)
        for (int dx = -area.x; dx + area.x + area.w <= picture.width(); ++dx) {
            std::size_t anchor_misses = 0;
            for (const auto& [x, y] : anchors)
                if (shot.row(y)[x] != picture.row(y + dy)[x + dx] &&
                    ++anchor_misses > allowed_anchor_misses)
                    break;
            if (anchor_misses > allowed_anchor_misses)
                continue;
            long misses = 0;
            long features = 0;
            long feature_matches = 0;
            // Stops reading rows as soon as the misses pass the allowance.
            for (int y = area.y; y < area.y + area.h && misses <= allowed_misses; ++y) {
                const std::uint32_t* seen = shot.row(y);
                const std::uint32_t* drawn = picture.row(y + dy) + dx;
                const char* counts_here = compared.data() + std::size_t(y - area.y) * area.w;
                for (int x = area.x; x < area.x + area.w; ++x) {
                    if (!counts_here[x - area.x])
                        continue;
                    const bool same = seen[x] == drawn[x];
                    misses += same ? 0 : 1;
                    // Features are compared pixels where the picture is not ground. A fit needs at
                    // least 200 of them, matched at min_fraction, so an offset over plain ground
                    // cannot win on ground alone.
                    if (drawn[x] != ground) {
                        ++features;
                        feature_matches += same ? 1 : 0;
                    }
                }
            }
            if (misses > allowed_misses)
                continue;
            const double fraction = 1.0 - double(misses) / double(total);
            const bool fits =
                features >= 200 && double(feature_matches) >= min_fraction * double(features);
            // Keeps the fitting offset with the highest fraction; on a tie the first in scan order
            // stays. Until something fits, the best fraction seen is still kept for reports, but
            // found stays false.
            if (fits && fraction > best.fraction)
                best = {true, dx, dy, fraction};
            else if (!best.found && fraction > best.fraction)
                best.fraction = fraction;
        }
    return best;
}

// Searches the window below the 16-px debug line at 90%. Actor-coloured pixels are left out,
// because actors are drawn over the map.
bool shows_object_map(const Image& shot, const Image& collision, std::string* why)
{
    const Rect below_debug_line{0, 16, window_width, window_height - 16};
    const Placement placement =
        locate_in_picture(shot, below_debug_line, collision, 0.9, is_actor_colour);
    if (why)
        *why = placement.found
                   ? "the collision picture shows at offset (" + std::to_string(placement.dx) +
                         ", " + std::to_string(placement.dy) + ")"
                   : "no part of the collision picture shows 1:1 (best match " +
                         std::to_string(int(placement.fraction * 100)) + "%)";
    return placement.found;
}

// Builds a level-sized field of open ground with 900 scenery patches, each 3 to 8 px a side.
// next(bound) gives 0 to bound - 1 from the state's bits above the lowest eight. x0 stays below
// level_width - w, so every patch lies inside the picture.
Image open_collision()
{
    Image picture(level_width, level_height, open_ground);
    // A fixed linear congruential sequence: the same scattering in every run.
    std::uint32_t seed = 12345;
    const auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(bound));
    };
    for (int i = 0; i < 900; ++i) {
        const int w = 3 + next(6);
        const int h = 3 + next(6);
        const int x0 = next(level_width - w);
        const int y0 = next(level_height - h);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                picture.set(x, y, scenery);
    }
    return picture;
}

// ---------------------------------------------------------------------------------------
// ScreenTest
// ---------------------------------------------------------------------------------------

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

// Built on the first call and kept for the rest of the test object's life.
const TitleMenu& ScreenTest::title_menu()
{
    if (!title_menu_)
        title_menu_ = std::make_unique<TitleMenu>(GROVEFIRE_PICTURES);
    return *title_menu_;
}

// Leaves out the area around the last recorded pointer position, where the pointer may hide the
// picture.
MenuLook ScreenTest::look_of(const Image& shot)
{
    return title_menu().look(shot, {around(pointer_x_, pointer_y_)});
}

// The pointer position is recorded only after the move succeeds, so later looks ignore the area
// around where it now is.
bool ScreenTest::point_and_wait(int x, int y, MenuLook look, Millis timeout)
{
    if (!move_pointer(x, y))
        return false;
    pointer_x_ = x;
    pointer_y_ = y;
    return wait_until([&](const Image& shot) { return look_of(shot) == look; }, timeout);
}

// Same bookkeeping as place_pointer; only the call that moves the pointer differs.
bool ScreenTest::park_pointer(int x, int y)
{
    if (!point_at(x, y))
        return false;
    pointer_x_ = x;
    pointer_y_ = y;
    return true;
}

bool ScreenTest::place_pointer(int x, int y)
{
    if (!screen_point(x, y))
        return false;
    pointer_x_ = x;
    pointer_y_ = y;
    return true;
}

// The steps run in order: Escape is taken in while a frame is held, frames run until the pause
// screen shows, Escape is let up, and the pointer goes on (390, 380). That point is checked to lie
// inside pause_quit_item, so the quit item highlights. Button 1 must then end the game with status
// 0 within 5 s. An empty trouble adds nothing to the message.
void ScreenTest::quit_from_pause(const std::function<std::string()>& trouble)
{
    const Image pause = picture("pause/pause.bmp");
    const Image highlight = picture("pause/quit.bmp");
    ASSERT_FALSE(pause.empty() || highlight.empty()) << "cannot read the pause pictures";
    const auto shows = [&](const Image& shot, const Image& wanted) {
        Compare compare;
        compare.ignore = {around(pointer_x_, pointer_y_)};
        return shows_picture(shot, wanted, 0, 0, compare);
    };
    ASSERT_TRUE(press_key(XK_Escape)) << gate_report();
    ASSERT_TRUE(run_into_screen([&](const Image& shot) { return shows(shot, pause); }))
        << "Escape did not open the pause screen; " << gate_report()
        << (trouble ? "; " + trouble() : "");
    ASSERT_TRUE(key_up(XK_Escape));
    ASSERT_TRUE(pause_quit_item.contains(390, 380));
    ASSERT_TRUE(place_pointer(390, 380));
    EXPECT_TRUE(wait_until([&](const Image& shot) { return shows(shot, highlight); }, Millis(2000)))
        << "the quit item is not highlighted under the pointer";
    ASSERT_TRUE(screen_tap_button(1)) << "the game never saw the button";
    const ExitStatus status = wait_exit(Millis(5000));
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
}

// Stops before the game starts if the menu pictures cannot tell the looks apart. The pointer then
// goes to (100, 100), and the plain menu look must show.
void ScreenTest::start_at_menu()
{
    ASSERT_TRUE(title_menu().problem().empty()) << title_menu().problem();
    ASSERT_NO_FATAL_FAILURE(start_game());
    ASSERT_NE(wait_window(), 0u) << "no game window; the game "
                                 << (game_running() ? "still runs" : "ended");
    ASSERT_TRUE(point_and_wait(100, 100, MenuLook::menu))
        << "the title menu did not show; the window showed " << look_of(last_screenshot());
}

void ScreenTest::write_level(const Image& collision, const Image& background)
{
    write_picture("game/level/1/collision.bmp", collision);
    write_picture("game/level/1/background.bmp", background);
}

// Each call makes a fresh scatter, so walls from an earlier call do not stay. The result is kept
// in open_collision_, and the walls are painted over the scenery in the wall colour.
void ScreenTest::write_open_level(const std::vector<Rect>& walls)
{
    open_collision_ = open_collision();
    for (const Rect& r : walls)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                open_collision_.set(x, y, wall);
    write_level(open_collision_, Image(level_width, level_height, open_background));
}

// The camera counts as at rest once the player's disc centre is within 1 px of window point (560,
// 360). The debug line must then show the player at the start position.
void ScreenTest::play_until_camera_rests()
{
    ASSERT_NO_FATAL_FAILURE(play_to_debug_view());
    ASSERT_TRUE(park_pointer(400, 500)); // off the debug line
    const bool rests = run_until(
        [](const Image& shot) {
            const auto disc = find_player_disc(shot);
            return disc && std::abs(disc->x - 560) < 1 && std::abs(disc->y - 360) < 1;
        },
        200, 10);
    ASSERT_TRUE(rests) << "the camera did not come to rest on the standing player within 200 "
                          "frames; line "
                       << read_debug_line(last_screenshot()) << "; " << gate_report();
    const DebugReadout line = read_debug_line(last_screenshot());
    ASSERT_TRUE(line.found) << line;
    ASSERT_EQ(line.player_x, start_x) << line;
    ASSERT_EQ(line.player_y, start_y) << line;
}

// The last readout that was found is stored in *last even when the predicate rejects it; a frame
// without a debug line leaves *last unchanged.
bool ScreenTest::run_until_line(const std::function<bool(const DebugReadout&)>& predicate,
                                int frames, DebugReadout* last)
{
    return run_until(
        [&](const Image& shot) {
            const DebugReadout line = read_debug_line(shot);
            if (last && line.found)
                *last = line;
            return line.found && predicate(line);
        },
        frames);
}

// Sets the holds before the game starts, so it must come before start_at_menu, as
// play_to_debug_view calls them.
void ScreenTest::hold_for_play()
{
    hold_at(0);
    hold_in_rest(1);
}

void ScreenTest::play_to_debug_view(Image* first)
{
    hold_for_play();
    ASSERT_NO_FATAL_FAILURE(start_at_menu());
    ASSERT_TRUE(screen_tap(XK_Return)) << "the game's key table never showed Enter";
    const Image shot = wait_for_debug_view();
    ASSERT_FALSE(shot.empty()) << "no debug line showed; " << gate_report() << "; the game "
                               << (game_running() ? "still runs" : "ended");
    if (first)
        *first = shot;
}

// One deadline covers every step, and left() never goes below zero.
Image ScreenTest::wait_for_debug_view(Millis timeout)
{
    const auto deadline = Clock::now() + timeout;
    const auto left = [&] {
        return std::max(Millis(0), std::chrono::duration_cast<Millis>(deadline - Clock::now()));
    };
    // Page 1 is drawn and the game's window set up (a new window starts with no key held):
    // Space, held from there, turns every page at the end of its rest, and is let go once the
    // game is held at its first frame.
    if (!wait_in_rest(1, left()) || !screen_press(XK_space, left()))
        return {};
    // From here on no page's rest is held, and the held Space turns each page.
    hold_in_rest(rest_nowhere);
    const bool began = wait_held(left());
    // Space is let go before began is checked, so it is not left held when the game never reached
    // its first frame.
    if (!screen_release(XK_space) || !began || !run_frames(1))
        return {};
    const Image first = screenshot();
    return find_debug_line(first).found ? first : Image();
}

} // namespace e2e

// The briefing before the first level: the ranger post's hut at dusk, the two speakers'
// portraits and seventeen speech pages (the chief tells the story on pages 1-8, the
// sergeant teaches the controls on pages 9-17).
#include "pictures.h"
#include "portraits.h"
#include "scenery.h"
#include "text.h"
#include "ui.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Speech pictures: drawn with their left edge just right of the portrait and their bottom
// edge 15 px above the bottom of the screen.
constexpr int kSpeechWidth = 530;
constexpr int kSpeechHeight = 300;
// Page text is drawn at twice the font cell, so each character advances kFontCell * kTextScale
// pixels; layout, drawing and the advance in make_speech all rely on that fixed step.
constexpr int kTextScale = 2;
// With kTextTop 52 and kMaxLines 9, the text room runs from y 52 to 52 + 9 * 22 = 250, which stays
// above the hint rule at y 260.
constexpr int kLineHeight = 22;
// A page whose text lays out to more lines than this makes make_speech throw, so every text in
// pages() must fit.
constexpr int kMaxLines = 9;
// The balloon's parchment body runs from here to the right edge; only the tail is drawn in the
// strip to its left.
constexpr int kBodyLeft = 24; // the tail toward the portrait takes the strip left of this
constexpr int kTextLeft = kBodyLeft + 22;
constexpr int kTextTop = 52;
// Characters per line: the width from kTextLeft (46) to 18 px short of the right edge, 530 - 18 -
// 46 = 466 px, divided by the scaled cell and rounded down. layout_lines counts characters rather
// than pixels, which works only because each character advances by the same cell.
constexpr int kCharsPerLine = (kSpeechWidth - 18 - kTextLeft) / (kFontCell * kTextScale);

// Plain ink, used for text outside markers; the red and amber inks are picked by ink_for from the
// open marker.
constexpr Rgb kInk{54, 36, 20};
constexpr Rgb kRedInk{150, 44, 24};
constexpr Rgb kAmberInk{156, 104, 8};
constexpr Rgb kHintInk{120, 92, 60};

// name is written in the tab at the top of the balloon; tab is the tab's fill, and 0.6 of it is
// the tab's border.
struct Speaker {
    const char* name;
    Rgb tab;
};

// Page holds references to these two, and they live at namespace scope, so the static page table
// never refers to a destroyed speaker.
constexpr Speaker kChief{"CHIEF ORWIN", {44, 76, 44}};
constexpr Speaker kSergeant{"SGT. BRACKEN", {130, 54, 30}};

// The reference member makes Page non-assignable, which is fine because the table is only ever
// built once and read.
struct Page {
    const Speaker& speaker;
    const char* text; // words between *asterisks* are inked red, between ^carets^ amber
};

// What the chief and the sergeant say, page by page.
const std::vector<Page>& pages()
{
    // Built on the first call and kept, so the repeated pages() calls in make_briefing_pictures
    // all read the same table.
    static const std::vector<Page> kPages = {
        {kChief, "Ranger! Good, you came. Sit down, there is no time for coffee tonight. The Old "
                 "Grove is in trouble, and you are the only ranger I have left out here."},
        {kChief, "For a thousand years that grove stood quiet. Last week the trees began to "
                 "whisper. Two nights ago they began to move. The patrols came back running, those "
                 "who came back."},
        {kChief, "*Thornlings*, we call them: bark and thorns on legs. They crawl out beside the "
                 "trees, a new one every few breaths, and they hunt anything warm. Nothing you "
                 "want to hug."},
        {kChief, "Our lookout tower stands in the middle of the grove. Overnight a *ring of trees* "
                 "closed around it, thick as a wall. The beacon up there is our only way to call "
                 "for help."},
        {kChief, "So here is your mission: reach the *tower* and light the beacon. From up there "
                 "we can call the whole brigade in. Until then, you are on your own, ranger."},
        {kChief, "You won't walk through that ring, nobody can. You will have to *burn* your way "
                 "in. Yes, burn. Forty years I spent keeping fires out of this forest. I hate it "
                 "as much as you do."},
        {kChief, "Our old *depot* lies in the west, behind the painted lines. Missiles are kept "
                 "there, and only there. Follow the trail north around the ring, past the pond, "
                 "then south."},
        {kChief, "And mind the trees themselves: stand too long against them and the forest "
                 "swallows you whole. Sergeant Bracken will brief you on the gear. Good luck, "
                 "ranger."},
        {kSergeant, "Sergeant Bracken. Listen close, I say this once. You walk with the *ARROW "
                    "KEYS*, or with *Z Q S D*: Z is up, Q is left, S is down and D is right. Feet "
                    "first, then the fun stuff."},
        {kSergeant, "Your rifle points where the *MOUSE* points. Aim with the mouse, fire with the "
                    "*LEFT BUTTON*. Hold the button down and you fire one shot every frame. Keep "
                    "your aim steady."},
        {kSergeant, "Out here you fire *bullets*. A bullet that hits a thornling turns it back "
                    "into a tree. Handy, but careful: every new tree is one more tree standing in "
                    "your way."},
        {kSergeant, "*Missiles* are issued only in the *MISSILE ZONE*: the depot in the west. Step "
                    "inside the painted lines and your rifle fires missiles. Step out again and it "
                    "is back to bullets."},
        {kSergeant, "A missile sets a tree *burning*, and the fire spreads from tree to tree. "
                    "Missiles fly far: from the depot you can reach the ring around the tower. "
                    "Then watch it spread."},
        {kSergeant, "The *RED BAR* at the foot of the screen is your health. Thornlings hurt you "
                    "on contact, so don't let them hug you. Your health comes back slowly while "
                    "you keep clear."},
        {kSergeant, "The ^YELLOW BAR^ above it counts how surrounded you are. Standing against "
                    "trees fills it. When it is full, the forest has you. Health at zero: same "
                    "ending. Both are bad."},
        {kSergeant, "Burn the ring open, then walk into the *ranger tower* in the middle. That is "
                    "the win. Need a breather? Press *ESCAPE* any time to open the pause screen."},
        {kSergeant, "Last thing: you start in the *DEBUG VIEW*, the coloured object map. *KEYPAD "
                    "5* switches it off and on. *KEYPAD +* and *-* change the speed. That's all. "
                    "Move out, ranger!"},
    };
    return kPages;
}

// A stretch of a word written in one ink.
struct Run {
    // Text without the marker characters, which never reach a run.
    std::string text;
    Rgb ink;
};

// A word of a page: usually one run, more when an ink marker opens or closes inside it.
struct Word {
    std::vector<Run> runs;
    // Characters drawn for the word, markers excluded: "*Thornlings*," gives runs "", "Thornlings"
    // and ",", so a length of 11.
    int length() const
    {
        int n = 0;
        for (const Run& r : runs) {
            n += static_cast<int>(r.text.size());
        }
        return n;
    }
};

Rgb ink_for(char marker)
{
    // Any character other than the two markers, including 0 for no open marker, gives the plain
    // ink.
    return marker == '*' ? kRedInk : marker == '^' ? kAmberInk : kInk;
}

// Splits page text into words; an ink marker switches its ink on until the same marker
// comes again, across words.
std::vector<Word> split_words(const std::string& text)
{
    // open carries the marker still in force from earlier words, 0 when none is.
    std::vector<Word> words;
    std::istringstream in(text);
    std::string token;
    char open = 0;
    // The stream splits on whitespace, so several spaces count as one and empty text gives no
    // words.
    while (in >> token) {
        Word word;
        // Each word starts in the ink still open from the previous word, so "*ARROW KEYS*" inks
        // both words red.
        word.runs.push_back({"", ink_for(open)});
        for (const char ch : token) {
            if (ch == '*' || ch == '^') {
                // The same marker closes; a different marker replaces the open one, so "*a^b" inks
                // b amber rather than nesting.
                open = open == ch ? 0 : ch;
                // A marker always starts a new run, even after an empty one; empty runs draw
                // nothing and add no width.
                word.runs.push_back({"", ink_for(open)});
            } else {
                word.runs.back().text += ch;
            }
        }
        words.push_back(word);
    }
    return words;
}

// Lays the words out in lines of at most kCharsPerLine characters.
std::vector<std::vector<Word>> layout_lines(const std::vector<Word>& words)
{
    // Starts with one empty line, so a page with no words still has a line, and the first word
    // never needs a break.
    std::vector<std::vector<Word>> lines(1);
    int length = 0;
    for (const Word& w : words) {
        // The length > 0 test keeps a word longer than kCharsPerLine alone on its own line instead
        // of opening an empty line before it. For example, a line holding 20 characters takes a
        // 6-character word only if 20 + 1 + 6 = 27 is within the limit.
        if (length > 0 && length + 1 + w.length() > kCharsPerLine) {
            lines.emplace_back();
            length = 0;
        }
        // One extra for the space, counted only when the word is not the first on its line.
        length += w.length() + (length > 0 ? 1 : 0);
        lines.back().push_back(w);
    }
    return lines;
}

// The speech balloon: parchment body, a tail pointing left to the portrait, the speaker's
// name tab, the page number, the text and the hint to turn the page.
Bitmap make_speech(const Page& page, int number, int count)
{
    Bitmap speech = make_bitmap(kSpeechWidth, kSpeechHeight);
    BITMAP* dst = speech.get();
    constexpr Rgb kBorder{92, 60, 34};
    constexpr Rgb kPaper{214, 198, 160};
    // The outer tail runs from the left edge at y 196 to 8 px inside the body; it is drawn before
    // the parchment so the body covers its right end, and the smaller inner tail in paper colour
    // then leaves a border line around it.
    const std::vector<Point> tail_outer{{0, 196}, {kBodyLeft + 8.0f, 120}, {kBodyLeft + 8.0f, 166}};
    const std::vector<Point> tail_inner{
        {7, 188}, {kBodyLeft + 12.0f, 127}, {kBodyLeft + 12.0f, 160}};
    Canvas canvas(dst, 1);
    canvas.polygon(tail_outer, kBorder);
    // The last argument differs for each page (601 for page 1 to 617 for page 17).
    draw_parchment(dst, {kBodyLeft, 12, kSpeechWidth - 1, kSpeechHeight - 1}, 600u + number);
    canvas.polygon(tail_inner, kPaper);

    // Name tab over the top edge.
    const int name_w = text_width(page.speaker.name, 2);
    // The tab starts 14 px into the body, is as wide as the name plus 12 px of padding on each
    // side, and reaches y 30, so it overhangs the body's top edge at y 12.
    const Rect tab{kBodyLeft + 14, 0, kBodyLeft + 14 + name_w + 24, 30};
    // The outer fill at 0.6 of the tab colour shows only as the 2 px border left around the inner
    // fill.
    rectfill(dst, tab.x0, tab.y0, tab.x1, tab.y1, to_colour(scaled(page.speaker.tab, 0.6f)));
    rectfill(dst, tab.x0 + 2, tab.y0 + 2, tab.x1 - 2, tab.y1 - 2, to_colour(page.speaker.tab));
    draw_text(dst, page.speaker.name, tab.x0 + 12, tab.y0 + 8, panel_text_style(2));

    TextStyle dim;
    dim.scale = 2;
    dim.fill = kHintInk;
    // For example "3/17", right-aligned so it ends 20 px from the right edge whatever its width.
    const std::string counter = std::to_string(number) + "/" + std::to_string(count);
    draw_text(dst, counter, kSpeechWidth - 20, 22, dim, Align::Right);

    const auto lines = layout_lines(split_words(page.text));
    // The check comes after the tab and counter are drawn, but the throw discards the bitmap, so
    // nothing is saved for that page.
    if (static_cast<int>(lines.size()) > kMaxLines) {
        throw std::runtime_error("briefing page " + std::to_string(number) + " needs " +
                                 std::to_string(lines.size()) + " lines, only " +
                                 std::to_string(kMaxLines) + " fit");
    }
    // The block of lines sits in the middle of the room left for kMaxLines.
    const int cell = kFontCell * kTextScale;
    // Centres the block in the nine-line room: for 6 lines, (9 - 6) * 22 / 2 = 33, so the first
    // line sits at y 85.
    int y = kTextTop + (kMaxLines - static_cast<int>(lines.size())) * kLineHeight / 2;
    for (const auto& line : lines) {
        int x = kTextLeft;
        for (const Word& w : line) {
            for (const Run& run : w.runs) {
                TextStyle ink;
                ink.scale = kTextScale;
                ink.fill = run.ink;
                draw_text(dst, run.text, x, y, ink);
                // Each run advances x by its own characters, so an ink change inside a word keeps
                // the letters side by side.
                x += static_cast<int>(run.text.size()) * cell;
            }
            // One cell for the space between words; the advance after the last word of a line is
            // never used.
            x += cell;
        }
        y += kLineHeight;
    }

    // Rule at y 260 between the text room and the hint, in paper darkened to 0.8.
    hline(dst, kTextLeft, kSpeechHeight - 40, kSpeechWidth - 22, to_colour(scaled(kPaper, 0.8f)));
    draw_text(dst, "SPACE, ENTER or DOWN: next", kSpeechWidth - 22, kSpeechHeight - 30, dim,
              Align::Right);
    return speech;
}

// Average of the source pixels that fall into each pixel of a smaller picture.
Bitmap shrink(BITMAP* src, int w, int h)
{
    // A box filter over the source pixels; used to turn the level background into the table map.
    Bitmap out = make_bitmap(w, h);
    for (int y = 0; y < h; ++y) {
        const int sy0 = y * src->h / h;
        // The max keeps at least one source row when the picture grows, so n is never 0 in the
        // division below. For example, shrinking 2000 columns to 400 gives column 3 the source
        // columns 15 to 19.
        const int sy1 = std::max(sy0 + 1, (y + 1) * src->h / h);
        for (int x = 0; x < w; ++x) {
            const int sx0 = x * src->w / w;
            const int sx1 = std::max(sx0 + 1, (x + 1) * src->w / w);
            int r = 0, g = 0, b = 0, n = 0;
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    const int c = get_px(src, sx, sy);
                    r += getr(c);
                    g += getg(c);
                    b += getb(c);
                    ++n;
                }
            }
            // Integer division truncates each channel average.
            put_px(out.get(), x, y, to_colour({r / n, g / n, b / n}));
        }
    }
    return out;
}

// Plank floor of the hut.
void draw_floor(BITMAP* dst)
{
    // Planks are 26 px deep; each plank row passes its own value, 700 + row, to wood_grain.
    constexpr int kPlank = 26;
    for (int y = 0; y < kScreenHeight; ++y) {
        const int row = y / kPlank;
        for (int x = 0; x < kScreenWidth; ++x) {
            Rgb c = wood_grain(x, y, {84, 58, 36}, 700u + row);
            // Each plank row shifts its joints by 137 px, so joints 210 px apart are staggered
            // between rows: row 1 has them at x 73, 283, 493 and 703.
            const int joint = (x + row * 137) % 210;
            // The first pixel row of each plank and each joint column are painted dark, covering
            // the grain there.
            if (y % kPlank == 0 || joint == 0) {
                c = {34, 22, 12};
            }
            put_px(dst, x, y, to_colour(c));
        }
    }
}

// Log wall along the top with a window onto the dusk, and the side walls.
void draw_walls(BITMAP* dst)
{
    // Top 40 rows: two logs of 20 px; the sine over each log scales it from 0.55 at its edges to
    // 1.05 at its middle, so it looks round.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const float v = std::sin((y % 20) / 20.0f * 3.14159f);
            Rgb c = wood_grain(x, y, {104, 72, 42}, 720u + y / 20);
            c = scaled(c, 0.55f + 0.5f * v);
            put_px(dst, x, y, to_colour(c));
        }
    }
    // Dark line at y 40 where the wall meets the floor.
    hline(dst, 0, 40, kScreenWidth - 1, to_colour({26, 16, 8}));
    const Rect window{540, 4, 660, 34};
    // Sky from dusk blue at the top of the window to orange at its bottom.
    vertical_gradient(dst, window.x0, window.y0, window.x1, window.y1, {44, 50, 92},
                      {214, 120, 62});
    for (int x = window.x0; x <= window.x1; x += 4) {
        // A treeline 6 to 13 px high, one 2 px column every 4 px, its height taken from
        // value_noise along the window.
        const int h = 6 + static_cast<int>(value_noise(x / 9.0f, 0.0f, 5u) * 8.0f);
        vline(dst, x, window.y1 - h, window.y1, to_colour({24, 30, 26}));
        vline(dst, x + 1, window.y1 - h + 2, window.y1, to_colour({24, 30, 26}));
    }
    // Frame and centre bar are drawn after the trees so they sit on top.
    rect(dst, window.x0, window.y0, window.x1, window.y1, to_colour({60, 40, 22}));
    vline(dst, window.centre_x(), window.y0, window.y1, to_colour({60, 40, 22}));
    // Side walls 22 px wide at each edge below the top wall; x and y are swapped for wood_grain,
    // and the sine shades each wall across its width.
    for (const int x0 : {0, kScreenWidth - 22}) {
        for (int y = 40; y < kScreenHeight; ++y) {
            for (int x = x0; x < x0 + 22; ++x) {
                const float v = std::sin(((x - x0) % 22) / 22.0f * 3.14159f);
                put_px(dst, x, y,
                       to_colour(scaled(wood_grain(y, x, {100, 70, 40}, 730u), 0.5f + 0.5f * v)));
            }
        }
    }
}

// The command table with the map of the grove: the trail, the depot and the tower marked.
void draw_table(BITMAP* dst, const LevelMap& level)
{
    const Rect rug{128, 52, 672, 330};
    for (int y = rug.y0; y <= rug.y1; ++y) {
        for (int x = rug.x0; x <= rug.x1; ++x) {
            // edge is what rug.inset gives for the pixel: below 14 is the border colour, 14 and 3
            // draw dark lines, and from 20 on a checker of 18 px squares darkens the middle.
            const int edge = rug.inset(x, y);
            Rgb c = edge < 14 ? Rgb{150, 112, 62} : Rgb{112, 44, 36};
            if (edge >= 20 && ((x / 18 + y / 18) % 2 == 0)) {
                c = {96, 38, 32};
            }
            if (edge == 14 || edge == 3) {
                c = {70, 30, 22};
            }
            // Noise moves each channel by up to 8 either way, (value - 0.5) * 16.
            put_px(dst, x, y,
                   to_colour(offset(
                       c, static_cast<int>((value_noise(x / 2.0f, y / 2.0f, 9u) - 0.5f) * 16))));
        }
    }
    const Rect table{166, 60, 634, 286};
    // Shadow 12 px right of and 14 px below the table's centre, drawn before the table so only its
    // spill past the edges remains.
    soft_disc(dst, table.centre_x() + 12, table.centre_y() + 14, 300, {8, 6, 4}, 0.5f);
    for (int y = table.y0; y <= table.y1; ++y) {
        for (int x = table.x0; x <= table.x1; ++x) {
            // Boards 38 px deep, each with its own value for wood_grain; the first row of each
            // board and the bottom 8 rows of the table are darkened.
            Rgb c = wood_grain(x, y, {120, 82, 48}, 740u + (y - table.y0) / 38);
            if ((y - table.y0) % 38 == 0) {
                c = scaled(c, 0.6f);
            }
            if (y > table.y1 - 8) {
                c = scaled(c, 0.62f);
            }
            put_px(dst, x, y, to_colour(c));
        }
    }
    rect(dst, table.x0, table.y0, table.x1, table.y1, to_colour({40, 26, 14}));

    constexpr int kMapW = 400;
    constexpr int kMapH = 200;
    // The map is centred across the table, 12 px below its top, on a 6 px light margin drawn
    // first.
    const int mx = table.centre_x() - kMapW / 2;
    const int my = table.y0 + 12;
    rectfill(dst, mx - 6, my - 6, mx + kMapW + 5, my + kMapH + 5, to_colour({196, 180, 140}));
    const Bitmap map = shrink(level.background.get(), kMapW, kMapH);
    blit(map.get(), dst, 0, 0, mx, my, kMapW, kMapH);
    // One factor from the width maps level coordinates to map pixels, and to_map uses it for both
    // axes.
    const float k = static_cast<float>(kMapW) / level.background->w;
    auto to_map = [&](Point p) { return Point{mx + p.x * k, my + p.y * k}; };

    // The route in red pencil, dashed.
    const std::vector<Point> route = smooth_curve(level.route);
    float run = 0.0f;
    for (size_t i = 1; i < route.size(); ++i) {
        const Point a = to_map(route[i - 1]);
        const Point b = to_map(route[i]);
        // run is the length of the smoothed route drawn so far; each segment is inked only while
        // floor(run / 5) is even, giving dashes and gaps of about 5 px that depend on the segment
        // lengths.
        run += std::hypot(b.x - a.x, b.y - a.y);
        if (static_cast<int>(run / 5.0f) % 2 == 0) {
            Canvas(dst, 1).stroke(a, b, 2.0f, {196, 40, 30});
        }
    }
    Canvas pen(dst, 1);
    // Blue disc at the start and yellow at the depot, each with a darker rim 2 px wide.
    const Point start = to_map(level.start);
    pen.disc(start.x, start.y, 5.0f, {24, 40, 90});
    pen.disc(start.x, start.y, 3.0f, {80, 120, 220});
    const Point depot = to_map(level.depot);
    pen.disc(depot.x, depot.y, 5.0f, {90, 70, 10});
    pen.disc(depot.x, depot.y, 3.0f, {240, 200, 60});
    const Point tower = to_map(level.tower);
    // Flagpole from 6 px below to 12 px above the tower point, with a red pennant on its top 8 px.
    pen.stroke({tower.x, tower.y + 6.0f}, {tower.x, tower.y - 12.0f}, 1.6f, {40, 30, 20});
    pen.triangle({tower.x, tower.y - 12.0f}, {tower.x + 10.0f, tower.y - 8.0f},
                 {tower.x, tower.y - 4.0f}, {220, 50, 30});

    // Lamp, mug and notes.
    soft_disc(dst, 610, 84, 240, {255, 196, 110}, 0.22f);
    // Lamp glow, bright core and bulb at (610, 84); the wide faint glow drawn first lights the
    // table around it.
    soft_disc(dst, 610, 84, 40, {255, 230, 160}, 0.5f);
    circlefill(dst, 612, 86, 13, to_colour({70, 56, 36}));
    circlefill(dst, 610, 84, 9, to_colour({252, 226, 150}));
    circlefill(dst, 609, 83, 4, to_colour({255, 250, 220}));
    circlefill(dst, 192, 252, 10, to_colour({40, 44, 48}));
    circlefill(dst, 192, 252, 7, to_colour({70, 42, 24}));
    circlefill(dst, 203, 250, 3, to_colour({40, 44, 48}));
    rectfill(dst, 548, 222, 610, 270, to_colour({206, 196, 168}));
    // Note lines end alternately at x 598 and 592, since y % 12 is 2 or 8 for these rows.
    for (int y = 230; y < 266; y += 6) {
        hline(dst, 554, y, 600 - (y % 12), to_colour({120, 110, 100}));
    }
}

// Three rifles standing in a rack against the left wall.
void draw_rifle_rack(BITMAP* dst)
{
    // Rifles at x 40, 62 and 84: a wooden stock, then a grey barrel reaching 10 px higher; the
    // crossbar drawn last passes in front of all three.
    for (int i = 0; i < 3; ++i) {
        const int x = 40 + i * 22;
        rectfill(dst, x, 70, x + 6, 190, to_colour({112, 76, 42}));
        rectfill(dst, x + 2, 60, x + 4, 150, to_colour({52, 54, 60}));
    }
    rectfill(dst, 30, 120, 110, 128, to_colour({70, 46, 26}));
}

// A camp cot along the right wall: wooden frame, pillow and an army blanket turned down.
void draw_cot(BITMAP* dst)
{
    // At scale 1 each rect fills from its first corner to one pixel short of its second; the
    // layers are drawn frame, sheet, blanket, turned-down sheet, band, stripes, pillow, so each
    // later one covers the earlier.
    Canvas c(dst, 1);
    c.rect(690.0f, 70.0f, 774.0f, 302.0f, {58, 38, 22});
    c.rect(694.0f, 74.0f, 770.0f, 298.0f, {150, 140, 118});
    c.rect(694.0f, 128.0f, 770.0f, 298.0f, {70, 86, 56});
    c.rect(694.0f, 128.0f, 770.0f, 142.0f, {190, 182, 160});
    c.rect(694.0f, 142.0f, 770.0f, 146.0f, {50, 62, 40});
    for (float y = 170.0f; y < 298.0f; y += 34.0f) {
        c.rect(694.0f, y, 770.0f, y + 2.0f, {60, 74, 48});
    }
    c.lit_ellipse(732.0f, 100.0f, 30.0f, 17.0f, {160, 152, 134}, {204, 196, 176}, {226, 220, 204});
    c.rect(700.0f, 286.0f, 764.0f, 288.0f, {150, 40, 34});
}

// The hut of the ranger post at dusk, where the briefing takes place.
Bitmap make_briefing_background(const LevelMap& level)
{
    // The order matters: each step paints over the one before, and the dusk darkening comes last
    // so it covers the furniture too.
    Bitmap bg = make_bitmap(kScreenWidth, kScreenHeight);
    draw_floor(bg.get());
    draw_walls(bg.get());
    draw_table(bg.get(), level);

    draw_rifle_rack(bg.get());
    draw_cot(bg.get());

    // Dusk light: the room darkens away from the lamp.
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // Distance from the lamp at (560, 120), stretched 1.2 vertically and divided by 640;
            // the blend toward near-black rises from 0 at d 0.15 to 0.6 at d 1. At (0, 599), d is
            // about 1.25, so the full 0.6.
            const float d = std::hypot(x - 560.0f, (y - 120.0f) * 1.2f) / 640.0f;
            blend_px(bg.get(), x, y, {10, 8, 14}, smoothstep(0.15f, 1.0f, d) * 0.6f);
        }
    }
    return bg;
}

} // namespace

// intro/background.bmp, chef.bmp, sergent.bmp and the speech pages 1.bmp to 17.bmp.
void make_briefing_pictures(const PictureWriter& writer, const LevelMap& level)
{
    const Bitmap background = make_briefing_background(level);
    // The background is checked before it is saved.
    require_opaque(background.get(), {0, 0, kScreenWidth - 1, kScreenHeight - 1},
                   "intro background.bmp");
    writer.save("picture/game/intro/background.bmp", background.get());
    writer.save("picture/game/intro/chef.bmp", make_chief_portrait().get());
    writer.save("picture/game/intro/sergent.bmp", make_sergeant_portrait().get());
    // Pages are saved as 1.bmp to 17.bmp, each numbered i + 1 of count; if make_speech throws, the
    // pages before it stay written.
    const int count = static_cast<int>(pages().size());
    for (int i = 0; i < count; ++i) {
        writer.save("picture/game/intro/" + std::to_string(i + 1) + ".bmp",
                    make_speech(pages()[i], i + 1, count).get());
    }
}

// Screens around the play: the title menu with its highlighted items, the pause panel and
// the win and lose pictures.
#include "actors.h"
#include "pictures.h"
#include "scenery.h"
#include "ui.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Hit boxes the game tests the pointer against (inclusive).
constexpr Rect kMenuPlay{341, 316, 509, 399};
constexpr Rect kMenuQuit{281, 451, 449, 514};
constexpr Rect kPauseResume{271, 288, 510, 319};
constexpr Rect kPauseQuit{305, 365, 474, 394};

constexpr Rect kPausePanel{220, 176, 579, 436};
constexpr Rect kEndPanel{100, 130, 699, 469};

constexpr int kMenuTextScale = 4;
constexpr int kPauseTextScale = 3;

// A picture that is all mask except what is drawn on it.
Bitmap make_overlay()
{
    return make_bitmap(kScreenWidth, kScreenHeight, kMask);
}

constexpr Rect kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// An overlay holding only one lit item board.
Bitmap make_highlight(const Rect& r, const std::string& label, int text_scale, uint32_t seed)
{
    Bitmap overlay = make_overlay();
    draw_item_board(overlay.get(), r, label, text_scale, true, seed);
    require_mask_outside(overlay.get(), r, "highlighted " + label);
    return overlay;
}

struct Placed {
    Bitmap sprite;
    int x; // the spot the sprite stands on
    int y;
    int spot_x;
    int spot_y;
};

// Sprites standing on the ground, drawn from the back (top) to the front.
void draw_standing(BITMAP* dst, std::vector<Placed>& actors)
{
    std::sort(actors.begin(), actors.end(),
              [](const Placed& a, const Placed& b) { return a.y < b.y; });
    for (const Placed& p : actors) {
        stamp_sprite(dst, p.sprite.get(), p.x - p.spot_x, p.y - p.spot_y);
    }
}

// A tree standing on (x, y).
Placed tree_at(TreeStage stage, int x, int y)
{
    return {make_tree_picture(stage), x, y, static_cast<int>(kTreeSpotX),
            static_cast<int>(kTreeSpotY)};
}

// The clearing of the title screen: meadow, the trail, trees closing in from the edges and
// burning on the right, the lookout tower, the ranger and two thornlings.
void draw_menu_scenery(BITMAP* dst)
{
    std::vector<float> trail(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0.0f);
    add_trail_cover(trail, kScreenWidth, kScreenHeight,
                    {{300, 610}, {340, 570}, {395, 548}, {470, 530}, {560, 505}, {640, 478}}, 20.0f,
                    1.0f);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            Rgb c = grass_colour(x + 2600, y + 300, 5u);
            c = mix(c, trail_dirt(x, y), trail[static_cast<size_t>(y) * kScreenWidth + x]);
            put_px(dst, x, y, to_colour(c));
        }
    }
    scatter_meadow_details(
        dst, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 1400, 9u,
        [&trail](int x, int y) { return trail[static_cast<size_t>(y) * kScreenWidth + x] < 0.2f; });

    std::vector<Placed> actors;
    // Trees along the top, behind the title.
    for (int x = 10; x <= 800; x += 44) {
        actors.push_back(tree_at(TreeStage::Healthy, x, 40 + (x * 37) % 23));
    }
    // The left edge is still green...
    const int left[][2] = {{30, 120}, {70, 190}, {24, 260},  {60, 340}, {20, 420},
                           {64, 500}, {26, 580}, {118, 600}, {110, 250}};
    for (const auto& p : left) {
        actors.push_back(tree_at(TreeStage::Healthy, p[0], p[1]));
    }
    // ...while fire runs through the right edge.
    struct Burning {
        int x;
        int y;
        TreeStage stage;
    };
    const Burning right[] = {
        {772, 120, TreeStage::SmallFlames}, {735, 190, TreeStage::BigFlames},
        {780, 262, TreeStage::BigFlames},   {742, 600, TreeStage::Charred},
        {784, 420, TreeStage::Charred},     {778, 520, TreeStage::SmallFlames},
        {690, 612, TreeStage::Healthy},     {560, 622, TreeStage::Healthy},
        {790, 345, TreeStage::Charred},     {745, 60, TreeStage::BigFlames},
        {790, 40, TreeStage::SmallFlames},  {752, 350, TreeStage::SmallFlames},
    };
    for (const Burning& b : right) {
        actors.push_back(tree_at(b.stage, b.x, b.y));
    }
    actors.push_back({make_tower_picture(), 650, 470, static_cast<int>(kTowerSpot.x),
                      static_cast<int>(kTowerSpot.y)});
    actors.push_back({make_ranger(0, 0, false), 225, 520, 50, 127});
    actors.push_back({make_thornling(12, 1), 128, 392, 18, 38});
    actors.push_back({make_thornling(2, 0), 712, 432, 18, 38});
    actors.push_back({make_thornling(8, 1), 520, 578, 18, 34});
    draw_standing(dst, actors);

    // A gentle darkening toward the corners keeps the eye in the middle.
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const float dx = (x - 400.0f) / 480.0f;
            const float dy = (y - 330.0f) / 400.0f;
            const float v = smoothstep(0.55f, 1.1f, std::sqrt(dx * dx + dy * dy));
            if (v > 0.0f) {
                blend_px(dst, x, y, {8, 12, 6}, v * 0.55f);
            }
        }
    }
    // Firelight over the burning edge.
    for (const Burning& b : right) {
        if (b.stage == TreeStage::SmallFlames || b.stage == TreeStage::BigFlames) {
            soft_disc(dst, b.x, b.y - 30, b.stage == TreeStage::BigFlames ? 80.0f : 56.0f,
                      {255, 130, 40}, 0.3f);
        }
    }
}

// The signpost that carries the two menu boards.
void draw_signpost(BITMAP* dst)
{
    constexpr int kPostX = 392;
    soft_disc(dst, kPostX + 16, 560, 26, {10, 14, 8}, 0.6f);
    for (int y = 300; y <= 560; ++y) {
        for (int x = kPostX; x < kPostX + 16; ++x) {
            Rgb c = wood_grain(y, x, {96, 66, 40}, 17u);
            if (x == kPostX || x == kPostX + 15) {
                c = {40, 26, 14};
            } else if (x < kPostX + 5) {
                c = offset(c, 22);
            }
            put_px(dst, x, y, to_colour(c));
        }
    }
    ellipsefill(dst, kPostX + 8, 300, 8, 3, to_colour({132, 96, 60}));
}

// The title on its plank banner.
void draw_title(BITMAP* dst)
{
    const Rect banner{118, 40, 681, 186};
    draw_wood_panel(dst, banner, 21u);
    draw_text(dst, "GROVEFIRE", banner.centre_x(), 66, fire_title_style(7), Align::Centre);
    draw_text(dst, "THE RANGER OF THE OLD GROVE", banner.centre_x(), 146, panel_text_style(2),
              Align::Centre);
}

// End panel: a picture on the left, title, a few lines and the Enter hint on the right.
void draw_end_panel(BITMAP* dst, const std::string& title, const TextStyle& title_style,
                    const std::vector<std::string>& lines, uint32_t seed)
{
    draw_wood_panel(dst, kEndPanel, seed);
    const int text_centre = 494;
    draw_text(dst, title, text_centre, kEndPanel.y0 + 40, title_style, Align::Centre);
    int y = kEndPanel.y0 + 120;
    for (const std::string& line : lines) {
        draw_text(dst, line, text_centre, y, panel_text_style(2), Align::Centre);
        y += 28;
    }
    TextStyle hint = panel_text_style(2);
    hint.fill = {255, 226, 120};
    hint.fill_bottom = {236, 150, 50};
    draw_text(dst, "Press ENTER", text_centre, kEndPanel.y1 - 56, hint, Align::Centre);
}

// A dark inset where the end panel shows its picture.
void draw_picture_well(BITMAP* dst, const Rect& r, Rgb top, Rgb bottom)
{
    vertical_gradient(dst, r.x0, r.y0, r.x1, r.y1, top, bottom);
    rect(dst, r.x0, r.y0, r.x1, r.y1, to_colour({30, 20, 12}));
    rect(dst, r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1, to_colour({120, 88, 54}));
}

} // namespace

// menu.bmp (the whole title screen) and the two highlighted items play.bmp and quit.bmp.
void make_menu_pictures(const PictureWriter& writer)
{
    Bitmap menu = make_bitmap(kScreenWidth, kScreenHeight);
    draw_menu_scenery(menu.get());
    draw_signpost(menu.get());
    draw_title(menu.get());
    draw_item_board(menu.get(), kMenuPlay, "PLAY", kMenuTextScale, false, 31u);
    draw_item_board(menu.get(), kMenuQuit, "QUIT", kMenuTextScale, false, 32u);
    require_opaque(menu.get(), kWholeScreen, "menu.bmp");
    writer.save("picture/menu/menu.bmp", menu.get());
    writer.save("picture/menu/play.bmp",
                make_highlight(kMenuPlay, "PLAY", kMenuTextScale, 31u).get());
    writer.save("picture/menu/quit.bmp",
                make_highlight(kMenuQuit, "QUIT", kMenuTextScale, 32u).get());
}

// pause.bmp (panel with both items) and the highlighted items play.bmp and quit.bmp.
void make_pause_pictures(const PictureWriter& writer)
{
    Bitmap pause = make_overlay();
    draw_wood_panel(pause.get(), kPausePanel, 41u);
    draw_text(pause.get(), "PAUSE", kPausePanel.centre_x(), kPausePanel.y0 + 34,
              fire_title_style(5), Align::Centre);
    draw_flame_icon(pause.get(), kPausePanel.centre_x() - 136, kPausePanel.y0 + 78, 36);
    draw_flame_icon(pause.get(), kPausePanel.centre_x() + 136, kPausePanel.y0 + 78, 36);
    draw_item_board(pause.get(), kPauseResume, "RESUME", kPauseTextScale, false, 42u);
    draw_item_board(pause.get(), kPauseQuit, "QUIT", kPauseTextScale, false, 43u);
    // The game redraws pause.bmp to take a highlight away: it must cover both items.
    require_opaque(pause.get(), kPauseResume, "pause.bmp over RESUME");
    require_opaque(pause.get(), kPauseQuit, "pause.bmp over QUIT");
    writer.save("picture/pause/pause.bmp", pause.get());
    writer.save("picture/pause/play.bmp",
                make_highlight(kPauseResume, "RESUME", kPauseTextScale, 42u).get());
    writer.save("picture/pause/quit.bmp",
                make_highlight(kPauseQuit, "QUIT", kPauseTextScale, 43u).get());
}

// win.bmp and lose.bmp: a central panel over the last frame of the game.
void make_end_pictures(const PictureWriter& writer)
{
    const Rect well{kEndPanel.x0 + 24, kEndPanel.y0 + 24, kEndPanel.x0 + 184, kEndPanel.y1 - 24};

    Bitmap win = make_overlay();
    draw_end_panel(win.get(), "VICTORY", fire_title_style(5),
                   {"You reached the tower.", "The beacon is lit and", "the Old Grove is saved.",
                    "Well done, ranger!"},
                   51u);
    draw_picture_well(win.get(), well, {34, 52, 66}, {58, 84, 44});
    const Bitmap tower = make_tower_picture();
    stamp_sprite(win.get(), tower.get(), well.centre_x() - kTowerWidth / 2, well.y0 + 14);
    const Bitmap ranger = make_ranger(0, 0, false);
    stamp_sprite(win.get(), ranger.get(), well.x0 + 34 - 50, well.y1 - 8 - 127);
    writer.save("picture/game/quit/win.bmp", win.get());

    Bitmap lose = make_overlay();
    TextStyle ash = fire_title_style(5);
    ash.fill = {214, 200, 190};
    ash.fill_bottom = {150, 40, 28};
    draw_end_panel(lose.get(), "DEFEAT", ash,
                   {"The forest closed in.", "The Old Grove is lost,", "and so are you, ranger."},
                   52u);
    draw_picture_well(lose.get(), well, {150, 64, 30}, {44, 36, 32});
    const Bitmap charred = make_tree_picture(TreeStage::Charred);
    const int tree_w = kTreeWidth * 2;
    const int tree_h = kTreeHeight * 2;
    stretch_sprite(lose.get(), charred.get(), well.centre_x() - tree_w / 2, well.y0 + 30, tree_w,
                   tree_h);
    const Bitmap burning = make_tree_picture(TreeStage::BigFlames);
    stamp_sprite(lose.get(), burning.get(), well.x0 + 4, well.y1 - kTreeHeight - 6);
    const Bitmap thornling = make_thornling(0, 1);
    stretch_sprite(lose.get(), thornling.get(), well.x1 - 72, well.y1 - 92, 64, 84);
    writer.save("picture/game/quit/lose.bmp", lose.get());
}

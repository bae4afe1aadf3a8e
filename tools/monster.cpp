// The monster sheet: the thornling, a walking thorn-bush with a bark face that crawls out
// beside the trees. 3 animation frames across, 16 rows down (row = state * 4 + facing).
#include "actors.h"
#include "pictures.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kCellWidth = 32;
constexpr int kCellHeight = 42;
constexpr int kFrames = 3;
constexpr int kScale = 4;
// The game's disc centre of the monster, in cell pixels (pixel centre).
constexpr float kCentreX = 18.5f;
constexpr float kCentreY = 22.5f;

enum class State { Moving, Unused, Sleeping, Wandering };
enum class Facing { Bottom, Top, Left, Right };

struct Pose {
    State state;
    Facing facing;
    int frame;
    // Horizontal direction of a side view: -1 left, +1 right, 0 for front and back.
    float side() const
    {
        return facing == Facing::Left ? -1.0f : facing == Facing::Right ? 1.0f : 0.0f;
    }
    bool chasing() const { return state == State::Moving || state == State::Unused; }
    bool asleep() const { return state == State::Sleeping; }
};

struct Palette {
    Rgb dark;
    Rgb mid;
    Rgb light;
    Rgb thorn;
};

constexpr Rgb kBark{92, 60, 36};
constexpr Rgb kBarkDark{52, 32, 18};
constexpr Rgb kTwig{70, 46, 26};
constexpr Rgb kShadow{28, 40, 22};

// Leaves turn rusty when the thornling hunts and bluish when it sleeps.
Palette palette_for(const Pose& pose)
{
    if (pose.chasing()) {
        return {{38, 40, 16}, {88, 86, 32}, {152, 140, 62}, {214, 108, 70}};
    }
    if (pose.asleep()) {
        return {{22, 44, 42}, {46, 82, 72}, {96, 130, 112}, {150, 164, 150}};
    }
    return {{20, 58, 28}, {48, 110, 46}, {116, 170, 70}, {196, 190, 140}};
}

// Twig legs and feet; the stride depends on the frame.
void draw_legs(Canvas& c, const Pose& pose, float body_x)
{
    if (pose.asleep()) {
        return;
    }
    const float stride = (pose.frame - 1) * (pose.chasing() ? 3.5f : 2.0f);
    const float side = pose.side();
    for (int leg = 0; leg < 2; ++leg) {
        const float sign = leg == 0 ? -1.0f : 1.0f;
        Point hip{body_x + sign * 4.0f, 29.0f};
        Point foot{hip.x + sign * 1.0f, 37.5f};
        if (side != 0.0f) {
            hip.x = body_x + sign * 1.5f;
            foot.x = hip.x + side * stride * sign;
        } else {
            foot.y -= std::max(0.0f, stride * sign) * 0.8f;
        }
        c.stroke(hip, foot, 2.2f, kTwig);
        c.ellipse(foot.x + side * 1.0f, foot.y, 2.4f, 1.4f, kBarkDark);
    }
}

// Arms: claws up and forward when hunting, hanging loose when wandering, tucked in sleep.
// `far` picks the arm behind the body (drawn before it) or the ones in front.
void draw_arms(Canvas& c, const Pose& pose, float body_x, const Palette& p, bool far)
{
    if (pose.asleep()) {
        return;
    }
    const float side = pose.side();
    const float swing = (pose.frame - 1) * 1.5f;
    for (int arm = 0; arm < 2; ++arm) {
        const float sign = arm == 0 ? -1.0f : 1.0f;
        // In a side view the arm on the facing side is the near one; seen from behind both
        // arms are far, from the front both are near.
        const bool is_far = side != 0.0f ? sign == side : pose.facing == Facing::Top;
        if (is_far != far) {
            continue;
        }
        Point shoulder{body_x + sign * 8.5f, 22.0f};
        Point hand;
        if (side != 0.0f) {
            shoulder.x = body_x + side * 4.0f - sign * 2.0f;
            hand = pose.chasing() ? Point{body_x + side * 10.0f, 18.0f + sign * 3.0f + swing}
                                  : Point{body_x + side * (3.0f + sign * swing), 31.0f};
        } else {
            hand = pose.chasing() ? Point{body_x + sign * 10.5f, 11.5f - swing * sign}
                                  : Point{body_x + sign * 12.0f, 29.0f + swing * sign};
        }
        c.stroke(shoulder, hand, 2.0f, kTwig);
        if (pose.chasing()) {
            const float dx = side != 0.0f ? side : sign;
            for (int claw = -1; claw <= 1; ++claw) {
                c.stroke(hand, {hand.x + dx * 1.8f, hand.y - 2.0f + claw * 1.6f}, 1.0f, p.thorn);
            }
        } else {
            c.disc(hand.x, hand.y, 1.4f, kTwig);
        }
    }
}

// The bush body: a lit dome ringed with leaf clumps and thorns.
void draw_body(Canvas& c, const Pose& pose, float bx, float by, float rx, float ry,
               const Palette& p)
{
    constexpr float kPi = 3.14159265f;
    constexpr int kThorns = 10;
    const float thorn_len = pose.chasing() ? 3.4f : 2.0f;
    for (int i = 0; i < kThorns; ++i) {
        const float a = i * 2.0f * kPi / kThorns + 0.3f;
        const float ca = std::cos(a);
        const float sa = std::sin(a);
        const Point base1{bx + std::cos(a - 0.2f) * rx * 0.9f, by + std::sin(a - 0.2f) * ry * 0.9f};
        const Point base2{bx + std::cos(a + 0.2f) * rx * 0.9f, by + std::sin(a + 0.2f) * ry * 0.9f};
        c.triangle(base1, base2, {bx + ca * (rx + thorn_len), by + sa * (ry + thorn_len)}, p.thorn);
    }
    c.ellipse(bx + 0.5f, by + 1.0f, rx + 0.6f, ry + 0.6f, scaled(p.dark, 0.6f));
    c.lit_ellipse(bx, by, rx, ry, p.dark, p.mid, p.light);
    // Leaf clumps from the back to the front, so nearer ones overlap.
    constexpr int kClumps = 7;
    std::vector<Point> clumps;
    for (int i = 0; i < kClumps; ++i) {
        const float a = i * 2.0f * kPi / kClumps - 1.2f;
        clumps.push_back({bx + std::cos(a) * rx * 0.55f, by + std::sin(a) * ry * 0.55f});
    }
    std::sort(clumps.begin(), clumps.end(), [](Point a, Point b) { return a.y < b.y; });
    for (const Point& q : clumps) {
        c.lit_ellipse(q.x, q.y, rx * 0.42f, ry * 0.42f, p.dark, p.mid, p.light);
    }
    if (pose.facing == Facing::Top) {
        // A ridge of bark down the back.
        c.stroke({bx, by - ry * 0.7f}, {bx, by + ry * 0.6f}, 2.4f, kBarkDark);
        c.stroke({bx - 0.4f, by - ry * 0.6f}, {bx - 0.4f, by + ry * 0.5f}, 1.0f, kBark);
    }
}

// Closed eye of a sleeper: a short downward curve.
void draw_closed_eye(Canvas& c, float x, float y)
{
    c.polyline({{x - 1.6f, y - 0.4f}, {x, y + 0.6f}, {x + 1.6f, y - 0.4f}}, 0.9f, kBarkDark);
}

// An open eye: red glare when hunting, curious yellow with a roving pupil when wandering.
void draw_open_eye(Canvas& c, const Pose& pose, float x, float y, float look, float side)
{
    if (pose.chasing()) {
        c.disc(x, y, 2.0f, {120, 14, 10});
        c.disc(x, y, 1.4f, {255, 64, 40});
        c.disc(x - 0.3f, y - 0.3f, 0.6f, {255, 210, 160});
        const float brow = side != 0.0f ? side : (x < kCentreX ? 1.0f : -1.0f);
        c.stroke({x - brow * 2.2f, y - 3.0f}, {x + brow * 1.6f, y - 1.4f}, 1.2f, kBarkDark);
    } else {
        c.disc(x, y, 1.9f, {236, 220, 120});
        c.disc(x + look, y, 1.0f, {24, 20, 12});
    }
}

// Face on the bark patch: eyes and mouth, turned toward the facing.
void draw_face(Canvas& c, const Pose& pose, float bx, float by)
{
    const float side = pose.side();
    if (pose.facing == Facing::Top) {
        return;
    }
    const float fx = bx + side * 4.5f;
    const float fy = by + 1.5f;
    c.ellipse(fx, fy, side != 0.0f ? 4.2f : 6.6f, 4.8f, kBark);
    c.ellipse(fx - 0.8f, fy - 1.0f, side != 0.0f ? 3.0f : 5.2f, 3.0f, {112, 78, 48});
    const float look = pose.state == State::Wandering ? (pose.frame - 1) * 0.8f : side * 0.6f;
    std::vector<float> eyes;
    if (side != 0.0f) {
        eyes = {fx + side * 1.2f};
    } else {
        eyes = {fx - 2.8f, fx + 2.8f};
    }
    for (const float ex : eyes) {
        if (pose.asleep()) {
            draw_closed_eye(c, ex, fy - 1.0f);
        } else {
            draw_open_eye(c, pose, ex, fy - 1.2f, look, side);
        }
    }
    const float mx = fx + side * 1.5f;
    const float my = fy + 2.6f;
    if (pose.chasing()) {
        // Jagged open mouth with teeth.
        const float half = side != 0.0f ? 2.2f : 3.4f;
        c.ellipse(mx, my, half, 1.5f + (pose.frame % 2) * 0.4f, {40, 10, 8});
        for (int t = -1; t <= 1; ++t) {
            const float tx = mx + t * half * 0.6f;
            c.triangle({tx - 0.7f, my - 1.4f}, {tx + 0.7f, my - 1.4f}, {tx, my + 0.2f},
                       {240, 232, 210});
        }
    } else if (pose.asleep()) {
        c.disc(mx, my, 0.8f, kBarkDark);
    } else {
        c.polyline({{mx - 1.6f, my - 0.3f}, {mx, my + 0.5f}, {mx + 1.6f, my - 0.3f}}, 0.8f,
                   kBarkDark);
    }
}

// Snore letters rising from a sleeper, one step higher each frame.
void draw_snore(Canvas& c, int frame)
{
    auto zed = [&c](float x, float y, float s) {
        c.polyline({{x, y}, {x + s, y}, {x, y + s}, {x + s, y + s}}, std::max(0.9f, s * 0.28f),
                   {236, 236, 250});
    };
    const float rise = frame * 2.0f;
    zed(25.0f, 10.0f - rise, 3.2f);
    if (frame >= 1) {
        zed(28.0f, 5.0f - rise * 0.5f, 2.4f);
    }
}

// One cell of the sheet.
void draw_monster(Canvas& c, const Pose& pose)
{
    const Palette p = palette_for(pose);
    const float side = pose.side();
    if (pose.asleep()) {
        const float breath = pose.frame == 1 ? 0.6f : 0.0f;
        c.ellipse(kCentreX + 1.0f, 33.5f, 13.0f, 3.8f, kShadow);
        draw_body(c, pose, kCentreX, kCentreY + 3.0f, 11.5f, 8.2f + breath, p);
        draw_face(c, pose, kCentreX, kCentreY + 3.5f);
        draw_snore(c, pose.frame);
        return;
    }
    const float bob = pose.frame == 1 ? -0.6f : 0.0f;
    const float lean = pose.chasing() ? side * 1.0f : 0.0f;
    const float bx = kCentreX + lean;
    const float by = kCentreY - 1.0f + bob;
    c.ellipse(kCentreX + 1.0f, 37.5f, 10.5f, 3.0f, kShadow);
    draw_legs(c, pose, bx);
    draw_arms(c, pose, bx, p, true);
    draw_body(c, pose, bx, by, 10.5f, 9.6f, p);
    draw_arms(c, pose, bx, p, false);
    draw_face(c, pose, bx, by);
}

} // namespace

// One thornling cell of the sheet.
Bitmap make_thornling(int row, int frame)
{
    constexpr State kStates[] = {State::Moving, State::Unused, State::Sleeping, State::Wandering};
    constexpr Facing kFacings[] = {Facing::Bottom, Facing::Top, Facing::Left, Facing::Right};
    const Pose pose{kStates[row / 4], kFacings[row % 4], frame};
    return draw_supersampled(kCellWidth, kCellHeight, kScale,
                             [&pose](Canvas& c) { draw_monster(c, pose); });
}

// monster/1.bmp: 96 x 672, sixteen rows of three frames.
void make_monster_pictures(const PictureWriter& writer)
{
    constexpr int kRows = 16;
    Bitmap sheet = make_bitmap(kCellWidth * kFrames, kCellHeight * kRows);
    for (int row = 0; row < kRows; ++row) {
        for (int frame = 0; frame < kFrames; ++frame) {
            const Bitmap cell = make_thornling(row, frame);
            blit(cell.get(), sheet.get(), 0, 0, frame * kCellWidth, row * kCellHeight, kCellWidth,
                 kCellHeight);
        }
    }
    writer.save("picture/game/monster/1.bmp", sheet.get());
}

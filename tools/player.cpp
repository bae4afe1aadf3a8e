// The ranger's sheets: perso1.bmp walking and perso2.bmp shooting. Each is 4 x 4 cells of
// 100 x 137: columns are the four steps of the walk, rows face down, left, right and up.
#include "actors.h"
#include "pictures.h"

#include <cmath>

namespace {

constexpr int kCellWidth = 100;
constexpr int kCellHeight = 137;
constexpr int kScale = 3;
// Where the ranger stands in his cell.
constexpr float kFeetX = 50.5f;
constexpr float kFeetY = 127.5f;

enum class Facing { Down, Left, Right, Up };

constexpr Rgb kSkin{226, 178, 134};
constexpr Rgb kSkinShade{186, 136, 98};
constexpr Rgb kHair{92, 60, 34};
constexpr Rgb kJacket{62, 94, 54};
constexpr Rgb kJacketDark{40, 64, 36};
constexpr Rgb kJacketLight{96, 130, 76};
constexpr Rgb kTrousers{108, 100, 66};
constexpr Rgb kTrousersDark{76, 70, 46};
constexpr Rgb kBoot{50, 36, 26};
constexpr Rgb kBootLight{84, 62, 44};
constexpr Rgb kHat{160, 120, 70};
constexpr Rgb kHatDark{112, 80, 46};
constexpr Rgb kHatLight{196, 160, 104};
constexpr Rgb kHatBand{62, 40, 24};
constexpr Rgb kLeather{104, 70, 40};
constexpr Rgb kPack{112, 100, 62};
constexpr Rgb kPackDark{80, 70, 42};
constexpr Rgb kMetal{50, 52, 58};
constexpr Rgb kMetalLight{104, 108, 116};
constexpr Rgb kStock{116, 76, 42};
constexpr Rgb kBadge{230, 192, 72};
constexpr Rgb kEye{30, 24, 20};
constexpr Rgb kOutline{22, 18, 14};
constexpr Rgb kShadow{28, 40, 22};

struct Pose {
    Facing facing;
    int frame;   // 0..3: contact, passing, other contact, other passing
    bool aiming; // perso2: weapon raised toward the facing

    float side() const
    {
        return facing == Facing::Left ? -1.0f : facing == Facing::Right ? 1.0f : 0.0f;
    }
    // Leg swing: +1 and -1 at the two contacts, 0 when passing.
    float swing() const
    {
        constexpr float kSwing[] = {1.0f, 0.0f, -1.0f, 0.0f};
        return kSwing[frame];
    }
    bool passing() const { return frame % 2 == 1; }
    // The body rises as a leg passes under it.
    float bob() const { return passing() ? -2.0f : 0.0f; }
};

// A point relative to the ranger's feet.
Point at(float dx, float dy)
{
    return {kFeetX + dx, kFeetY + dy};
}

// A leg from hip to ankle with a bent knee, trousers into a boot pointing along `toe`.
void draw_leg(Canvas& c, Point hip, Point knee, Point ankle, float toe, bool far)
{
    const Rgb cloth = far ? kTrousersDark : kTrousers;
    c.stroke(hip, knee, 11.0f, scaled(kTrousersDark, 0.75f));
    c.stroke(knee, ankle, 10.0f, scaled(kTrousersDark, 0.75f));
    c.stroke(hip, knee, 9.0f, cloth);
    c.stroke(knee, ankle, 8.0f, cloth);
    const Rgb boot = far ? scaled(kBoot, 0.8f) : kBoot;
    c.ellipse(ankle.x + toe * 3.0f, ankle.y + 1.0f, 4.8f + std::fabs(toe) * 2.2f, 4.2f, boot);
    c.rect(ankle.x - 4.2f, ankle.y - 5.0f, ankle.x + 4.2f, ankle.y + 0.5f, boot);
    c.rect(ankle.x - 4.2f, ankle.y - 5.0f, ankle.x + 4.2f, ankle.y - 3.6f, kBootLight);
}

// Both legs for the frame, the far one first.
void draw_legs(Canvas& c, const Pose& pose)
{
    const float side = pose.side();
    const float swing = pose.swing();
    const float hip_y = -38.0f + pose.bob();
    if (side != 0.0f) {
        // Side view: legs scissor forward and back; a passing leg lifts its knee.
        for (int leg = 0; leg < 2; ++leg) {
            const bool far = leg == 0;
            const float reach = (far ? -swing : swing) * 12.0f;
            const bool lifted = pose.passing() && (far == (pose.frame == 1));
            const Point hip = at(-side * 1.0f, hip_y);
            Point ankle = at(side * reach, -2.5f);
            Point knee = at(side * (reach * 0.5f + 2.0f), -20.0f + pose.bob());
            if (lifted) {
                ankle = at(-side * 3.0f, -8.0f);
                knee = at(side * 6.0f, -22.0f);
            }
            draw_leg(c, hip, knee, ankle, side, far);
        }
        return;
    }
    // Front and back views: the forward foot sits lower on the screen when facing down,
    // higher when facing up; a passing leg is lifted.
    const float toward = pose.facing == Facing::Down ? 1.0f : -1.0f;
    for (int leg = 0; leg < 2; ++leg) {
        const float sign = leg == 0 ? -1.0f : 1.0f;
        float foot_y = -3.0f + toward * swing * sign * 4.0f;
        const bool lifted = pose.passing() && (sign < 0.0f) == (pose.frame == 1);
        if (lifted) {
            foot_y -= 7.0f;
        }
        const Point hip = at(sign * 6.5f, hip_y);
        const Point ankle = at(sign * 7.0f, foot_y);
        const Point knee = at(sign * 7.0f, (hip_y + foot_y) * 0.5f + (lifted ? 2.0f : 0.0f));
        draw_leg(c, hip, knee, ankle, 0.0f, false);
    }
}

// Jacket, belt and the details on the side that faces the viewer.
void draw_torso(Canvas& c, const Pose& pose)
{
    const float side = pose.side();
    const float b = pose.bob();
    const float half = side != 0.0f ? 11.0f : 17.0f;
    c.polygon({at(-half, -70.0f + b), at(half, -70.0f + b), at(half - 3.0f, -34.0f + b),
               at(-half + 3.0f, -34.0f + b)},
              kJacket);
    c.polygon({at(-half, -70.0f + b), at(-half + 5.0f, -70.0f + b), at(-half + 7.0f, -34.0f + b),
               at(-half + 3.0f, -34.0f + b)},
              kJacketLight);
    c.polygon({at(half - 5.0f, -70.0f + b), at(half, -70.0f + b), at(half - 3.0f, -34.0f + b),
               at(half - 7.0f, -34.0f + b)},
              kJacketDark);
    c.rect(kFeetX - half + 3.0f, kFeetY - 40.0f + b, kFeetX + half - 3.0f, kFeetY - 35.0f + b,
           kLeather);
    if (pose.facing == Facing::Down) {
        c.rect(kFeetX - 2.5f, kFeetY - 40.5f + b, kFeetX + 2.5f, kFeetY - 34.5f + b, kBadge);
        c.polygon({at(-6.0f, -70.0f + b), at(6.0f, -70.0f + b), at(0.0f, -62.0f + b)}, kSkinShade);
        c.stroke(at(-1.0f, -62.0f + b), at(-1.0f, -42.0f + b), 1.0f, kJacketDark);
        for (const float px : {-10.0f, 7.0f}) {
            c.rect(kFeetX + px, kFeetY - 60.0f + b, kFeetX + px + 5.0f, kFeetY - 54.0f + b,
                   kJacketDark);
        }
        c.disc(kFeetX + 9.5f, kFeetY - 63.0f + b, 2.2f, kBadge);
        if (!pose.aiming) {
            // Rifle sling across the chest.
            c.stroke(at(-13.0f, -68.0f + b), at(12.0f, -40.0f + b), 2.2f, kLeather);
        }
    } else if (side != 0.0f) {
        c.rect(kFeetX + side * 3.0f - 2.5f, kFeetY - 60.0f + b, kFeetX + side * 3.0f + 2.5f,
               kFeetY - 54.0f + b, kJacketDark);
    }
}

// Field pack with a rolled blanket on top, seen from behind or from the side.
void draw_pack(Canvas& c, const Pose& pose)
{
    const float side = pose.side();
    const float b = pose.bob();
    if (pose.facing == Facing::Up) {
        c.rect(kFeetX - 13.0f, kFeetY - 68.0f + b, kFeetX + 13.0f, kFeetY - 40.0f + b, kPack);
        c.rect(kFeetX - 13.0f, kFeetY - 48.0f + b, kFeetX + 13.0f, kFeetY - 40.0f + b, kPackDark);
        c.rect(kFeetX - 9.0f, kFeetY - 62.0f + b, kFeetX + 9.0f, kFeetY - 52.0f + b, kPackDark);
        c.ellipse(kFeetX, kFeetY - 70.0f + b, 15.0f, 4.5f, {86, 96, 62});
        c.ellipse(kFeetX - 2.0f, kFeetY - 71.0f + b, 12.0f, 2.0f, {110, 122, 82});
    } else if (side != 0.0f) {
        c.rect(kFeetX - side * 19.0f - 5.0f, kFeetY - 68.0f + b, kFeetX - side * 9.0f + 5.0f,
               kFeetY - 42.0f + b, kPack);
        c.rect(kFeetX - side * 19.0f - 5.0f, kFeetY - 50.0f + b, kFeetX - side * 9.0f + 5.0f,
               kFeetY - 42.0f + b, kPackDark);
        c.ellipse(kFeetX - side * 14.0f, kFeetY - 70.0f + b, 7.0f, 4.5f, {86, 96, 62});
    }
}

// Rifle from butt to muzzle: wooden stock, dark barrel.
void draw_rifle(Canvas& c, Point butt, Point muzzle)
{
    const Point grip{butt.x + (muzzle.x - butt.x) * 0.32f, butt.y + (muzzle.y - butt.y) * 0.32f};
    const Point fore{butt.x + (muzzle.x - butt.x) * 0.7f, butt.y + (muzzle.y - butt.y) * 0.7f};
    c.stroke(grip, muzzle, 3.0f, kMetal);
    c.stroke(grip, fore, 4.4f, kMetal);
    c.stroke(butt, grip, 5.5f, kStock);
    c.stroke(fore, {fore.x + (muzzle.x - fore.x) * 0.4f, fore.y + (muzzle.y - fore.y) * 0.4f}, 4.0f,
             kStock);
    c.stroke({grip.x, grip.y - 1.0f}, {fore.x, fore.y - 1.0f}, 1.0f, kMetalLight);
}

// Short burst of fire at a muzzle, pointing along (dx, dy).
void draw_muzzle_flash(Canvas& c, Point muzzle, float dx, float dy)
{
    const Point tip{muzzle.x + dx * 9.0f, muzzle.y + dy * 9.0f};
    const Point n{-dy * 4.0f, dx * 4.0f};
    c.triangle({muzzle.x + n.x, muzzle.y + n.y}, {muzzle.x - n.x, muzzle.y - n.y}, tip,
               {255, 170, 50});
    c.disc(muzzle.x + dx * 2.5f, muzzle.y + dy * 2.5f, 3.2f, {255, 226, 120});
}

// Head: face (or back of the head), hair and the ranger's campaign hat.
void draw_head(Canvas& c, const Pose& pose)
{
    const float side = pose.side();
    const float b = pose.bob();
    const Point head = at(-side * 1.0f, -84.0f + b);
    c.rect(head.x - 4.0f, head.y + 8.0f, head.x + 4.0f, head.y + 16.0f, kSkinShade);
    c.lit_ellipse(head.x, head.y, 13.0f, 13.5f, kSkinShade, kSkin, {244, 206, 166});
    if (pose.facing == Facing::Up) {
        c.ellipse(head.x, head.y + 1.0f, 13.0f, 12.0f, kHair);
        c.ellipse(head.x - 3.0f, head.y - 1.0f, 6.0f, 5.0f, offset(kHair, 18));
    } else if (side != 0.0f) {
        c.ellipse(head.x - side * 8.0f, head.y - 1.0f, 5.5f, 9.5f, kHair);
        c.ellipse(head.x - side * 2.0f, head.y + 2.0f, 2.0f, 3.0f, kSkinShade);
        c.triangle({head.x + side * 11.0f, head.y + 1.0f}, {head.x + side * 15.5f, head.y + 5.0f},
                   {head.x + side * 11.0f, head.y + 6.0f}, kSkin);
        c.disc(head.x + side * 7.5f, head.y + 1.5f, 1.6f, kEye);
        c.stroke({head.x + side * 5.5f, head.y - 2.0f}, {head.x + side * 10.0f, head.y - 2.5f},
                 1.2f, kHair);
        c.stroke({head.x + side * 7.0f, head.y + 8.0f}, {head.x + side * 10.0f, head.y + 8.0f},
                 1.0f, kSkinShade);
    } else {
        for (const float ex : {-5.0f, 5.0f}) {
            c.ellipse(head.x + ex, head.y + 2.0f, 1.6f, 2.0f, kEye);
            c.stroke({head.x + ex - 2.5f, head.y - 2.5f}, {head.x + ex + 2.5f, head.y - 2.5f}, 1.3f,
                     kHair);
        }
        c.ellipse(head.x, head.y + 5.5f, 1.5f, 1.2f, kSkinShade);
        c.stroke({head.x - 3.0f, head.y + 9.0f}, {head.x + 3.0f, head.y + 9.0f}, 1.1f,
                 {150, 90, 70});
        for (const float ex : {-13.0f, 13.0f}) {
            c.ellipse(head.x + ex, head.y + 2.0f, 2.2f, 3.5f, kSkinShade);
        }
    }
    // Campaign hat: wide brim seen from above, pinched crown with a dark band.
    const Point brim{head.x + side * 3.0f, head.y - 8.0f};
    c.ellipse(brim.x + 0.8f, brim.y + 1.2f, 23.0f, 8.0f, kHatDark);
    c.lit_ellipse(brim.x, brim.y, 22.0f, 7.5f, kHatDark, kHat, kHatLight);
    c.rect(brim.x - side * 3.0f - 10.5f, brim.y - 7.0f, brim.x - side * 3.0f + 10.5f, brim.y - 1.0f,
           kHatBand);
    const float cx = brim.x - side * 3.0f;
    c.polygon({{cx - 10.5f, brim.y - 6.5f},
               {cx - 8.0f, brim.y - 16.0f},
               {cx, brim.y - 19.0f},
               {cx + 8.0f, brim.y - 16.0f},
               {cx + 10.5f, brim.y - 6.5f}},
              kHat);
    c.polygon({{cx - 10.5f, brim.y - 6.5f},
               {cx - 8.0f, brim.y - 16.0f},
               {cx, brim.y - 19.0f},
               {cx - 3.0f, brim.y - 6.5f}},
              kHatLight);
    c.stroke({cx, brim.y - 18.0f}, {cx, brim.y - 9.0f}, 1.2f, kHatDark);
}

struct Arm {
    Point shoulder;
    Point elbow;
    Point hand;
    bool far;
};

// A sleeve with its seam and highlight, and the hand.
void draw_arm(Canvas& c, const Arm& arm)
{
    const Rgb sleeve = arm.far ? kJacketDark : kJacket;
    const Rgb seam = arm.far ? scaled(kJacketDark, 0.6f) : kJacketDark;
    c.stroke(arm.shoulder, arm.elbow, 10.0f, seam);
    c.stroke(arm.elbow, arm.hand, 9.0f, seam);
    c.stroke(arm.shoulder, arm.elbow, 7.5f, sleeve);
    c.stroke(arm.elbow, arm.hand, 6.5f, sleeve);
    c.stroke({arm.shoulder.x - 1.5f, arm.shoulder.y}, {arm.elbow.x - 1.5f, arm.elbow.y}, 2.0f,
             arm.far ? kJacket : kJacketLight);
    c.disc(arm.hand.x, arm.hand.y, 3.6f, arm.far ? kSkinShade : kSkin);
}

// Arms swinging opposite to the legs while walking, rifle slung on the back.
std::vector<Arm> walking_arms(const Pose& pose)
{
    const float side = pose.side();
    const float swing = pose.swing();
    const float b = pose.bob();
    if (side != 0.0f) {
        const Point shoulder = at(-side * 1.0f, -66.0f + b);
        const Arm far{shoulder, at(side * swing * 4.0f, -52.0f + b),
                      at(side * swing * 9.0f, -40.0f + b), true};
        const Arm near{shoulder, at(-side * swing * 4.0f, -52.0f + b),
                       at(-side * swing * 9.0f, -40.0f + b), false};
        return {far, near};
    }
    const float toward = pose.facing == Facing::Down ? 1.0f : -1.0f;
    std::vector<Arm> arms;
    for (const float sign : {-1.0f, 1.0f}) {
        const float lift = -toward * swing * sign * 4.5f;
        arms.push_back({at(sign * 17.0f, -66.0f + b), at(sign * 20.0f, -53.0f + b + lift * 0.5f),
                        at(sign * 20.5f, -41.0f + b + lift), false});
    }
    return arms;
}

// Where the rifle points when raised: butt, muzzle and the hands on it.
struct Aim {
    Point butt;
    Point muzzle;
    Point dir;
};

// The raised rifle for each facing: across the body to the side, down the front, or up
// past the head.
Aim aim_for(const Pose& pose)
{
    const float side = pose.side();
    const float b = pose.bob();
    switch (pose.facing) {
    case Facing::Down:
        return {at(2.0f, -70.0f + b), at(3.0f, -24.0f + b), {0.0f, 1.0f}};
    case Facing::Up:
        return {at(8.0f, -46.0f + b), at(10.0f, -112.0f + b), {0.0f, -1.0f}};
    default:
        return {at(-side * 8.0f, -60.0f + b), at(side * 45.0f, -62.0f + b), {side, 0.0f}};
    }
}

// Arms holding the raised rifle: one at the grip, one under the fore-end.
std::vector<Arm> aiming_arms(const Pose& pose, const Aim& aim)
{
    const float side = pose.side();
    const float b = pose.bob();
    auto along = [&aim](float t) {
        return Point{aim.butt.x + (aim.muzzle.x - aim.butt.x) * t,
                     aim.butt.y + (aim.muzzle.y - aim.butt.y) * t};
    };
    if (side != 0.0f) {
        const Point shoulder = at(-side * 1.0f, -66.0f + b);
        return {{shoulder, at(side * 8.0f, -52.0f + b), along(0.55f), true},
                {shoulder, at(side * 2.0f, -50.0f + b), along(0.3f), false}};
    }
    const bool down = pose.facing == Facing::Down;
    return {{at(-17.0f, -66.0f + b), at(-16.0f, down ? -52.0f : -66.0f),
             along(down ? 0.55f : 0.45f), !down},
            {at(17.0f, -66.0f + b), at(17.0f, down ? -56.0f : -60.0f), along(down ? 0.3f : 0.25f),
             !down}};
}

// The whole ranger for one cell, parts in depth order for the facing.
void draw_ranger(Canvas& c, const Pose& pose)
{
    const float side = pose.side();
    const bool up = pose.facing == Facing::Up;
    const Aim aim = aim_for(pose);
    const std::vector<Arm> arms = pose.aiming ? aiming_arms(pose, aim) : walking_arms(pose);
    const bool flash = pose.aiming && pose.frame % 2 == 0;

    for (const Arm& arm : arms) {
        if (arm.far && side != 0.0f) {
            draw_arm(c, arm);
        }
    }
    if (pose.aiming && side != 0.0f) {
        // Held across the body: drawn between the far arm and the torso's near side.
        draw_rifle(c, aim.butt, aim.muzzle);
    }
    if (!pose.aiming && side != 0.0f) {
        draw_rifle(c, at(-side * 16.0f, -40.0f + pose.bob()),
                   at(-side * 3.0f, -96.0f + pose.bob()));
    }
    if (!pose.aiming && pose.facing == Facing::Down) {
        draw_rifle(c, at(-14.0f, -44.0f), at(-20.0f, -98.0f));
    }
    draw_legs(c, pose);
    if (side != 0.0f) {
        draw_pack(c, pose);
    }
    draw_torso(c, pose);
    if (up) {
        draw_pack(c, pose);
        if (!pose.aiming) {
            draw_rifle(c, at(-14.0f, -40.0f + pose.bob()), at(16.0f, -100.0f + pose.bob()));
        }
    }
    if (up && pose.aiming) {
        for (const Arm& arm : arms) {
            draw_arm(c, arm);
        }
        draw_head(c, pose);
        draw_rifle(c, aim.butt, aim.muzzle);
    } else {
        draw_head(c, pose);
        if (pose.aiming && pose.facing == Facing::Down) {
            draw_rifle(c, aim.butt, aim.muzzle);
        }
        for (const Arm& arm : arms) {
            if (!(arm.far && side != 0.0f)) {
                draw_arm(c, arm);
            }
        }
    }
    if (flash) {
        draw_muzzle_flash(c, aim.muzzle, aim.dir.x, aim.dir.y);
    }
}

} // namespace

// One ranger cell: the outlined figure over his shadow.
Bitmap make_ranger(int row, int frame, bool aiming)
{
    constexpr Facing kRows[] = {Facing::Down, Facing::Left, Facing::Right, Facing::Up};
    const Pose pose{kRows[row], frame, aiming};
    Bitmap figure = draw_supersampled(kCellWidth, kCellHeight, kScale,
                                      [&pose](Canvas& c) { draw_ranger(c, pose); });
    outline_sprite(figure.get(), kOutline);
    Bitmap cell = draw_supersampled(kCellWidth, kCellHeight, kScale, [](Canvas& c) {
        c.ellipse(kFeetX + 2.0f, kFeetY - 0.5f, 19.0f, 5.5f, kShadow);
    });
    masked_blit(figure.get(), cell.get(), 0, 0, 0, 0, kCellWidth, kCellHeight);
    return cell;
}

namespace {

// One sheet: the four facings by the four steps of the walk.
Bitmap make_sheet(bool aiming)
{
    Bitmap sheet = make_bitmap(kCellWidth * 4, kCellHeight * 4);
    for (int row = 0; row < 4; ++row) {
        for (int frame = 0; frame < 4; ++frame) {
            const Bitmap cell = make_ranger(row, frame, aiming);
            blit(cell.get(), sheet.get(), 0, 0, frame * kCellWidth, row * kCellHeight, kCellWidth,
                 kCellHeight);
        }
    }
    return sheet;
}

} // namespace

// perso1.bmp (walking) and perso2.bmp (shooting), 400 x 548 each.
void make_player_pictures(const PictureWriter& writer)
{
    const Bitmap walking = make_sheet(false);
    writer.save("picture/game/player/perso1.bmp", walking.get());
    const Bitmap shooting = make_sheet(true);
    writer.save("picture/game/player/perso2.bmp", shooting.get());
}

// Shot pictures: the missile and the bullet, both nose up (the game turns them along their
// flight).
#include "pictures.h"
#include "scenery.h"

namespace {

constexpr int kShotScale = 4;

// Missile: red nose, olive body with a warning band, four fins and a tail flame.
void draw_missile(Canvas& c)
{
    draw_flame_down(c, 6.0f, 21.0f, 5.0f, 8.0f);
    c.polygon({{0.5f, 24.0f}, {3.5f, 17.0f}, {3.5f, 22.5f}}, {70, 74, 54});
    c.polygon({{11.5f, 24.0f}, {8.5f, 17.0f}, {8.5f, 22.5f}}, {70, 74, 54});
    c.rect(3.5f, 6.0f, 8.5f, 22.0f, {108, 116, 80});
    c.rect(3.5f, 6.0f, 5.0f, 22.0f, {146, 154, 112});
    c.rect(7.5f, 6.0f, 8.5f, 22.0f, {74, 80, 56});
    c.rect(3.5f, 11.0f, 8.5f, 13.0f, {220, 170, 50});
    c.rect(5.2f, 17.0f, 6.8f, 24.0f, {58, 62, 46});
    c.polygon({{3.5f, 6.5f}, {4.5f, 2.5f}, {6.0f, 0.3f}, {7.5f, 2.5f}, {8.5f, 6.5f}},
              {186, 52, 34});
    c.polygon({{3.5f, 6.5f}, {4.5f, 2.5f}, {6.0f, 0.3f}, {5.4f, 6.5f}}, {226, 96, 70});
}

// Bullet: copper slug glowing at the head of a yellow tracer streak.
void draw_bullet(Canvas& c)
{
    c.polygon({{0.6f, 6.0f}, {5.4f, 6.0f}, {3.0f, 12.0f}}, {226, 120, 30});
    c.polygon({{1.6f, 6.0f}, {4.4f, 6.0f}, {3.0f, 11.0f}}, {255, 210, 80});
    c.ellipse(3.0f, 4.6f, 2.6f, 4.4f, {120, 64, 30});
    c.ellipse(3.0f, 4.6f, 1.9f, 3.8f, {214, 140, 64});
    c.ellipse(2.5f, 3.6f, 0.9f, 2.2f, {255, 222, 160});
}

} // namespace

// missile.bmp (12 x 28) and bullet.bmp (6 x 12).
void make_shot_pictures(const PictureWriter& writer)
{
    const Bitmap missile = draw_supersampled(12, 28, kShotScale, draw_missile);
    writer.save("picture/game/shot/missile.bmp", missile.get());
    const Bitmap bullet = draw_supersampled(6, 12, kShotScale, draw_bullet);
    writer.save("picture/game/shot/bullet.bmp", bullet.get());
}

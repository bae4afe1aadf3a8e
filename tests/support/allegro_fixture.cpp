/*
 * Test helpers for reading and writing pixels as RGB components and making filled memory bitmaps.
 * A scratch folder becomes the working folder for as long as it lives. test_world depends on
 * member order: its folder is built first, the player sheets are written into it before new_player
 * runs, and then a cleared level of the given size is wired in through wire_world. Its destructor
 * gives every record back through unwire_world.
 */
#include "allegro_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "monster.h"
#include "shot.h"
#include "tree.h"
#include "world_wiring.h"


rgb pixel_rgb(BITMAP* bitmap, int x, int y)
{
    int pixel = getpixel(bitmap, x, y);
    return {getr(pixel), getg(pixel), getb(pixel)};
}

void put_rgb(BITMAP* bitmap, int x, int y, rgb colour)
{
    putpixel(bitmap, x, y, makecol(colour.r, colour.g, colour.b));
}

unique_bitmap filled_bitmap(int w, int h, rgb colour)
{
    unique_bitmap bitmap(create_bitmap(w, h));
    clear_to_color(bitmap.get(), makecol(colour.r, colour.g, colour.b));
    return bitmap;
}

scratch_folder::scratch_folder()
{
    char pattern[] = "/tmp/grovefire-test-XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place, so pattern then holds the folder's path.
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("no scratch folder");
    path_ = pattern;
    // The old folder is saved before the switch so that the destructor can return to it.
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

scratch_folder::~scratch_folder()
{
    // The error_code overloads keep the destructor from throwing when restoring or removing fails.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void scratch_folder::write_picture(const std::string& relative_path, BITMAP* bitmap)
{
    std::filesystem::path file = std::filesystem::path(path_) / relative_path;
    std::filesystem::create_directories(file.parent_path());
    if (save_bmp(file.c_str(), bitmap, nullptr) != 0)
        throw std::runtime_error("cannot write " + file.string());
}

void scratch_folder::write_picture(const std::string& relative_path, int w, int h, rgb colour)
{
    unique_bitmap bitmap = filled_bitmap(w, h, colour);
    write_picture(relative_path, bitmap.get());
}

void scratch_folder::write_player_sheets()
{
    write_picture("picture/game/player/perso1.bmp", 400, 548, {255, 0, 255});
    write_picture("picture/game/player/perso2.bmp", 400, 548, {255, 0, 255});
}

test_world::test_world(int map_w, int map_h, int screen_w, int screen_h)
{
    // new_player reads these sheets by relative path, so they must exist before it runs.
    folder.write_player_sheets();
    player = new_player();
    level = new t_level();
    level->start_tree_number = 30;
    level->start_tree_variation = 20;
    level->total_map_width = map_w;
    level->total_map_height = map_h;
    level->number = 1;
    // unwire_world skips null pictures, so a level with no foreground is released without error.
    level->foreground = nullptr;
    level->collision = create_bitmap(map_w, map_h);
    clear_bitmap(level->collision);
    level->background = create_bitmap(map_w, map_h);
    clear_bitmap(level->background);

    environment = new_environment();
    wire_world(environment, player, level, {tree, monster, shot, type, &displayed}, screen_w,
               screen_h);
}

void test_world::clear_actors()
{
    for (int i = 0; i < ACTOR_SLOTS; i++) {
        delete tree[i];
        delete monster[i];
        delete shot[i];
        tree[i] = nullptr;
        monster[i] = nullptr;
        shot[i] = nullptr;
    }
}

test_world::~test_world()
{
    unwire_world(environment, player, level, {tree, monster, shot, type, &displayed});
}

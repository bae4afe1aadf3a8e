// Shared test support: Allegro on memory bitmaps, a scratch picture folder,
// and a small wired world to run the game's rules on.
#pragma once

#include <string>
#include <vector>

#include <allegro.h>

#include "common.h"
#include "environment.h"
#include "game.h"
#include "player.h"

// A colour as three 8-bit components.
struct rgb {
    int r, g, b;
    bool operator==(const rgb& other) const
    {
        return r == other.r && g == other.g && b == other.b;
    }
};

rgb pixel_rgb(BITMAP* bitmap, int x, int y);
void put_rgb(BITMAP* bitmap, int x, int y, rgb colour);

// A memory bitmap filled with one colour.
unique_bitmap filled_bitmap(int w, int h, rgb colour);

// A temporary working folder that the test runs in; pictures are written
// under it by relative path. The previous folder is restored on destruction.
class scratch_folder {
  public:
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    // Writes `bitmap` as a BMP at `relative_path`, making its folders.
    void write_picture(const std::string& relative_path, BITMAP* bitmap);
    void write_picture(const std::string& relative_path, int w, int h, rgb colour);
    // The player's two sheets, so that new_player() can run.
    void write_player_sheets();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

// A wired world as the game set-up leaves it before its first frame reset:
// records, empty tables, a map and a scratch map of the level's size, a
// back buffer of the given screen size. Owns everything it holds.
struct test_world {
    test_world(int map_w, int map_h, int screen_w = 800, int screen_h = 600);
    ~test_world();
    test_world(const test_world&) = delete;
    test_world& operator=(const test_world&) = delete;

    // Frees every actor left in the tables.
    void clear_actors();

    scratch_folder folder;
    t_environment* environment;
    t_player* player;
    t_level* level;
    t_tree* tree[ACTOR_SLOTS];
    t_monster* monster[ACTOR_SLOTS];
    t_shot* shot[ACTOR_SLOTS];
    BITMAP* type[IMAGE_SLOTS];
    t_display displayed;
};

// A game world on the real level pictures, made by the game's own set-up
// (set_up_game_records, set_up_game_level): the player, the level and its pictures, the
// image table, the three actor tables, the object map, the scratch map and a
// back buffer.
// Header-only, so that the tests and the benchmark can share it. Allegro must
// be started and its colour depth set before one is made.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <allegro.h>

#include "common.h"
#include "environment.h"
#include "game.h"
#include "graphics.h"
#include "level.h"
#include "monster.h"
#include "player.h"
#include "shot.h"
#include "tree.h"
#include "world_wiring.h"

struct level_world {
    // Works in a fresh folder beside a link named picture to `pictures` (the
    // generated picture tree), so the game's relative picture paths resolve.
    explicit level_world(const char* pictures, int level_number = 1)
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            throw std::runtime_error("no working folder");
        previous_ = cwd;
        char name[] = "/tmp/grovefire-level-XXXXXX";
        if (mkdtemp(name) == nullptr)
            throw std::runtime_error("no scratch folder");
        folder_ = name;
        const std::string link = folder_ + "/picture";
        if (symlink(pictures, link.c_str()) != 0 || chdir(folder_.c_str()) != 0)
            throw std::runtime_error("cannot link the picture tree");

        // The game's own set-up of the records, on an 800 x 600 back buffer
        // whatever the screen; the bitmaps and marks cleared so that a world
        // starts the same on every run.
        environment =
            set_up_game_records(level_number, {tree, monster, shot, type, &displayed}, 800, 600);
        player = environment->player;
        level = environment->level;
        displayed = {};
        clear_bitmap(environment->buffer);
        clear_bitmap(environment->map);
        clear_bitmap(environment->collisionMap);
    }

    // The game's set-up after the records: the first frame reset, the image
    // table and the level's trees (the briefing left out).
    void set_up_level(int level_number = 1)
    {
        set_up_game_level(environment, level_number, place_level_trees);
    }

    ~level_world()
    {
        unwire_world(environment, player, level, {tree, monster, shot, type, &displayed});
        if (chdir(previous_.c_str()) != 0)
            std::perror("chdir");
        unlink((folder_ + "/picture").c_str());
        rmdir(folder_.c_str());
    }

    level_world(const level_world&) = delete;
    level_world& operator=(const level_world&) = delete;

    // The memory-bitmap part of one pass: every step of the frame loop but
    // the drawing scan, the screen copy and the requests' service.
    void rules_pass()
    {
        play_rules(environment);
    }

    // The image-table slot that holds `picture`, or -1.
    int picture_slot(const BITMAP* picture) const
    {
        for (int i = 0; i < IMAGE_SLOTS; i++)
            if (picture != nullptr && type[i] == picture)
                return i;
        return -1;
    }

    t_environment* environment = nullptr;
    t_player* player = nullptr;
    t_level* level = nullptr;
    t_tree* tree[ACTOR_SLOTS];
    t_monster* monster[ACTOR_SLOTS];
    t_shot* shot[ACTOR_SLOTS];
    BITMAP* type[IMAGE_SLOTS];
    t_display displayed;

  private:
    std::string previous_;
    std::string folder_;
};

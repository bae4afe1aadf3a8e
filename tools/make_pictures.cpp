// make_pictures: draws every picture Grovefire loads and writes them below
// <output-dir>/picture/. Runs without a display; exits 1 with a message when a picture
// cannot be made or written.
#include "canvas.h"
#include "pictures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output-dir>\n", argv[0]);
        return 1;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "make_pictures: cannot start Allegro: %s\n", allegro_error);
        return 1;
    }
    set_color_depth(32);
    try {
        const PictureWriter writer(argv[1]);
        make_tree_pictures(writer);
        make_shot_pictures(writer);
        make_monster_pictures(writer);
        make_player_pictures(writer);
        const LevelMap level = make_level_pictures(writer);
        make_menu_pictures(writer);
        make_pause_pictures(writer);
        make_end_pictures(writer);
        make_briefing_pictures(writer, level);
        std::printf("make_pictures: wrote %d pictures below %s/picture\n", writer.count(), argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}

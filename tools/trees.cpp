// Tree pictures of level 1: healthy, small flames, big flames, charred.
#include "pictures.h"
#include "scenery.h"

#include <string>

// The four stages of a tree, 1.bmp (healthy) to 4.bmp (charred).
void make_tree_pictures(const PictureWriter& writer)
{
    constexpr TreeStage kStages[] = {TreeStage::Healthy, TreeStage::SmallFlames,
                                     TreeStage::BigFlames, TreeStage::Charred};
    for (int i = 0; i < 4; ++i) {
        const Bitmap tree = make_tree_picture(kStages[i]);
        writer.save("picture/game/level/1/tree/" + std::to_string(i + 1) + ".bmp", tree.get());
    }
}

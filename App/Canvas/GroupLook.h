#pragma once

#include <QImage>
#include <map>

#include "Canvas/Balls/BallScene.h"
#include "Canvas/CanvasItem.h"
#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// One group as the screen shows it, before or after a collapse or expand.
struct GroupLook {
    struct Tile {
        Rect frame;  // board points
        double depth = 0.5;
        QImage image;
    };
    CanvasItem region;
    BallScene::Title title;
    std::map<UUID, Tile> tiles;  // by member card; empty unless a live ball showed them
    Rect ballRect;
};

}  // namespace tesselwick

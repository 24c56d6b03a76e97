#pragma once

#include <QColor>
#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// One group seen both as a ball and as an open group, in board points of the
// canvas's world layer: what a transition between the two draws.
struct BallScene {
    // Where a group title is drawn.
    struct Title {
        std::string text;
        Point origin;  // top-left corner of the text
        double fontSize = 0;
        Rect chevron;
    };
    struct Card {
        UUID id;
        QImage image;
        Rect open;                 // its frame in the open group
        std::optional<Rect> tile;  // its tile on the ball, when it had one
        double depth = 0.5;
    };

    // Every card becomes a layer with several animations; larger groups are thinned.
    static constexpr int kMaxCards = 240;

    Rect ballRect;
    Rect openRect;
    QColor fill;
    QColor glow;
    QColor textColor;
    QColor chevronColor;
    Title ballTitle;
    Title openTitle;
    std::vector<Card> cards;
    double pixelsPerPoint = 2;
};

}  // namespace tesselwick

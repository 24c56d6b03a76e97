#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>

namespace tesselwick::testing {

// Whether some pixel of the rectangle (in points of a scale-2 image) is near
// `colour`: a probe that fails a blank or wrongly coloured render.
inline bool hasColourNear(const QImage& image, QRect points, QColor colour, int tolerance = 40) {
    const QRect pixels(points.topLeft() * 2, points.size() * 2);
    for (int y = std::max(0, pixels.top()); y <= pixels.bottom() && y < image.height(); ++y)
        for (int x = std::max(0, pixels.left()); x <= pixels.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                tolerance)
                return true;
        }
    return false;
}

}  // namespace tesselwick::testing

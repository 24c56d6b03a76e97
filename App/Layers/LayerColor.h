#pragma once

#include <QColor>

namespace tesselwick {

// An sRGB colour with straight alpha, components 0…1; animations blend it per component.
struct LayerColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    static LayerColor rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static LayerColor clear() { return {}; }
    bool isClear() const { return !(alpha > 0); }
    LayerColor withAlpha(double a) const { return {red, green, blue, a}; }
    QColor toQColor() const;
    static LayerColor lerp(const LayerColor& a, const LayerColor& b, double t);

    friend bool operator==(const LayerColor&, const LayerColor&) = default;
};

}  // namespace tesselwick

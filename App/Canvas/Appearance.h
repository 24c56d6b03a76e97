#pragma once

#include <QColor>

class QPalette;

namespace tesselwick {

// Stands in for the platform appearance a palette is built from: whether it
// is dark or light (or neither), and the system colours it resolves.
struct Appearance {
    enum class Match { dark, light, none };
    Match bestMatch = Match::light;
    QColor label;
    QColor secondaryLabel;
    QColor accent;
    QColor white{255, 255, 255};

    // Dark when the window colour's lightness is below ½.
    static Appearance of(const QPalette& palette);
    // The Fusion style's standard light palette.
    static Appearance light();
};

}  // namespace tesselwick

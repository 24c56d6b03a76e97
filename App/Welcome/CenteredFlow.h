#pragma once

#include <optional>
#include <vector>

#include "Foundation/Point.h"
#include "Foundation/Size.h"

namespace tesselwick {

// Lays items out in lines, each line centred, items top-aligned.
struct CenteredFlow {
    double spacing = 4;      // between items on a line
    double lineSpacing = 3;  // between lines

    using Lines = std::vector<std::vector<std::size_t>>;

    // Breaks the items into lines of at most `width`; an item wider than that gets a line of its own.
    Lines lines(const std::vector<Size>& sizes, double width) const;
    // The size the items take for a proposed width; without one, all on one line.
    Size sizeThatFits(const std::vector<Size>& sizes, std::optional<double> proposedWidth) const;
    // Each item's top-left corner in the bounds.
    std::vector<Point> place(const std::vector<Size>& sizes, double minX, double minY, double width) const;

private:
    double lineWidth(const std::vector<Size>& sizes, const std::vector<std::size_t>& line) const;
};

}  // namespace tesselwick

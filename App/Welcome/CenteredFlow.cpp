/*
 * Breaks items greedily into lines, then either measures the lines or gives each item a position.
 * Measuring and placing share the same line breaking, so they agree when given the same sizes and
 * width. Lines hold indexes into the sizes, which keeps the results in the caller's order.
 */
#include "Welcome/CenteredFlow.h"

#include <algorithm>

namespace tesselwick {

CenteredFlow::Lines CenteredFlow::lines(const std::vector<Size>& sizes, double width) const {
    // Starts with one empty line, so the result is never empty and counting the gaps between lines
    // cannot go below zero.
    Lines result(1);
    double running = 0;
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        const double itemWidth = sizes[index].width;
        // An exact fit stays: at width 100 and spacing 4, items of 50 and 46 share a line, and a
        // further 10 would need 114 and breaks. An empty line takes any item, however wide.
        if (!result.back().empty() && width < running + spacing + itemWidth) {
            result.emplace_back();
            running = 0;
        }
        running += itemWidth + (result.back().empty() ? 0 : spacing);
        result.back().push_back(index);
    }
    return result;
}

double CenteredFlow::lineWidth(const std::vector<Size>& sizes, const std::vector<std::size_t>& line) const {
    double width = 0;
    for (std::size_t index : line) width += sizes[index].width;
    if (line.size() > 1) width += spacing * static_cast<double>(line.size() - 1);
    return width;
}

Size CenteredFlow::sizeThatFits(const std::vector<Size>& sizes, std::optional<double> proposedWidth) const {
    // Also keeps the size minus one below from wrapping around.
    if (sizes.empty()) return {};
    double fill = 0;
    if (proposedWidth) {
        fill = *proposedWidth;
    } else {
        for (const Size& size : sizes) fill += size.width;
        fill += spacing * static_cast<double>(sizes.size() - 1);
    }
    const Lines broken = lines(sizes, fill);
    double height = 0;
    double widest = 0;
    for (const auto& line : broken) {
        double tallest = 0;
        for (std::size_t index : line) tallest = std::max(tallest, sizes[index].height);
        height += tallest;
        widest = std::max(widest, lineWidth(sizes, line));
    }
    height += lineSpacing * static_cast<double>(broken.size() - 1);
    // An item wider than the proposal does not widen the answer beyond it.
    return {std::min(widest, fill), height};
}

std::vector<Point> CenteredFlow::place(const std::vector<Size>& sizes, double minX, double minY, double width) const {
    std::vector<Point> origins(sizes.size());
    double y = minY;
    const double midX = minX + width / 2;
    for (const auto& line : lines(sizes, width)) {
        // A line wider than the bounds sticks out equally on both sides: 120 in a width of 100
        // starts at minX - 10.
        double x = midX - lineWidth(sizes, line) / 2;
        double tallest = 0;
        for (std::size_t index : line) {
            origins[index] = {x, y};
            x += sizes[index].width + spacing;
            tallest = std::max(tallest, sizes[index].height);
        }
        y += tallest + lineSpacing;
    }
    return origins;
}

}  // namespace tesselwick

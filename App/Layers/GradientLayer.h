#pragma once

#include <vector>

#include "Layers/Layer.h"

namespace tesselwick {

// Fills its bounds with an axial or a radial gradient. Points are unit points of
// the bounds, (0, 0) at the top-left. Radial: centred on startPoint, with radii
// |endPoint − startPoint| × the bounds' size on each axis.
class GradientLayer : public Layer {
public:
    enum class Type { axial, radial };
    static std::shared_ptr<GradientLayer> make() { return std::make_shared<GradientLayer>(); }

    Type type() const { return type_; }
    void setType(Type t);
    const std::vector<LayerColor>& colors() const { return colors_; }
    void setColors(const std::vector<LayerColor>& colors);
    // Absent: colours spread evenly.
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(const std::vector<double>& locations);
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point p);
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point p);

    void paintContent(PaintTarget& target, const LayerState& state, const LayerExtras& extras) const override;
    bool hasContent() const override { return !colors_.empty(); }

protected:
    std::optional<LayerValue> ownValue(std::string_view key) const override;
    bool setOwnValue(std::string_view key, const LayerValue& value) override;

private:
    struct Fill {
        const std::vector<LayerColor>& colors;
        const std::vector<double>& locations;
        Point start, end;
    };
    // The fill as an image kept in the render cache, or null when it paints directly.
    const QImage* cachedImage(const QPainter& painter, const Rect& bounds, const Fill& fill) const;
    void paintFill(QPainter& painter, const Rect& bounds, const Fill& fill) const;

    Type type_ = Type::axial;
    std::vector<LayerColor> colors_;
    std::vector<double> locations_;
    Point startPoint_{0.5, 0};
    Point endPoint_{0.5, 1};
};

}  // namespace tesselwick

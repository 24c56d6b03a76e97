/*
 * Declares a layer whose content is a single path, filled and stroked. The setters change the
 * model values, paintContent() draws them and contentReach() tells how far the drawing extends.
 * ownValue() and setOwnValue() open the same fields by key.
 */
#pragma once

#include "Layers/Layer.h"

namespace tesselwick {

// Fills and strokes a path (non-zero winding; round caps and joins).
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make() { return std::make_shared<ShapeLayer>(); }

    const LayerPath& path() const { return path_; }
    void setPath(const LayerPath& path);
    const LayerColor& fillColor() const { return fillColor_; }
    void setFillColor(const LayerColor& c);
    const LayerColor& strokeColor() const { return strokeColor_; }
    void setStrokeColor(const LayerColor& c);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w);

    void paintContent(PaintTarget& target, const LayerState& state, const LayerExtras& extras) const override;
    // Judged by the path alone: a path whose colours are both clear still counts as content.
    bool hasContent() const override { return !path_.isEmpty(); }
    std::optional<Rect> contentReach() const override;

protected:
    std::optional<LayerValue> ownValue(std::string_view key) const override;
    bool setOwnValue(std::string_view key, const LayerValue& value) override;

private:
    LayerPath path_;
    // A new shape fills black until another colour is set.
    LayerColor fillColor_ = LayerColor::rgb(0, 0, 0);
    LayerColor strokeColor_;
    double lineWidth_ = 1;
};

}  // namespace tesselwick

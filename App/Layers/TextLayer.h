#pragma once

#include <QImage>
#include <string>

#include "Layers/Layer.h"

namespace tesselwick {

// A text drawn from the top of its bounds, rendered once into an image at
// contentsScale and redrawn only when the text, its looks or its size change.
class TextLayer : public Layer {
public:
    enum class AlignmentMode { natural, left, right, center, justified };
    enum class TruncationMode { none, end, middle };
    static std::shared_ptr<TextLayer> make() { return std::make_shared<TextLayer>(); }

    const std::string& string() const { return string_; }
    void setString(const std::string& text);
    const std::string& fontFamily() const { return fontFamily_; }
    void setFontFamily(const std::string& family);
    // 100 (thin) … 900 (black); 400 regular, 600 semibold, 700 bold.
    int fontWeight() const { return fontWeight_; }
    void setFontWeight(int weight);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    const LayerColor& foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(const LayerColor& c);
    AlignmentMode alignmentMode() const { return alignmentMode_; }
    void setAlignmentMode(AlignmentMode mode);
    bool isWrapped() const { return isWrapped_; }
    void setWrapped(bool wrapped);
    TruncationMode truncationMode() const { return truncationMode_; }
    void setTruncationMode(TruncationMode mode);

    // The rendered text at the current bounds and scale (empty when nothing shows).
    const QImage& textImage() const;
    void paintContent(PaintTarget& target, const LayerState& state, const LayerExtras& extras) const override;
    bool hasContent() const override { return !string_.empty(); }

protected:
    std::optional<LayerValue> ownValue(std::string_view key) const override;
    bool setOwnValue(std::string_view key, const LayerValue& value) override;

private:
    void textChanged();
    QImage renderText(const LayerColor& color) const;

    std::string string_;
    std::string fontFamily_ = "DejaVu Sans";
    int fontWeight_ = 400;
    double fontSize_ = 36;
    LayerColor foregroundColor_ = LayerColor::rgb(1, 1, 1);
    AlignmentMode alignmentMode_ = AlignmentMode::natural;
    bool isWrapped_ = false;
    TruncationMode truncationMode_ = TruncationMode::none;

    mutable QImage image_;
    mutable bool imageValid_ = false;
    mutable Size imageBounds_;
    mutable double imageScale_ = 0;
};

}  // namespace tesselwick

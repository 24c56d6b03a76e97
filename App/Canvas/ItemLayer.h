#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Canvas/Balls/BallLayer.h"
#include "Canvas/CanvasItem.h"
#include "Canvas/GroupHeaderLayout.h"
#include "Canvas/LRUCache.h"
#include "Canvas/Palette.h"
#include "Files/FileInfo.h"
#include "Layers/GradientLayer.h"
#include "Layers/Layer.h"
#include "Layers/ShapeLayer.h"
#include "Layers/TextLayer.h"
#include "Platform/Media/PixelImage.h"
#include "System/ThumbnailProvider.h"

namespace tesselwick {

// The layer of one visible board item. One class serves every kind; the canvas
// pools layers per kind and rebinds them, so every binding sets everything the
// other looks of its kind change.
class ItemLayer : public Layer {
public:
    using TitleSpace = tesselwick::TitleSpace;
    using TitleFit = tesselwick::TitleFit;
    using HeaderLayout = tesselwick::HeaderLayout;
    struct TitleFitBox {
        TitleFit fit;
    };
    struct FittedName {
        std::string text;
        int lines = 1;
        double width = 0;
        friend bool operator==(const FittedName&, const FittedName&) = default;
    };
    // Measures a name's rendered width in points (before rounding up).
    using NameMeasure = std::function<double(const QString& text)>;
    // Measures a group title: its width at a size, and its lines wrapped into a
    // box width (total height and widest line).
    struct WrappedSize {
        double height = 0;
        double width = 0;
    };
    struct TitleMeasure {
        std::function<double(const QString& text, double size)> width;
        std::function<WrappedSize(const QString& text, double size, double boxWidth)> wrapped;
    };

    explicit ItemLayer(ItemKind kind);
    static std::shared_ptr<ItemLayer> make(ItemKind kind) { return std::make_shared<ItemLayer>(kind); }

    // Fields, in order.
    const ItemKind kind;
    std::optional<UUID> itemID;
    std::optional<ThumbnailProvider::Key> thumbnailKey;
    double zoom = 1;
    double backing = 2;
    bool isSelected = false;
    bool isCollapsedRegion = false;
    bool isRow = false;
    const Layer::Ref backdrop = Layer::make();
    const Layer::Ref thumb = Layer::make();
    const Layer::Ref namePill = Layer::make();
    const std::shared_ptr<TextLayer> title = TextLayer::make();
    const std::shared_ptr<TextLayer> detail = TextLayer::make();
    bool thumbIsIcon = true;
    double thumbAspect = 1;
    int nameLines = 1;
    double nameWidth = 0;
    std::optional<Palette> palette;
    const std::shared_ptr<GradientLayer> mediaShade = GradientLayer::make();
    const Layer::Ref playBadge = Layer::make();
    const Layer::Ref playIcon = Layer::make();
    const std::shared_ptr<TextLayer> durationText = TextLayer::make();
    const Layer::Ref scrubTrack = Layer::make();
    const Layer::Ref scrubFill = Layer::make();
    std::optional<double> videoDuration;
    std::optional<double> scrubFraction;
    PixelImagePointer restingContents;
    bool isMedia = false;
    bool isVideo = false;
    bool isHovered = false;
    const std::shared_ptr<TextLayer> body = TextLayer::make();
    const Layer::Ref header = Layer::make();
    const std::shared_ptr<ShapeLayer> chevron = ShapeLayer::make();
    const std::shared_ptr<TextLayer> subtitle = TextLayer::make();
    const std::shared_ptr<TextLayer> count = TextLayer::make();
    const std::shared_ptr<BallLayer> ball = BallLayer::make();
    const std::shared_ptr<GradientLayer> glow = GradientLayer::make();
    CanvasColor glowColor = CanvasColor::blue;
    std::optional<CanvasColor> tintColor;
    TitleSpace titleSpace;
    // A group's own background; the grid paints it instead while that shows the same.
    LayerColor regionTint = LayerColor::clear();
    bool tintedByGrid = false;
    void setTintedByGrid(bool tinted);

    // While true, moves and resizes of item layers animate; nothing else ever does.
    static bool allowsAnimation;

    LayerAnimationRef action(std::string_view key) const override;

    // Binding and restyling, in the order the canvas calls them.
    void bindFile(const CanvasItem& item, const std::optional<FileInfo>& info, const Palette& palette);
    void bindRegion(const CanvasItem& item, const Palette& palette, int count, bool editing);
    void applySelection(const Palette& palette);
    void applyZoom(double zoom);
    void setThumbnail(PixelImagePointer image, bool isIcon);
    // The bitmap `thumb` shows now.
    PixelImagePointer currentImage() const { return thumbImage_; }
    void setHovered(bool hovered);
    void showScrub(PixelImagePointer image, double fraction);
    void endScrub();
    void prepareForReuse();
    static std::string dimensionsText(Size size);

    // Steps the bindings share.
    static void configureText(TextLayer& layer, double size, int weight);
    // Null actions for every animatable key: the item's parts never animate.
    static const LayerActionsRef& partNoActions();
    void layoutFileCard();
    void layoutMediaCard();
    void layoutVideoChrome();
    void updateMediaOverlay();
    void applyFileColors(const Palette& palette, bool missing);
    void layoutRegionHeader();
    void applyTitle(const TitleFit& fit, double x, double width);

    // Card names.
    static const QFont& nameFont();
    static LRUCache<FittedName>& nameCache();
    static std::string fitKey(double width, std::string_view text);
    static FittedName fitName(std::string_view text, double width);
    static FittedName fitName(std::string_view text, double width, const NameMeasure& measure);

    // Group titles.
    static LRUCache<TitleFitBox>& titleFits();
    static TitleMeasure systemTitleMeasure();
    static TitleFit fitTitle(std::string_view title, double width);
    static TitleFit fitTitle(std::string_view title, double width, const TitleMeasure& measure);
    static GroupHeaderLayout::TitleFitter titleFitter();
    static HeaderLayout openHeaderLayout(std::string_view title, double width, double zoom, const TitleSpace& space);
    static HeaderLayout ballHeaderLayout(std::string_view title, Size size, double zoom, const TitleSpace& space);
    static Rect headerRowRect(const CanvasItem& item, double zoom, const TitleSpace& space);
    static Rect headerRect(const CanvasItem& item, double zoom, const TitleSpace& space);
    static std::optional<Rect> chevronRect(const CanvasItem& item, double zoom, const TitleSpace& space);

    // The system font at a size in points (one layer unit each) and weight.
    static QFont systemFont(double size, QFont::Weight weight);
    // ceil(product × 4) ÷ 4 within 1 … 12; 1 for a product that is no number.
    static double textScale(double product);

private:
    void buildFileCard();
    void buildGroup();
    void buildNote();
    void buildLabel();
    void applyGroupSelection(const Palette& palette);
    void applyGroupZoom();
    void showThumb(const PixelImagePointer& image);
    bool isMissing() const;
    static void setScaleIfChanged(TextLayer& layer, double scale);

    PixelImagePointer thumbImage_;
    std::optional<UUID> boundFileID_;  // the item of the last file binding
};

}  // namespace tesselwick

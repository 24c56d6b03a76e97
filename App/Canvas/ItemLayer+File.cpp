/*
 * Builds, fills, lays out and colours a canvas item that shows a file. There are two looks: a
 * plain card with its name below the thumbnail, and a media card whose picture fills it, with text
 * over a shade while hovered or selected. Binding a file stores which look applies and the
 * measured name, then layout places the parts from that state and colouring follows. Thumbnails,
 * hovering and scrubbing arrive later and rerun only the steps they affect. Layers are pooled, so
 * each look must undo settings the other left behind.
 */
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Canvas/ItemLayer.h"
#include "Layers/LayerTransaction.h"
#include "System/PixelImageQt.h"
#include "Layout/CardSizing.h"
#include "Layout/PathComponents.h"
#include "System/PixelImageQt.h"
#include "System/ThemeFileIcons.h"
#include "System/VideoFrames.h"

namespace tesselwick {

namespace {

// Doubles as a marker: isMissing compares the detail text with it, so a missing file must show
// exactly this string.
constexpr const char* kNotFound = "Not found";
const Rect kThumbArea{12, 8, 176, 140};

// The play symbol, white; empty when the icon theme has none.
const QImage& playSymbol() {
    static const QImage image = [] {
        QIcon icon = QIcon::fromTheme("media-playback-start-symbolic");
        if (icon.isNull()) {
            ThemeFileIcons setsUpTheIconTheme;  // search paths and the Adwaita fallback
            icon = QIcon::fromTheme("media-playback-start-symbolic");
        }
        if (icon.isNull()) return QImage();
        QImage white = icon.pixmap(QSize(40, 40)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&white);
        // SourceIn keeps the symbol's alpha and replaces its colour, so the fill whitens the shape
        // and not the square around it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(white.rect(), Qt::white);
        return white;
    }();
    return image;
}

Rect roundedOutward(const Rect& r) {
    const double x = std::floor(r.minX()), y = std::floor(r.minY());
    return {x, y, std::ceil(r.maxX()) - x, std::ceil(r.maxY()) - y};
}

LayerColor white(double alpha = 1) { return LayerColor::rgb(1, 1, 1, alpha); }
LayerColor black(double alpha = 1) { return LayerColor::rgb(0, 0, 0, alpha); }

std::string fileName(const CanvasItem& item, const std::optional<FileInfo>& info) {
    if (info) return info->name;
    if (item.path) return lastPathComponent(*item.path);
    return "Missing file";
}

std::string detailText(const std::optional<FileInfo>& info) {
    if (!info) return kNotFound;
    // A package is a directory too, but it shows its size like a plain file.
    if (info->isDirectory && !info->isPackage) return "Folder";
    return QLocale().formattedDataSize(info->size, 1, QLocale::DataSizeSIFormat).toStdString();
}

}  // namespace

void ItemLayer::buildFileCard() {
    backdrop->setCornerRadius(8);
    thumb->setContentsGravity(ContentsGravity::resize);
    thumb->setShadowOffset({0, 1});
    namePill->setCornerRadius(5);
    configureText(*title, 12, 400);
    title->setFontFamily(nameFont().family().toStdString());
    title->setAlignmentMode(TextLayer::AlignmentMode::center);
    title->setWrapped(true);
    title->setTruncationMode(TextLayer::TruncationMode::none);
    configureText(*detail, 11, 400);
    detail->setAlignmentMode(TextLayer::AlignmentMode::center);
    mediaShade->setColors({black(0), black(0.62)});
    mediaShade->setLocations({0, 1});
    playBadge->setCornerRadius(12);
    playBadge->setBackgroundColor(black(0.5));
    playIcon->setContentsGravity(ContentsGravity::resizeAspect);
    playIcon->setContents(playSymbol());
    configureText(*durationText, 11, 600);
    durationText->setForegroundColor(white());
    durationText->setTruncationMode(TextLayer::TruncationMode::none);
    playBadge->addSublayer(playIcon);
    playBadge->addSublayer(durationText);
    scrubTrack->setBackgroundColor(white(0.35));
    scrubTrack->setCornerRadius(1.5);
    scrubTrack->setHidden(true);
    scrubTrack->addSublayer(scrubFill);
    scrubFill->setBackgroundColor(white());
    scrubFill->setCornerRadius(1.5);
    scrubFill->setAnchorPoint({0, 0});
    // The order matters: the shade has to come after the picture it darkens, and the name and
    // detail after the shade.
    for (const Layer::Ref& part : {backdrop, thumb, namePill, Layer::Ref(mediaShade), playBadge, scrubTrack,
                                   Layer::Ref(title), Layer::Ref(detail)})
        addSublayer(part);
}

void ItemLayer::bindFile(const CanvasItem& item, const std::optional<FileInfo>& info, const Palette& newPalette) {
    palette = newPalette;
    setBackgroundColor(LayerColor::clear());
    setBorderWidth(0);
    isMedia = CardSizing::isMedia(info ? std::optional(info->category) : std::nullopt);
    const bool video = info && info->category == FileCategory::video;
    // Duration and scrub state survive only when the same item is bound again and is still a
    // video. Otherwise a reused layer would show the previous file's time or resting picture. The
    // test must run before boundFileID_ is overwritten.
    if (!(video && boundFileID_ == item.id)) {
        videoDuration.reset();
        scrubFraction.reset();
        restingContents.reset();
    }
    boundFileID_ = item.id;
    isVideo = video;

    const std::string name = fileName(item, info);
    if (isMedia) {
        title->setString(name);
        title->setWrapped(false);
        title->setTruncationMode(TextLayer::TruncationMode::middle);
        title->setAlignmentMode(TextLayer::AlignmentMode::left);
        detail->setAlignmentMode(TextLayer::AlignmentMode::left);
    } else {
        // The 12 points taken off match the title's width in layoutFileCard, so the name is fitted
        // to the space it gets; change both together. The line count and width kept here size the
        // title, its pill and the detail line, so fitting has to precede layout.
        const FittedName fitted = fitName(name, bounds().width() - 12);
        title->setString(fitted.text);
        title->setWrapped(true);
        title->setTruncationMode(TextLayer::TruncationMode::none);
        title->setAlignmentMode(TextLayer::AlignmentMode::center);
        detail->setAlignmentMode(TextLayer::AlignmentMode::center);
        nameLines = fitted.lines;
        nameWidth = fitted.width;
    }
    detail->setString(detailText(info));
    layoutFileCard();
    applyFileColors(newPalette, !info);
}

void ItemLayer::layoutFileCard() {
    if (isMedia) {
        layoutMediaCard();
        return;
    }
    const double w = bounds().width();
    mediaShade->setHidden(true);
    playBadge->setHidden(true);
    scrubTrack->setHidden(true);  // a pooled video card may have been scrubbing
    backdrop->setHidden(false);
    namePill->setHidden(zoom < 0.3);
    thumb->setCornerRadius(0);
    thumb->setCornerCurve(CornerCurve::circular);
    thumb->setMasksToBounds(false);
    thumb->setContentsGravity(ContentsGravity::resize);
    setCornerRadius(0);
    setShadowOpacity(0);

    if (thumbIsIcon) {
        // An icon gets a centred square of 0.86 × 140 = 120.4 points and no shadow path.
        const double side = 0.86 * std::min(kThumbArea.width(), kThumbArea.height());
        thumb->setFrame({kThumbArea.midX() - side / 2, kThumbArea.midY() - side / 2, side, side});
        thumb->setShadowPath(std::nullopt);
    } else {
        // The picture takes the largest size that fits 176 × 140 and stands on the area's bottom
        // edge, just above the name. An aspect of 1.5 gives a height of 117.33 and a width of 176;
        // its top at 30.67 is then rounded outward to 30, making the frame 118 high. An aspect of
        // 0.5 is limited by height instead, to 70 × 140.
        const double h = std::min(140.0, 176 / thumbAspect);
        const double tw = thumbAspect * h;
        thumb->setFrame(roundedOutward({kThumbArea.midX() - tw / 2, kThumbArea.maxY() - h, tw, h}));
        // Read after setFrame, so the shadow matches the rounded size.
        thumb->setShadowPath(LayerPath::rect(thumb->bounds()));
    }
    backdrop->setFrame(kThumbArea.insetBy(-4, -4));
    // Two lines give 31 points: the title spans 156 to 187, the pill 155 to 187, and the detail
    // starts at 188.
    const double h = 15.0 * nameLines + 1;
    title->setFrame({6, 156, w - 12, h});
    namePill->setFrame({(w - nameWidth) / 2 - 5, 155, nameWidth + 10, h + 1});
    detail->setFrame({4, 157 + h, w - 8, 14});
}

void ItemLayer::layoutMediaCard() {
    const Rect b{0, 0, bounds().width(), bounds().height()};
    const double w = b.width(), h = b.height();
    backdrop->setHidden(true);
    namePill->setHidden(true);
    setCornerRadius(10);
    setShadowPath(LayerPath::roundedRect(b, 10));
    setShadowOffset({0, 2});
    setShadowRadius(6);
    if (thumbIsIcon) {
        const double side = 0.42 * std::min(w, h);
        thumb->setFrame({w / 2 - side / 2, h / 2 - side / 2, side, side});
        thumb->setCornerRadius(0);
        thumb->setCornerCurve(CornerCurve::circular);
        thumb->setMasksToBounds(false);
        thumb->setContentsGravity(ContentsGravity::resizeAspect);
    } else {
        thumb->setFrame(b);
        thumb->setCornerRadius(10);
        thumb->setCornerCurve(CornerCurve::continuous);
        // The aspect-fill picture can overflow its frame, so it is clipped to the rounded corners.
        // The card layer itself casts the shadow, which is why the thumbnail's own shadow path is
        // cleared below.
        thumb->setMasksToBounds(true);
        thumb->setContentsGravity(ContentsGravity::resizeAspectFill);
    }
    thumb->setShadowPath(std::nullopt);
    // The shade covers the lower 60 percent of a small card but at most 64 points: 48 on a card 80
    // high, 64 on one 150 high.
    const double shade = std::min(0.6 * h, 64.0);
    mediaShade->setFrame({0, h - shade, w, shade});
    mediaShade->setCornerRadius(10);
    // Only the bottom corners are rounded, as the shade's top edge lies inside the card.
    mediaShade->setMaskedCorners(minXMaxYCorner | maxXMaxYCorner);
    title->setFrame({10, h - 38, w - 20, 17});
    detail->setFrame({10, h - 21, w - 20, 14});
    playBadge->setHidden(!isVideo);
    layoutVideoChrome();
    updateMediaOverlay();
}

void ItemLayer::layoutVideoChrome() {
    if (kind != ItemKind::file || !isVideo) {
        scrubTrack->setHidden(true);
        return;
    }
    std::string text;
    // While scrubbing, the badge shows the time reached, so 80 seconds at fraction 0.25 reads as
    // 20 seconds; at rest it shows the full length.
    if (videoDuration) text = VideoFrames::timeText(*videoDuration * (scrubFraction ? *scrubFraction : 1));
    durationText->setString(text);
    setScaleIfChanged(*durationText, textScale(backing * zoom));
    if (videoDuration) {
        // The badge follows the measured text: a width of 30 gives a badge of 61, with the text
        // frame from 22 to 54 and 7 points left at the end.
        const double w = std::ceil(QFontMetricsF(systemFont(11, QFont::DemiBold)).horizontalAdvance(QString::fromStdString(text)));
        playBadge->setFrame({8, 8, w + 31, 24});
        playIcon->setFrame({8, 7, 9, 10});
        durationText->setFrame({22, 4.5, w + 2, 15});
        durationText->setHidden(false);
    } else {
        // With no duration known yet, the badge is a 24-point square whose corner radius of 12
        // makes it a circle around the symbol.
        playBadge->setFrame({8, 8, 24, 24});
        playIcon->setFrame({7.5, 7, 10, 10});
        durationText->setFrame({22, 4.5, 2, 15});
        durationText->setHidden(true);
    }
    const double w = bounds().width(), h = bounds().height();
    scrubTrack->setHidden(!scrubFraction);
    scrubTrack->setFrame({10, h - 8, w - 20, 3});
    // On a card 200 wide the track is 180, so a fraction of 0.5 fills 90.
    scrubFill->setFrame({0, 0, scrubFraction ? (w - 20) * *scrubFraction : 0, 3});
}

void ItemLayer::updateMediaOverlay() {
    const bool shown = (isHovered || isSelected) && zoom >= 0.3;
    mediaShade->setHidden(!shown);
    title->setHidden(!shown);
    detail->setHidden(!shown);
}

void ItemLayer::applyFileColors(const Palette& p, bool missing) {
    if (isMedia) {
        setBackgroundColor(thumbIsIcon ? layerColor(p.thumbBackground) : LayerColor::clear());
        setShadowOpacity(thumbIsIcon ? 0 : (p.isDark ? 0.45 : 0.18));
        setBorderColor(layerColor(p.selectionTint(tintColor)));
        // The width is in board points, so dividing by zoom keeps the border 3 points thick on
        // screen: 6 at zoom 0.5. From zoom 1.2 upward the 2.5 minimum takes over and the border
        // grows with the card.
        setBorderWidth(isSelected ? std::max(3 / zoom, 2.5) : 0);
        title->setForegroundColor(white());
        detail->setForegroundColor(white(0.82));
        // The plain look's thumbnail frame and shadow must not carry over to a pooled media card.
        thumb->setShadowOpacity(0);
        thumb->setBorderWidth(0);
        updateMediaOverlay();
        return;
    }
    backdrop->setBackgroundColor(isSelected ? (p.isDark ? white(0.14) : black(0.09)) : LayerColor::clear());
    namePill->setBackgroundColor(isSelected ? layerColor(p.selectionTint(tintColor)) : LayerColor::clear());
    // Selection wins over the missing state, since the name then sits on the tinted pill and needs
    // dark text.
    const QColor nameColor = isSelected ? QColor::fromRgbF(0.08, 0.08, 0.08) : missing ? p.secondaryText : p.text;
    title->setForegroundColor(layerColor(nameColor));
    detail->setForegroundColor(p.isDark ? LayerColor::rgb(0.4, 0.62, 1.0) : LayerColor::rgb(0.16, 0.42, 0.86));
    thumb->setShadowOpacity(thumbIsIcon ? 0 : (p.isDark ? 0.5 : 0.22));
    thumb->setShadowRadius(2);
    thumb->setBorderWidth(thumbIsIcon ? 0 : 0.5);
    thumb->setBorderColor(layerColor(p.cardBorder));
}

bool ItemLayer::isMissing() const { return detail->string() == kNotFound; }

// Keeps the image beside the layer contents so that showScrub can save it as the resting picture.
void ItemLayer::showThumb(const PixelImagePointer& image) {
    thumbImage_ = image;
    thumb->setContents(sharedQImage(image));
}

void ItemLayer::setThumbnail(PixelImagePointer image, bool isIcon) {
    if (kind != ItemKind::file) return;
    // A thumbnail arriving during a scrub is held back, so it does not replace the frame on show;
    // endScrub displays it.
    if (scrubFraction) restingContents = image;
    else showThumb(image);
    thumb->setContentsScale(backing);
    // No image is laid out like an icon, and the last known aspect stays.
    thumbIsIcon = !image || isIcon;
    if (image && image->height() > 0) thumbAspect = static_cast<double>(image->width()) / image->height();
    layoutFileCard();
    // Before the first bindFile there is no palette, and colouring waits for that call.
    if (palette) applyFileColors(*palette, isMissing());
}

void ItemLayer::setHovered(bool hovered) {
    if (kind != ItemKind::file || hovered == isHovered) return;
    // Stored for plain cards too, though only media cards change their look on hover.
    isHovered = hovered;
    if (!isMedia) return;
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    updateMediaOverlay();
    LayerTransaction::commit();
}

void ItemLayer::showScrub(PixelImagePointer image, double fraction) {
    if (kind != ItemKind::file || !isVideo) return;
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    // Only the first step of a scrub saves the picture. Saving on later steps, or after
    // scrubFraction is set, would lose it or keep a video frame in its place.
    if (!scrubFraction) restingContents = thumbImage_;
    scrubFraction = fraction;
    // Without a frame the previous one stays, while the time and track still move.
    if (image) showThumb(image);
    layoutVideoChrome();
    LayerTransaction::commit();
}

void ItemLayer::endScrub() {
    if (!scrubFraction) return;
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    showThumb(restingContents);
    restingContents.reset();
    scrubFraction.reset();
    // Runs after scrubFraction is cleared, so the track hides and the badge returns to the full
    // length.
    layoutVideoChrome();
    LayerTransaction::commit();
}

}  // namespace tesselwick

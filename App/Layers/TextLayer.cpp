/*
 * Renders text into an image of the layer's pixel size and paints that image. The image is kept
 * until the text, its style, the bounds size or the contents scale changes: the setters and
 * setOwnValue() mark it stale, while textImage() compares size and scale itself on each ask. A
 * foreground colour overridden in the extras bypasses the kept image.
 */
#include "Layers/TextLayer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "Layers/LayerLimits.h"
#include "Layers/LayerPainting.h"
#include "Layers/PaintTarget.h"

namespace tesselwick {

void TextLayer::setString(const std::string& text) {
    // Setting an equal string leaves the kept image valid and costs no new rendering.
    if (text == string_) return;
    changeKey("string", [&] { string_ = text; });
    textChanged();
}

void TextLayer::setFontFamily(const std::string& family) {
    if (family == fontFamily_) return;
    // Assigned without update(), as the family is not among the keys ownValue() answers for;
    // weight, alignment, wrapping and truncation are set the same way.
    fontFamily_ = family;
    textChanged();
}

void TextLayer::setFontWeight(int weight) {
    if (weight == fontWeight_) return;
    fontWeight_ = weight;
    textChanged();
}

void TextLayer::setFontSize(double size) {
    if (size == fontSize_) return;
    update("fontSize", fontSize_, size);
    textChanged();
}

void TextLayer::setForegroundColor(const LayerColor& c) {
    if (c == foregroundColor_) return;
    update("foregroundColor", foregroundColor_, c);
    textChanged();
}

void TextLayer::setAlignmentMode(AlignmentMode mode) {
    if (mode == alignmentMode_) return;
    alignmentMode_ = mode;
    textChanged();
}

void TextLayer::setWrapped(bool wrapped) {
    if (wrapped == isWrapped_) return;
    isWrapped_ = wrapped;
    textChanged();
}

void TextLayer::setTruncationMode(TruncationMode mode) {
    if (mode == truncationMode_) return;
    truncationMode_ = mode;
    textChanged();
}

// Only marks the image stale. It is rendered on the next textImage(), so several setters in a row
// cost one rendering.
void TextLayer::textChanged() {
    imageValid_ = false;
    noteChanged();
}

std::optional<LayerValue> TextLayer::ownValue(std::string_view key) const {
    if (key == "string") return string_;
    if (key == "fontSize") return fontSize_;
    if (key == "foregroundColor") return foregroundColor_;
    return std::nullopt;
}

// An unknown key or a value of the wrong kind returns false before the image is marked stale.
bool TextLayer::setOwnValue(std::string_view key, const LayerValue& value) {
    if (key == "string" && std::holds_alternative<std::string>(value)) string_ = std::get<std::string>(value);
    else if (key == "fontSize" && std::holds_alternative<double>(value)) fontSize_ = std::get<double>(value);
    else if (key == "foregroundColor" && std::holds_alternative<LayerColor>(value))
        foregroundColor_ = std::get<LayerColor>(value);
    else return false;
    imageValid_ = false;
    return true;
}

// The reference is to the kept image itself, which the next ask after a change replaces.
const QImage& TextLayer::textImage() const {
    const LayerState& s = modelState();
    // Size and scale belong to the layer state and can change without passing through
    // textChanged().
    if (!imageValid_ || imageBounds_ != s.bounds.size || imageScale_ != s.contentsScale) {
        image_ = renderText(foregroundColor_);
        imageBounds_ = s.bounds.size;
        imageScale_ = s.contentsScale;
        imageValid_ = true;
    }
    return image_;
}

// Works from the fields and the model state, with only the colour passed in. It leaves the kept
// image alone and returns a null image when there is nothing to draw.
QImage TextLayer::renderText(const LayerColor& color) const {
    const LayerState& s = modelState();
    double scale = s.contentsScale > 0 ? s.contentsScale : 1;
    QSize size = pixelSize(s.bounds.width(), s.bounds.height(), scale);
    if (string_.empty() || size.isEmpty() || !(fontSize_ > 0) || !std::isfinite(fontSize_)) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QFont font(QString::fromStdString(fontFamily_));
    // In layer units, before the painter's scale. The upper limit comes before the cast to keep it
    // in int range, the lower one because Qt needs a pixel size above 0: 0.3 becomes 1 and 12.5
    // becomes 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::min(fontSize_, 4096.0)))));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(fontWeight_, 100, 900)));
    QFontMetricsF metrics(font);
    double width = s.bounds.width(), height = s.bounds.height();
    QString text = QString::fromStdString(string_);
    Qt::Alignment align = alignmentMode_ == AlignmentMode::center  ? Qt::AlignHCenter
                          : alignmentMode_ == AlignmentMode::right ? Qt::AlignRight
                                                                   : Qt::AlignLeft;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Taken from the image's real size and not from the contents scale, so the bounds fill the
    // image exactly however the pixel size was rounded: 101 pixels for a width of 50.4 give about
    // 2.004.
    painter.scale(size.width() / width, size.height() / height);
    painter.setFont(font);
    painter.setPen(color.toQColor());
    auto drawLine = [&](const QString& line, double y) {
        painter.drawText(QRectF(0, y, width, metrics.height()), static_cast<int>(align | Qt::AlignTop), line);
    };

    if (!isWrapped_) {
        // Without wrapping only the text up to the first newline is shown.
        QString line = text.section(QLatin1Char('\n'), 0, 0);
        if (truncationMode_ != TruncationMode::none)
            line = metrics.elidedText(line, truncationMode_ == TruncationMode::middle ? Qt::ElideMiddle : Qt::ElideRight,
                                      width);
        drawLine(line, 0);
        return image;
    }

    // The layout only finds where lines break. The drawing goes through drawLine(), so alignment
    // and truncation work as for a single line.
    QTextLayout layout(text, font);
    layout.beginLayout();
    std::vector<std::pair<int, int>> lines;  // start, length
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    double lineHeight = metrics.height();
    // A height of 50 with lines of 16 fits 3. One line is drawn even when the bounds are lower
    // than it.
    size_t fits = std::max<size_t>(1, static_cast<size_t>(std::max(0.0, std::floor(height / lineHeight))));
    bool cut = lines.size() > fits;
    size_t shown = std::min(lines.size(), fits);
    for (size_t i = 0; i < shown; ++i) {
        // The space left at a break would push centred and right-aligned lines off.
        QString line = text.mid(lines[i].first, lines[i].second).trimmed();
        if (i + 1 == shown && cut && truncationMode_ != TruncationMode::none) {
            // The last line shown takes all the remaining text, not just its own part, so that it
            // is too long and gets its ellipsis; in middle mode it ends with the end of the whole
            // text. simplified() turns newlines into spaces to keep it on one line.
            QString rest = text.mid(lines[i].first).simplified();
            line = metrics.elidedText(rest, truncationMode_ == TruncationMode::middle ? Qt::ElideMiddle : Qt::ElideRight,
                                      width);
        }
        drawLine(line, static_cast<double>(i) * lineHeight);
    }
    return image;
}

void TextLayer::paintContent(PaintTarget& target, const LayerState& s, const LayerExtras& extras) const {
    LayerColor color = extraValue(extras, "foregroundColor", foregroundColor_);
    // An overridden colour is rendered for this paint alone, so the kept image still serves once
    // the override is gone.
    QImage image = color == foregroundColor_ ? textImage() : renderText(color);
    if (image.isNull()) return;
    // The painter carries the layer's transform.
    LayerPainting::drawImage(target, image, s.boundsRect(), s.minificationFilter, target.state().transform(),
                             QTransform());
}

}  // namespace tesselwick

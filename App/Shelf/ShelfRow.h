#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Shelf/Model/ShelfCollection.h"
#include "Shelf/ShelfLook.h"
#include "Shelf/ShelfViewServices.h"

class QPainter;

namespace tesselwick {

class HoverTracker;
class ThumbnailStack;

// One collection as a button: its symbol tile or fanned thumbnails, its title
// and file count, and a chevron that shows while the pointer is over it.
class ShelfRow final : public QAbstractButton {
public:
    static constexpr int kHeight = 44;
    static constexpr int kPadding = 6;
    static constexpr int kSpacing = 10;
    static constexpr double kCornerRadius = 9;
    static constexpr QRectF kPictureBox{0, 0, 36, 32};
    static constexpr double kSymbolTileSide = 28;
    static constexpr double kSymbolTileRadius = 7;
    static constexpr double kTitleSize = 12.5;
    static constexpr double kDetailSize = 10.5;
    static constexpr double kSymbolSize = 12;
    static constexpr double kChevronSize = 10;
    static constexpr double kSymbolScale = 1.2;  // a symbol's box for its font size
    static constexpr double kHoverFill = 0.06;

    ShelfRow(ShelfCollection collection, std::function<void()> action, const ShelfViewServices& services,
             QWidget* parent = nullptr);
    ~ShelfRow() override;

    // Shows another state of the collection in place, keeping the hover: a
    // redraw need not make a new row.
    void setCollection(ShelfCollection collection, std::function<void()> action);

    // "Newest first · 12 files" for a folder, else "1 file" or "<n> files".
    static QString detailText(const ShelfCollection& collection);

    const ShelfCollection& collection() const { return collection_; }
    bool hovering() const { return hovering_; }
    // 0 … 1 along the hover fade.
    double hoverProgress() const { return fade_.value(); }
    // In the row's coordinates.
    QRectF pictureBox() const;
    // Empty when the collection has no symbol.
    QRectF symbolTile() const;
    QRectF chevronRect() const;
    // Null when the collection has a symbol.
    ThumbnailStack* stack() const { return stack_; }
    QString title() const;
    QString detail() const { return detailText(collection_); }
    QFont titleFont() const;
    QFont detailFont() const;
    QFont chevronFont() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovering(bool hovering);
    std::vector<std::string> stackedPaths() const;
    void makeStack();
    QRectF textRect() const;
    void paintSymbolTile(QPainter& painter) const;
    void paintTexts(QPainter& painter) const;

    ShelfCollection collection_;
    std::function<void()> action_;
    ShelfViewServices services_;
    ThumbnailStack* stack_ = nullptr;
    HoverTracker* tracker_ = nullptr;
    bool hovering_ = false;
    HoverFade fade_;
};

}  // namespace tesselwick

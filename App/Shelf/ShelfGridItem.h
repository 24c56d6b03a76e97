#pragma once

#include <QPoint>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "Shelf/Model/PinnedFile.h"
#include "Shelf/ShelfViewServices.h"

class QMenu;
class QMimeData;

namespace tesselwick {

class BoardController;
class HoverTracker;
class ShelfPicture;

// One file of an opened collection: its thumbnail above its name. A double
// click opens it (never runs it: the workspace's open rule applies), dragging
// carries its URL out, the tooltip shows its full path and the context menu
// opens, reveals, pins or unpins it and finds its card on the board. Holds
// the board weakly: the grid may outlive it.
class ShelfGridItem final : public QWidget {
public:
    static constexpr double kThumbnailHeight = 96;
    static constexpr double kThumbnailPixels = 300;
    static constexpr double kCornerRadius = 10;
    static constexpr double kSpacing = 4;
    static constexpr double kNameSize = 10.5;

    ShelfGridItem(std::string path, std::shared_ptr<BoardController> board, const ShelfViewServices& services,
                  QWidget* parent = nullptr);
    ~ShelfGridItem() override;

    // The tile's height: the thumbnail, the gap and one line of the name.
    static double tileHeight(const QWidget& reference);

    // The first pin whose path is this tile's path, as written.
    std::optional<PinnedFile> pin() const;
    // The context menu as it stands now: the pins and the board are read each time.
    std::unique_ptr<QMenu> makeMenu();
    // The file's URL, or nothing when the path makes none.
    std::unique_ptr<QMimeData> dragData() const;

    const std::string& path() const { return path_; }
    // The last path component, as shown.
    QString name() const;
    QFont nameFont() const;
    QRectF thumbnailRect() const;
    QRectF nameRect() const;
    bool hovering() const { return hovering_; }
    QColor outlineColor() const;
    ShelfPicture* thumbnail() const { return thumbnail_.get(); }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setHovering(bool hovering);
    void startDrag();

    std::string path_;
    std::weak_ptr<BoardController> board_;
    ShelfViewServices services_;
    std::unique_ptr<ShelfPicture> thumbnail_;
    HoverTracker* tracker_ = nullptr;
    bool hovering_ = false;
    std::optional<QPoint> pressedAt_;
};

}  // namespace tesselwick

#pragma once

#include <QRectF>
#include <QScrollArea>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shelf/ShelfViewServices.h"

class QLabel;

namespace tesselwick {

class BoardController;
class ShelfGridItem;

// One collection's files as tiles in two columns, with a scroll bar and a
// fade where rows are cut; with no files, only its empty text. A collection
// may hold thousands of files: tiles exist only for the rows in view, made
// and dropped as it scrolls.
class ShelfGrid final : public QScrollArea {
public:
    static constexpr int kColumns = 2;
    static constexpr double kColumnSpacing = 8;
    static constexpr double kRowSpacing = 8;
    static constexpr double kMinColumnWidth = 10;
    static constexpr int kEmptyPadding = 28;
    static constexpr double kEmptyTextSize = 12;

    ShelfGrid(std::vector<std::string> paths, std::shared_ptr<BoardController> board, QString emptyText,
              const ShelfViewServices& services, QWidget* parent = nullptr);
    ~ShelfGrid() override;

    // Shows other files in place, keeping the scroll position and the tiles
    // whose file keeps its place: a redraw need not make a new grid.
    void setPaths(std::vector<std::string> paths, std::shared_ptr<BoardController> board);
    void setEmptyText(QString text);

    const std::vector<std::string>& paths() const { return paths_; }
    // Null when there are files.
    QLabel* emptyLabel() const { return emptyLabel_; }
    int rowCount() const;
    double columnWidth() const;
    double rowHeight() const;
    // The tile of that file in the scrolled content, made or not.
    QRectF tileFrame(std::size_t index) const;
    // The tiles that exist now, in file order.
    std::vector<ShelfGridItem*> tiles() const;
    ShelfGridItem* tile(std::size_t index) const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void makeWidget();
    void makeEmptyText(const QString& text);
    void layoutContent();
    void updateTiles();

    std::vector<std::string> paths_;
    std::weak_ptr<BoardController> board_;  // the grid may outlive the board
    QString emptyText_;
    ShelfViewServices services_;
    QWidget* content_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    std::map<std::size_t, ShelfGridItem*> tiles_;
};

}  // namespace tesselwick

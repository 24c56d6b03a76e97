#pragma once

#include <QWidget>
#include <memory>

#include "Runtime/CoalescedTask.h"
#include "Runtime/Published.h"
#include "Shelf/ShelfViewServices.h"

class QLabel;

namespace tesselwick {

class AppModel;
class ShelfContent;

// The Shelf's root view: the content while a board is open, else a short
// text; the window background; and the drop of files to pin, shown by an
// accent border while a drag with URLs hovers. Drops pin local files only,
// with or without a board.
class ShelfView final : public QWidget {
public:
    static constexpr double kBackgroundOpacity = 0.86;
    static constexpr double kCornerRadius = 20;
    static constexpr double kDropBorder = 2;
    static constexpr double kNoBoardTextSize = 12;

    explicit ShelfView(const ShelfViewServices& services, QWidget* parent = nullptr);
    ~ShelfView() override;

    // Null while no board is open.
    ShelfContent* content() const { return content_; }
    QLabel* noBoardLabel() const { return noBoard_; }
    bool dropTargeted() const { return dropTargeted_; }
    // Brings the content up to the open board now; otherwise once per loop turn.
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void observeModel();
    void scheduleRebuild();
    void setDropTargeted(bool targeted);

    ShelfViewServices services_;
    ShelfContent* content_ = nullptr;
    QLabel* noBoard_ = nullptr;
    QWidget* highlight_ = nullptr;
    bool dropTargeted_ = false;
    CoalescedTask rebuildTask_{services_.loop, [this] { rebuild(); }};
    AppModel* observedModel_ = nullptr;
    Observation modelObservation_;
    Observation shelfObservation_;
    std::shared_ptr<ShelfView*> self_ = std::make_shared<ShelfView*>(this);
};

}  // namespace tesselwick

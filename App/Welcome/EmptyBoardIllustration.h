#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "Runtime/MainLoop.h"
#include "Welcome/FileRow.h"
#include "Welcome/Motion.h"

namespace tesselwick {

// Three file rows over a faint grid, the middle one lifted. It takes no
// hits and is hidden from accessibility.
class EmptyBoardIllustration : public QWidget {
public:
    static constexpr double kHeight = 190;
    static constexpr double kGridWidth = 340;
    static constexpr double kGridHeight = 210;
    static constexpr double kRowSpacing = 8;
    static constexpr double kHiddenDrop = 14;
    static constexpr double kRowDelay = 0.07;
    static constexpr double kLiftScale = 1.07;
    static constexpr double kLiftLeft = 8;

    explicit EmptyBoardIllustration(std::shared_ptr<MainLoop> loop, QWidget* parent = nullptr);

    const std::array<FileRow, 3>& rows() const { return rows_; }
    void setShown(bool shown);
    bool shown() const { return shown_; }

    double gridOpacity() const;
    double rowOpacity(int index) const;
    double rowDrop(int index) const;
    // A row's card as drawn when settled, in widget points (before the lift of the middle one).
    QRectF rowRect(int index) const;
    // The middle row as drawn: scaled about its centre and moved left.
    QRectF liftedRowRect() const;

    // The widget is as tall as the grid; the stack around it counts kHeight.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double now() const { return loop_ ? loop_->now() : 0; }
    bool moving() const;
    void paintRow(QPainter& painter, int index);

    std::shared_ptr<MainLoop> loop_;
    std::array<FileRow, 3> rows_;
    bool shown_ = false;
    Track grid_{0};
    std::array<Track, 3> rowTracks_{Track(0), Track(0), Track(0)};
    FrameTicker ticker_;
};

}  // namespace tesselwick

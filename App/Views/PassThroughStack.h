#pragma once

#include <QRegion>
#include <QWidget>

namespace tesselwick {

// A column of overlays over the board that takes presses only where one of
// them is drawn: the rest of its box passes them on to what lies beneath,
// such as the organize bar or the canvas.
class PassThroughStack : public QWidget {
public:
    // A child that draws less than its box says where it draws, in its own coordinates.
    class Part {
    public:
        virtual ~Part() = default;
        virtual QRegion drawnRegion() const = 0;
    };

    explicit PassThroughStack(QWidget* parent = nullptr);

    // Where the visible children draw now, in the stack's coordinates.
    QRegion drawnRegion() const;
    // Fits the stack's mask to where its children draw.
    void refreshMask();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRegion shown_;
};

}  // namespace tesselwick

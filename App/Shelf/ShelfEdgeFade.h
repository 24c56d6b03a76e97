#pragma once

#include <QObject>

class QAbstractScrollArea;
class QWidget;

namespace tesselwick {

// Fades a scroll area's content out toward each edge that cuts it, so the
// reader sees that more follows above or below; an edge with nothing past
// it stays sharp. The fade is a strip painted over the viewport's edge in
// the area's window colour, so the content itself is drawn as it is.
class ShelfEdgeFade final : public QObject {
public:
    static constexpr int kLength = 24;  // points, at the cut edge

    // Follows `area`'s scrolling and size from now on; the area owns it.
    static ShelfEdgeFade* install(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ShelfEdgeFade(QAbstractScrollArea* area);
    void refresh();

    QAbstractScrollArea* area_;
    // Watched for its size; compared by address, since its area may be half
    // destroyed when the viewport's last events come.
    QWidget* viewport_;
    QWidget* top_;
    QWidget* bottom_;
};

}  // namespace tesselwick

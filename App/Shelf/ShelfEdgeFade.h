#pragma once

#include <QObject>

class QAbstractScrollArea;
class QGraphicsOpacityEffect;

namespace tesselwick {

// Fades a scroll area's content out toward each edge that cuts it, so the
// reader sees that more follows above or below; an edge with nothing past
// it stays sharp.
class ShelfEdgeFade final : public QObject {
public:
    static constexpr double kLength = 24;  // points, at the cut edge

    // Follows `area`'s scrolling and size from now on; the area owns it.
    static ShelfEdgeFade* install(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ShelfEdgeFade(QAbstractScrollArea* area);
    void refresh();

    QAbstractScrollArea* area_;
    QGraphicsOpacityEffect* effect_;
};

}  // namespace tesselwick

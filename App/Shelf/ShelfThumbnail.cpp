/*
 * Wraps one ShelfPicture in a widget: showing it starts the load, and an arriving image triggers a
 * repaint, then the owner's callback.
 */
#include "Shelf/ShelfThumbnail.h"

#include <QPainter>

namespace tesselwick {

ShelfThumbnail::ShelfThumbnail(std::string path, double pixels, const ShelfViewServices& services, QWidget* parent)
    : QWidget(parent), picture_(std::move(path), pixels, services) {
    picture_.setChanged([this] {
        update();
        if (changed_) changed_();
    });
}

void ShelfThumbnail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A cached image arrives within this call.
    load();
}

void ShelfThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

}  // namespace tesselwick

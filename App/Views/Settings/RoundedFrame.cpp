#include "Views/Settings/RoundedFrame.h"

#include <QPainter>

namespace tesselwick {

RoundedFrame::RoundedFrame(SymbolIcons::Ink fill, int radius) : fill_(fill), radius_(radius) {}

void RoundedFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_(palette()));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace tesselwick

/*
 * Lays items in one padded row over a painted capsule, and works out how much width a single item
 * may take beside the others.
 */
#include "Views/MaterialCapsule.h"

#include "Views/ViewStyle.h"

#include <algorithm>

namespace tesselwick {

MaterialCapsule::MaterialCapsule(int spacing, QMargins padding, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setSpacing(spacing);
    row_->setContentsMargins(padding);
    row_->setAlignment(Qt::AlignVCenter);
    setAttribute(Qt::WA_TranslucentBackground);
}

int MaterialCapsule::roomFor(const QWidget* item, int width) const {
    const QMargins padding = row_->contentsMargins();
    int room = width - padding.left() - padding.right();
    int shown = 0;
    for (int index = 0; index < row_->count(); ++index) {
        QLayoutItem* entry = row_->itemAt(index);
        // Hidden items take neither width nor spacing. With 600 wide, 16 padding each side,
        // spacing 12 and two other items of 80 and 60, the room is 600 - 32 - 140 - 24 = 404.
        if (entry->isEmpty()) continue;
        ++shown;
        if (entry->widget() != item) room -= entry->sizeHint().width();
    }
    return room - std::max(0, shown - 1) * row_->spacing();
}

void MaterialCapsule::paintEvent(QPaintEvent*) { ViewStyle::paintMaterialCapsule(*this); }

}  // namespace tesselwick

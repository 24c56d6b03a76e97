#include "Views/MaterialCapsule.h"

#include "Views/ViewStyle.h"

namespace tesselwick {

MaterialCapsule::MaterialCapsule(int spacing, QMargins padding, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setSpacing(spacing);
    row_->setContentsMargins(padding);
    row_->setAlignment(Qt::AlignVCenter);
    setAttribute(Qt::WA_TranslucentBackground);
}

void MaterialCapsule::paintEvent(QPaintEvent*) { ViewStyle::paintMaterialCapsule(*this); }

}  // namespace tesselwick

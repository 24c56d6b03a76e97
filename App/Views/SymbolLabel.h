#pragma once

#include <QIcon>
#include <QLabel>

namespace tesselwick {

// A label showing a symbol's icon, drawn again when the palette changes so an
// icon tinted from the palette follows the appearance.
class SymbolLabel : public QLabel {
public:
    SymbolLabel(QWidget* parent, QIcon icon, int side);

protected:
    void changeEvent(QEvent* event) override;

private:
    void draw();

    QIcon icon_;
    int side_;
};

}  // namespace tesselwick

#pragma once

#include <QHBoxLayout>
#include <QWidget>

namespace tesselwick {

// A row of items on the regular material, shaped as a capsule.
class MaterialCapsule : public QWidget {
public:
    MaterialCapsule(int spacing, QMargins padding, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return row_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
};

}  // namespace tesselwick

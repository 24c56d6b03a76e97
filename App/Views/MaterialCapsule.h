#pragma once

#include <QHBoxLayout>
#include <QWidget>

namespace tesselwick {

// A row of items on the regular material, shaped as a capsule.
class MaterialCapsule : public QWidget {
public:
    MaterialCapsule(int spacing, QMargins padding, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return row_; }
    // The width left for `item` in a capsule `width` wide, after the padding
    // and the other items shown with their spacing.
    int roomFor(const QWidget* item, int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
};

}  // namespace tesselwick

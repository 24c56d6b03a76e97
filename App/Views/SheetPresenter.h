#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "Runtime/Published.h"

class QWidget;

namespace tesselwick {

// Shows a window-modal sheet while a published flag is true; closing the
// sheet by any means writes false. The flag is held weakly (through its owner).
class SheetPresenter : public QObject {
public:
    using Factory = std::function<QDialog*(QWidget* parent)>;

    SheetPresenter(QWidget* window, std::weak_ptr<Published<bool>> flag, Factory factory);

    QDialog* sheet() const { return sheet_; }

private:
    void follow(bool shown);

    QWidget* window_;
    std::weak_ptr<Published<bool>> flag_;
    Factory factory_;
    QPointer<QDialog> sheet_;
    Observation observation_;
};

}  // namespace tesselwick

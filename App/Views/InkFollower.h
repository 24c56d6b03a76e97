#pragma once

#include <QObject>
#include <QPalette>

#include "System/SymbolIcons.h"

class QWidget;

namespace tesselwick {

// Keeps one colour of a widget's palette at an ink of the application's
// palette: set now, and set again when the appearance changes, as a colour
// set once would stay from the appearance it was set in.
class InkFollower : public QObject {
public:
    // Sets `role` of `widget` to `ink`; a later call for the same role replaces the ink.
    static void follow(QWidget* widget, QPalette::ColorRole role, SymbolIcons::Ink ink);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InkFollower(QWidget* widget, QPalette::ColorRole role, SymbolIcons::Ink ink);
    void apply(QWidget* widget);

    QPalette::ColorRole role_;
    SymbolIcons::Ink ink_;
    bool applying_ = false;  // its own change of the palette
};

}  // namespace tesselwick

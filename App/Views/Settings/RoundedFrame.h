#pragma once

#include <QFrame>

#include "System/SymbolIcons.h"

namespace tesselwick {

// A frame filled as a rounded rectangle with a colour of its palette, read as
// it paints, so a change of appearance reaches it and the rows inside (a
// style sheet would keep the colours it was set with).
class RoundedFrame : public QFrame {
public:
    RoundedFrame(SymbolIcons::Ink fill, int radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolIcons::Ink fill_;
    int radius_;
};

}  // namespace tesselwick

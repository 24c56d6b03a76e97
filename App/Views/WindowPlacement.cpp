#include "Views/WindowPlacement.h"

#include <QByteArray>
#include <QWidget>

#include "Platform/Defaults.h"

namespace tesselwick::WindowPlacement {

bool restore(QWidget& window, const Defaults& defaults) {
    const auto kept = defaults.data(kKey);
    if (!kept || kept->empty()) return false;
    // Qt moves a frame that would fall off every screen back onto one.
    return window.restoreGeometry(QByteArray(kept->data(), static_cast<qsizetype>(kept->size())));
}

void keep(const QWidget& window, Defaults& defaults) {
    const QByteArray bytes = window.saveGeometry();
    defaults.set(kKey, Defaults::Data{bytes.toStdString()});
}

}  // namespace tesselwick::WindowPlacement

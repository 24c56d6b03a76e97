/*
 * Answers where the pointer is, whether a button is held and what the screens measure, turning
 * Qt's integer geometry into the model's own types. Nothing is cached, so a later call sees a
 * changed screen layout.
 */
#include "Shelf/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "Shelf/X11Desktop.h"

namespace tesselwick {

namespace {

Rect rect(const QRect& qt) { return Rect(qt.x(), qt.y(), qt.width(), qt.height()); }

Screens::Screen screen(const QScreen& qt) { return {rect(qt.geometry()), rect(qt.availableGeometry())}; }

}  // namespace

Point QtScreens::pointer() const {
    QPoint position = QCursor::pos();
    return {static_cast<double>(position.x()), static_cast<double>(position.y())};
}

bool QtScreens::anyButtonHeld() const {
    // An empty optional falls through to Qt; a contained false is an answer too and is returned as
    // it stands.
    if (auto held = X11Desktop::anyButtonHeld()) return *held;
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

std::vector<Screens::Screen> QtScreens::screens() const {
    std::vector<Screen> result;
    for (const QScreen* each : QGuiApplication::screens()) result.push_back(screen(*each));
    return result;
}

std::optional<Screens::Screen> QtScreens::mainScreen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    return screen(*primary);
}

}  // namespace tesselwick

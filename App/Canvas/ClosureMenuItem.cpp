/*
 * Connects a menu action's triggered signal to a stored closure, so choosing the entry and calling
 * run() take the same path.
 */
#include "Canvas/ClosureMenuItem.h"

namespace tesselwick {

ClosureMenuItem::ClosureMenuItem(const QString& title, std::function<void()> handler, QObject* parent)
    : QAction(escaped(title), parent), handler_(std::move(handler)) {
    connect(this, &QAction::triggered, this, [this] { run(); });
}

QString ClosureMenuItem::escaped(const QString& title) {
    QString result = title;
    return result.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void ClosureMenuItem::run() {
    // Calling an empty std::function would throw.
    if (handler_) handler_();
}

}  // namespace tesselwick

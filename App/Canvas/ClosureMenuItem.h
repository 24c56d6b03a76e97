#pragma once

#include <QAction>
#include <functional>

namespace tesselwick {

// A menu entry that runs a closure when chosen. Titles are shown as given:
// an `&` is doubled so it never turns into a mnemonic.
class ClosureMenuItem : public QAction {
public:
    ClosureMenuItem(const QString& title, std::function<void()> handler, QObject* parent = nullptr);

    // The title with every `&` doubled.
    static QString escaped(const QString& title);
    // Runs the closure, as choosing the entry does.
    void run();

private:
    std::function<void()> handler_;
};

}  // namespace tesselwick

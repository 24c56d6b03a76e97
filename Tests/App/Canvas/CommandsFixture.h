/*
 * Lets tests drive a focused canvas by keys and pointer, and read or trigger its menus without
 * popping them up. A test opens its items with openActive(), selects by number, sends events or
 * asks the view for a menu, and then compares that menu as text or chooses an entry by title.
 * Numbers become item ids through id(), so the same number names the same item in every helper.
 * The clipboard helpers work on the application's clipboard, which is shared between tests.
 */
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include "Canvas/ClosureMenuItem.h"
#include "GestureFixture.h"

namespace tesselwick::testing {

// A shown, active canvas with keys, hover and menus in board points.
class CommandsFixture : public GestureFixture {
public:
    void openActive(const std::vector<CanvasItem>& items, Camera camera = Camera({-100, -100}, 1)) {
        open(items, camera);
        // Activated before the focus is set, because Qt gives keyboard focus to a widget in the
        // active window.
        QApplication::setActiveWindow(view.get());
        view->setFocus();
    }

    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
             bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text, autoRepeat);
        // sendEvent() delivers straight to the view and returns when it has been handled, so the
        // event can live on the stack and its effects can be checked at once.
        QCoreApplication::sendEvent(view.get(), &press);
    }
    void keyUp(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
               bool autoRepeat = false) {
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text, autoRepeat);
        QCoreApplication::sendEvent(view.get(), &release);
    }
    // A pointer move without buttons.
    void hover(Point world) { mouse(QEvent::MouseMove, at(world), Qt::NoButton, Qt::NoButton, Qt::NoModifier); }

    // Replaces the selection rather than adding to it; an empty list clears it.
    void select(std::initializer_list<int> numbers) {
        IDSet ids;
        for (int n : numbers) ids.insert(id(n));
        controller->setSelection(ids);
    }
    IDSet ids(std::initializer_list<int> numbers) const {
        IDSet result;
        for (int n : numbers) result.insert(id(n));
        return result;
    }

    // Just builds the item, tied to its two ends by id. It has to be passed to openActive() along
    // with them to be on the board.
    CanvasItem connector(int n, int from, int to) const {
        CanvasItem item;
        item.id = id(n);
        item.kind = ItemKind::connector;
        item.fromID = id(from);
        item.toID = id(to);
        return item;
    }

    // The clipboard takes ownership of the data, so pass a heap object and do not delete it.
    static void setClipboard(QMimeData* data) { QApplication::clipboard()->setMimeData(data); }
    static const QMimeData* clipboard() { return QApplication::clipboard()->mimeData(); }
    // Puts a marker on the clipboard so a test can see it was left alone.
    static void markClipboard() { QApplication::clipboard()->setText(QStringLiteral("marker")); }

    // The menu as lines: "Title", "-" for a separator, "Title >" followed by
    // the submenu's lines indented, "(off)" after a disabled entry.
    static std::vector<std::string> lines(const QMenu& menu, const std::string& indent = "") {
        std::vector<std::string> result;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                result.push_back(indent + "-");
                continue;
            }
            std::string line = indent + action->text().toStdString();
            // The marks are added in this order, so a disabled entry with a submenu reads "Title >
            // (off)".
            if (action->menu()) line += " >";
            if (!action->isEnabled()) line += " (off)";
            result.push_back(line);
            if (action->menu()) {
                // Each level indents by two more spaces: "Color >" at the top is followed by "
                // Red".
                auto inner = lines(*action->menu(), indent + "  ");
                result.insert(result.end(), inner.begin(), inner.end());
            }
        }
        return result;
    }
    // Top-level entries only.
    static std::vector<std::string> titles(const QMenu& menu) {
        std::vector<std::string> result;
        // Separators keep their place, so an index here is also the index in menu.actions().
        for (QAction* action : menu.actions()) result.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return result;
    }
    // Looks at the top level only and gives null when no entry with that title has a submenu. The
    // result still belongs to the menu.
    static QMenu* submenuNamed(const QMenu& menu, const std::string& title) {
        for (QAction* action : menu.actions())
            if (action->menu() && action->text().toStdString() == title) return action->menu();
        return nullptr;
    }
    // Chooses the entry, looked for by title through submenus.
    static bool choose(const QMenu& menu, const std::string& title) {
        for (QAction* action : menu.actions()) {
            // A submenu is searched before its own title is compared and before later entries, so
            // with duplicate titles the deeper one wins here.
            if (action->menu() && choose(*action->menu(), title)) return true;
            if (action->text().toStdString() == title) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
};

}  // namespace tesselwick::testing

/*
 * Connects six edit commands to whichever canvas is current. The canvas is looked up again at each
 * trigger and refresh, so the actions outlive a change of canvas. Opening the menu sets titles and
 * enabled states from the canvas; closing it enables everything again for the keys, and a trigger
 * therefore validates its command before performing it.
 */
#include "Canvas/CanvasEditActions.h"

#include <QMenu>

#include "Canvas/CanvasCommandTexts.h"
#include "Canvas/ClosureMenuItem.h"

namespace tesselwick {

namespace {

QKeySequence keys(CanvasView::EditCommand command) {
    switch (command) {
        case CanvasView::EditCommand::undo:
            return QKeySequence::Undo;
        case CanvasView::EditCommand::redo:
            // Not the platform's first binding, which may be Ctrl+Y: that is Quick Preview.
            return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        case CanvasView::EditCommand::selectAll:
            return QKeySequence::SelectAll;
        case CanvasView::EditCommand::copy:
            return QKeySequence::Copy;
        case CanvasView::EditCommand::paste:
            return QKeySequence::Paste;
        case CanvasView::EditCommand::deleteItems:
            break;
    }
    // An empty sequence gives the action no shortcut.
    return {};
}

QString plainTitle(CanvasView::EditCommand command) {
    // Indexed by the enumerator's value, so this order must match the enum's, and a new command
    // needs a title here.
    std::string_view titles[] = {CanvasCommandTexts::undo, CanvasCommandTexts::redo, CanvasCommandTexts::selectAll,
                                 CanvasCommandTexts::deleteItems, CanvasCommandTexts::copy, CanvasCommandTexts::paste};
    return CanvasCommandTexts::qText(titles[static_cast<std::size_t>(command)]);
}

}  // namespace

CanvasEditActions::CanvasEditActions(QObject* parent, std::function<CanvasView*()> canvas)
    : canvas_(std::move(canvas)) {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        const CanvasView::EditCommand command = kCommands[i];
        // The parent owns the action; the array only keeps a plain pointer to it.
        auto* action = new QAction(parent);
        action->setShortcut(keys(command));
        // The closure holds this object, which must therefore live as long as its actions can be
        // triggered.
        QObject::connect(action, &QAction::triggered, action, [this, command] {
            if (CanvasView* view = canvas_()) {
                if (!view->validate(command).enabled) return;
                view->perform(command);
            }
        });
        actions_[i] = action;
    }
    refresh();
    // Must follow the refresh, which may have disabled actions; Qt ignores the shortcut of a
    // disabled one.
    enableKeys();
}

QAction* CanvasEditActions::action(CanvasView::EditCommand command) const {
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        if (kCommands[i] == command) return actions_[i];
    return nullptr;
}

void CanvasEditActions::refresh() {
    CanvasView* view = canvas_();
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        // Without a canvas every item is disabled under its plain title.
        CanvasView::CommandState state = view ? view->validate(kCommands[i]) : CanvasView::CommandState{};
        if (!view) state.title = plainTitle(kCommands[i]);
        // Qt reads an ampersand in an action's text as a mnemonic mark, so a title containing one
        // needs escaping.
        actions_[i]->setText(ClosureMenuItem::escaped(state.title));
        actions_[i]->setEnabled(state.enabled);
    }
}

void CanvasEditActions::enableKeys() {
    for (QAction* action : actions_) action->setEnabled(true);
}

void CanvasEditActions::addTo(QMenu& menu) {
    for (QAction* action : actions_) menu.addAction(action);
    // With the menu as context both connections end with it, but this object must outlive the
    // menu's last opening.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this] { refresh(); });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [this] { enableKeys(); });
}

}  // namespace tesselwick

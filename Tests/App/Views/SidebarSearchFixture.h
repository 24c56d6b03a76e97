#pragma once

#include <sys/xattr.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>

#include "Support/ScopedEnvironment.h"
#include "Views/BoardSections.h"
#include "Views/LibraryRows.h"
#include "Views/SearchResultsPanel.h"
#include "Views/SidebarRow.h"
#include "WindowFixture.h"

namespace tesselwick::testing {

// A Shelf that records its calls and behaves as the Shelf's toggle does.
class FakeShelf final : public ShelfPort {
public:
    bool visible = false;
    bool peeking = false;
    int pins = 0;
    std::vector<std::string> calls;

    void pin(const std::vector<std::string>&) override {}
    bool isVisible() const override { return visible; }
    bool isPeeking() const override { return peeking; }
    int pinnedCount() const override { return pins; }
    void toggle() override {
        calls.push_back("toggle");
        if (visible && !peeking) {
            visible = false;
        } else {
            visible = true;
            peeking = false;
        }
        notifyChanged();
    }
    void show(bool peek) override { calls.push_back(peek ? "show peek" : "show"); }
    void set(bool isVisible, bool isPeeking, int pinned) {
        visible = isVisible;
        peeking = isPeeking;
        pins = pinned;
        notifyChanged();
    }
};

// The main window with the real sidebar pieces and search panel over a
// scanned board of real files, a Shelf and a workspace that record calls,
// and the home folder set to the temporary files folder.
class SidebarSearchFixture : public WindowFixture {
public:
    ScopedEnvironment home{"HOME", files.path().string()};
    std::shared_ptr<FakeShelf> shelf = std::make_shared<FakeShelf>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();

    SidebarSearchFixture() {
        installSidebarSearchPieces(pieces, {[this](const std::weak_ptr<BoardController>& board) {
                                                addFolder(app(), *settings, board);
                                            },
                                            defaults, loop, thumbnails, shelf, workspace});
    }

    // Layout requests climb one widget per turn of the event loop.
    static void settleLayouts() {
        for (int round = 0; round < 8; ++round) QCoreApplication::processEvents();
    }

    LibraryRows& libraryRows() {
        auto* rows = dynamic_cast<LibraryRows*>(window->sidebar()->libraryRows());
        if (!rows) throw std::runtime_error("no library rows");
        return *rows;
    }
    BoardSections& sections() {
        auto* sections = dynamic_cast<BoardSections*>(window->sidebar()->boardSections());
        if (!sections) throw std::runtime_error("no board sections");
        return *sections;
    }
    SearchResultsPanel& panel() {
        auto* panel = dynamic_cast<SearchResultsPanel*>(boardView().searchPanel());
        if (!panel) throw std::runtime_error("no search panel");
        return *panel;
    }

    // Sets the file's tags as the desktop stores them; false where the file
    // system keeps no user attributes.
    static bool tag(const std::filesystem::path& file, const std::string& tags) {
        return setxattr(file.c_str(), "user.xdg.tags", tags.data(), tags.size(), 0) == 0;
    }

    UUID cardID(const std::string& name) {
        for (const auto& [path, id] : board().document().itemByPath())
            if (std::filesystem::path(path).filename() == name) return id;
        throw std::runtime_error("no card " + name);
    }

    // A group added to the board as one edit.
    UUID addGroup(std::optional<std::string> title, std::optional<CanvasColor> color, Rect frame) {
        CanvasItem group = CanvasItem::region("", frame, color);
        group.text = std::move(title);
        board().perform("Add Group", [&](Transaction& change) { change.set(group); });
        return group.id;
    }

    // A file card for a path that need not exist.
    UUID addFileCard(const std::string& path, Point origin = {5000, 5000}) {
        CanvasItem card = CanvasItem::file(path, origin, {200, 214});
        board().perform("Add Card", [&](Transaction& change) { change.set(card); });
        return card.id;
    }

    // Right-clicks the widget and returns the menu that opened (closed again by the caller).
    static QMenu* contextMenu(QWidget* widget) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
        QApplication::sendEvent(widget, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QAction* action(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    static QStringList actionTexts(QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions()) texts << (action->isSeparator() && action->text().isEmpty() ? "—" : action->text());
        return texts;
    }
    static std::vector<std::string> titles(const std::vector<SidebarRow*>& rows) {
        std::vector<std::string> result;
        for (SidebarRow* row : rows) result.push_back(row->config().title);
        return result;
    }

    // The list's rows as "name|folder" and headings as "# text".
    QStringList panelLines() {
        QStringList lines;
        SearchResultsModel* model = panel().model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            if (model->kind(row) == SearchResultsModel::Kind::heading)
                lines << "# " + index.data().toString();
            else
                lines << index.data().toString() + "|" + index.data(SearchResultsModel::folderRole).toString();
        }
        return lines;
    }
};

}  // namespace tesselwick::testing

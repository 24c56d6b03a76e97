#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "Runtime/Published.h"

class QMenu;

namespace tesselwick {

class BoardController;
class ShelfPort;
class SidebarRow;

// The four fixed rows at the top of the sidebar: All Files, Inbox, Recent and
// Shelf, each showing whether its view is the current one.
class LibraryRows : public QWidget {
public:
    enum Row { allFiles, inbox, recent, shelf };

    LibraryRows(const std::shared_ptr<BoardController>& board, std::shared_ptr<ShelfPort> shelfPort,
                QWidget* parent = nullptr);

    // The search text holds more than tabs and space separators, or a group scope is set.
    static bool searching(const BoardController& board);

    SidebarRow* row(Row which) const { return rows_[which]; }
    // The Inbox row's context menu: the New Files choice.
    QMenu* inboxMenu(QWidget* parent);
    void refresh();

private:
    void addRow(Row which, const char* tooltip);
    void showAllFiles();
    void toggleRecent();

    std::weak_ptr<BoardController> board_;
    std::shared_ptr<ShelfPort> shelf_;
    std::array<SidebarRow*, 4> rows_{};
    std::vector<Observation> observations_;
};

}  // namespace tesselwick

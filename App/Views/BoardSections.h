#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Files/FileCategory.h"
#include "Foundation/UUID.h"
#include "Runtime/Published.h"
#include "Views/SidebarRow.h"

class QMenu;

namespace tesselwick {

class BoardController;
class BoardDocument;
class Defaults;
class MainLoop;
class SidebarSection;
class Workspace;
struct SourceFolder;

// The open board's own sidebar sections: Folders, Groups, Types and Tags.
// Groups, Types and Tags show only while they have rows.
class BoardSections : public QWidget {
public:
    struct Services {
        std::shared_ptr<Defaults> defaults;  // the sections' fold flags
        std::shared_ptr<MainLoop> loop;      // the fold springs; none: folds at once
        // Reveals folders; none: the board's own workspace.
        std::shared_ptr<Workspace> workspace;
        // The "Add Folder…" row's action.
        std::function<void(const std::weak_ptr<BoardController>&)> addFolder;
        std::function<void(QWidget* part, int index)> introReveal;
    };
    using Counts = std::map<FileCategory, long long>;

    BoardSections(const std::shared_ptr<BoardController>& board, Services services, QWidget* parent = nullptr);

    // The board's file cards by kind; kinds without a card are absent.
    static Counts counts(const BoardController& board);
    // The counts as of the last change of the board's file set.
    const Counts& counts() const { return counts_; }
    // Brings the region made for the folder into view; nothing when none is.
    static void showFolder(BoardController& board, const SourceFolder& folder);
    // Of several regions made for the folder, the first in board order.
    static std::optional<UUID> folderRegion(const BoardDocument& document, const UUID& sourceID);
    // The access warning, or the folder's path as a plain-text tooltip.
    static QString folderTooltip(const SourceFolder& folder, bool needsAccess);

    SidebarSection* folders() const { return folders_; }
    SidebarSection* groups() const { return groups_; }
    SidebarSection* types() const { return types_; }
    SidebarSection* tags() const { return tags_; }
    const std::vector<SidebarRow*>& folderRows() const { return folderRows_; }
    SidebarRow* addFolderRow() const { return addFolderRow_; }
    const std::vector<SidebarRow*>& groupRows() const { return groupRows_; }
    const std::vector<SidebarRow*>& typeRows() const { return typeRows_; }
    const std::vector<SidebarRow*>& tagRows() const { return tagRows_; }
    // The folder row's context menu.
    QMenu* folderMenu(const SourceFolder& folder, QWidget* parent);

    // Every section, as after any change of the board.
    void refresh();
    void refreshFolders();
    void refreshGroups();
    // `recount` after the file set changed; a filter change only reselects.
    void refreshTypes(bool recount);
    void refreshTags();

private:
    SidebarSection* addSection(const char* title, int revealIndex);
    void syncRows(SidebarSection* section, std::vector<SidebarRow*>& rows, std::vector<SidebarRow::Config> configs);
    void showFolderMenu(SidebarRow* row, QPoint at);
    std::shared_ptr<Workspace> workspace() const;

    std::weak_ptr<BoardController> board_;
    Services services_;
    SidebarSection* folders_;
    SidebarSection* groups_;
    SidebarSection* types_;
    SidebarSection* tags_;
    std::vector<SidebarRow*> folderRows_;
    SidebarRow* addFolderRow_;
    std::vector<SidebarRow*> groupRows_;
    std::vector<SidebarRow*> typeRows_;
    std::vector<SidebarRow*> tagRows_;
    Counts counts_;
    std::vector<Observation> observations_;
};

}  // namespace tesselwick

/*
 * Declares the sidebar column and the state it keeps between model updates. Widgets that last as
 * long as the view are plain pointers owned through Qt's parents, while those replaced or deleted
 * earlier are QPointers, which turn null by themselves. The model is reached through app_, and the
 * Observations tie its changes to the private refresh methods.
 */
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "Persistence/BoardRecord.h"
#include "Runtime/Published.h"
#include "Views/WindowPieces.h"

class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tesselwick {

class AppModel;
class MainLoop;
class Defaults;
class SidebarRow;
class SidebarSection;

// The window's left column: the open board's library rows, the Boards
// section, the board's own sections, and a footer with New Board and Go to Board.
class SidebarView : public QWidget {
public:
    static constexpr int kMinimumWidth = 170;
    // Lies between the two limits that the constructor sets; the constructor does not apply this
    // one.
    static constexpr int kIdealWidth = 200;
    static constexpr int kMaximumWidth = 280;

    // The loop runs the sections' folding springs (none: they fold at once).
    SidebarView(AppModel& app, std::shared_ptr<Defaults> defaults, WindowPieces pieces,
                std::shared_ptr<MainLoop> loop = nullptr, QWidget* parent = nullptr);

    SidebarSection* boardsSection() const { return boards_; }
    const std::vector<SidebarRow*>& boardRows() const { return rows_; }
    // Null while no board is open or when the window pieces supply none. Opening another board
    // replaces the widget, so callers should not keep the pointer.
    QWidget* libraryRows() const { return libraryRows_; }
    QWidget* boardSections() const { return boardSections_; }
    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* footer() const { return footer_; }
    QToolButton* newBoardButton() const { return newBoard_; }
    QToolButton* goToBoardButton() const { return goToBoard_; }

    // The row's context menu: Rename…, Delete Board….
    QMenu* boardMenu(const BoardRecord& record, QWidget* parent);
    void beginRename(const BoardRecord& record);
    QDialog* renameAlert() const { return renameAlert_; }
    QLineEdit* renameField() const { return renameField_; }
    QPushButton* renameButton() const { return renameButton_; }
    // Has a value from beginRename until its dialog finishes, whether accepted or rejected.
    const std::optional<BoardRecord>& renaming() const { return renaming_; }

private:
    void buildFooter(QVBoxLayout* column);
    void refreshBoards();
    void refreshBoardPieces();
    void followCurrent();
    void finishRename(bool rename);

    // Held by reference, so the model must outlive the view.
    AppModel& app_;
    std::shared_ptr<Defaults> defaults_;
    WindowPieces pieces_;
    QScrollArea* scroll_;
    QWidget* content_;
    // The layout of content_, and declared after it because the constructor's initialisers build
    // it on content_.
    QVBoxLayout* stack_;
    QPointer<QWidget> libraryRows_;
    SidebarSection* boards_;
    QPointer<QWidget> boardSections_;
    // In the order of the board list: after a refresh, index i here is index i there.
    std::vector<SidebarRow*> rows_;
    QWidget* footer_ = nullptr;
    QToolButton* newBoard_ = nullptr;
    QToolButton* goToBoard_ = nullptr;
    std::optional<BoardRecord> renaming_;
    QPointer<QDialog> renameAlert_;
    QPointer<QLineEdit> renameField_;
    QPointer<QPushButton> renameButton_;
    // The board the current pieces were built for; empty when none was open.
    std::optional<UUID> piecesBoard_;
    // Declared last, so the observations are destroyed first, before the other members and the
    // child widgets their callbacks use.
    Observation boardsObservation_;
    Observation currentObservation_;
    Observation recordObservation_;
};

}  // namespace tesselwick

#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "Model/CanvasTool.h"
#include "Runtime/Published.h"

class QButtonGroup;
class QLineEdit;
class QMenu;
class QToolButton;

namespace tesselwick {

class AppModel;
class AppSettings;
class BoardController;

// The window toolbar's content while a board is open: the tool picker in the
// middle, then Add Folder, Lay Out By, Organize by Map, Arrangement History,
// AI Sort Options and the search field.
class BoardToolbar : public QWidget {
public:
    BoardToolbar(AppModel& app, std::shared_ptr<const AppSettings> settings, std::weak_ptr<BoardController> board,
                 QWidget* parent = nullptr);

    QToolButton* toolButton(CanvasTool tool) const { return tools_.at(tool); }
    QToolButton* addFolderButton() const { return addFolder_; }
    QToolButton* layOutButton() const { return layOut_; }
    QToolButton* organizeButton() const { return organize_; }
    QToolButton* historyButton() const { return history_; }
    QToolButton* sortOptionsButton() const { return sortOptions_; }
    QLineEdit* searchField() const { return search_; }
    // Where a second Escape in the search field sends the focus.
    void setBoardWidget(QWidget* board) { boardWidget_ = board; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPicker();
    void buildControls();
    void buildSearch();
    // Escape: a search in progress ends; with none, the field is left.
    void escapeSearch();
    QToolButton* control(const char* title, const char* symbol, const QString& help);

    AppModel& app_;
    std::shared_ptr<const AppSettings> settings_;
    std::weak_ptr<BoardController> board_;
    QButtonGroup* picker_;
    std::map<CanvasTool, QToolButton*> tools_;
    QToolButton* addFolder_ = nullptr;
    QToolButton* layOut_ = nullptr;
    QToolButton* organize_ = nullptr;
    QToolButton* history_ = nullptr;
    QToolButton* sortOptions_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPointer<QWidget> boardWidget_;
    Observation toolObservation_;
    Observation searchObservation_;
};

}  // namespace tesselwick

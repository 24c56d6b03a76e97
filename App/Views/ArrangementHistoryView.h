#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "Foundation/Calendar.h"
#include "Persistence/BoardSnapshot.h"
#include "Persistence/SnapshotAuthor.h"
#include "Runtime/Published.h"

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tesselwick {

class AppModel;
class BoardController;
class UnavailableView;

// The sheet listing the open board's saved arrangements, newest first, to
// restore one or save the current arrangement by hand.
class ArrangementHistoryView : public QDialog {
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 480;
    static constexpr int kPadding = 20;
    static constexpr int kSpacing = 12;
    static constexpr int kHeaderSpacing = 4;
    static constexpr int kRowSpacing = 12;
    static constexpr int kRowVerticalPadding = 3;
    static constexpr int kSymbolWidth = 22;
    static constexpr int kLineSpacing = 2;

    // The author's symbol, and whether it takes the accent colour (else the secondary one).
    static const char* symbol(SnapshotAuthor::Kind kind);
    static bool accented(SnapshotAuthor::Kind kind);
    // "author · date and time · N files, M groups".
    static std::string caption(const BoardSnapshot& snapshot, const Calendar& calendar);

    ArrangementHistoryView(AppModel& app, const std::shared_ptr<BoardController>& board, QWidget* parent);
    ~ArrangementHistoryView() override;

    // Reads the board's snapshots again; a store that cannot list shows none.
    void reload();
    const std::vector<BoardSnapshot>& entries() const { return entries_; }
    // The row of each entry, in order.
    const std::vector<QWidget*>& rows() const { return rows_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* doneButton() const { return done_; }
    UnavailableView* placeholder() const { return placeholder_; }
    QScrollArea* list() const { return list_; }

    // The row's Restore button: closes once the controller restored it.
    void restore(const BoardSnapshot& snapshot);
    void saveCurrent();

private:
    bool isCurrent() const;
    QWidget* row(const BoardSnapshot& snapshot, const Calendar& calendar);

    AppModel& app_;
    std::weak_ptr<BoardController> board_;
    std::vector<BoardSnapshot> entries_;
    std::vector<QWidget*> rows_;
    QStackedWidget* stack_;
    UnavailableView* placeholder_;
    QScrollArea* list_;
    QWidget* listHost_;
    QVBoxLayout* listLayout_;
    QPushButton* save_;
    QPushButton* done_;
    Observation revisionObservation_;
    Observation currentObservation_;
};

}  // namespace tesselwick

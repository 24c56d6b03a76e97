/*
 * Fills three sheet factories of the window's pieces with lambdas that make a new dialog under the
 * given parent on each call.
 */
#include "Views/SheetPieces.h"

#include "Views/AISortRulesView.h"
#include "Views/ArrangementHistoryView.h"
#include "Views/QuickSwitcher.h"
#include "Views/WindowPieces.h"

namespace tesselwick {

void installSheetPieces(WindowPieces& pieces, AppModel& app) {
    // The lambdas outlive this call, so they keep the model's address and neither copy nor own the
    // model.
    AppModel* model = &app;
    pieces.quickSwitcher = [model](QWidget* parent) -> QDialog* { return new QuickSwitcher(*model, parent); };
    pieces.aiSortRules = [model](const std::shared_ptr<BoardController>& board, QWidget* parent) -> QDialog* {
        return new AISortRulesView(*model, board, parent);
    };
    pieces.history = [model](const std::shared_ptr<BoardController>& board, QWidget* parent) -> QDialog* {
        return new ArrangementHistoryView(*model, board, parent);
    };
}

}  // namespace tesselwick

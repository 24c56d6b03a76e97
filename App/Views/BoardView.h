#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "Canvas/CanvasView.h"
#include "Views/BoardToolbar.h"
#include "Views/PassThroughStack.h"
#include "Runtime/Published.h"
#include "Views/WindowPieces.h"

class QAction;
class QLabel;
class QToolBar;

namespace tesselwick {

class AppModel;
class AppSettings;
class InboxBar;
class MaterialCapsule;
class OrganizeBar;
class SheetPresenter;
class ZoomControl;

// What a board view needs from the window.
struct BoardViewContext {
    AppModel& app;
    CanvasServices canvas;
    std::shared_ptr<const AppSettings> settings;
    WindowPieces pieces;
    QToolBar* toolbar = nullptr;  // gets the board's toolbar content
};

// The open board: its canvas with the floating overlays above it, the
// toolbar content and the board's sheets. One per board; another board gets
// a new one.
class BoardView : public QWidget {
public:
    static constexpr int kSearchPanelMargin = 12;
    static constexpr int kOrganizeBarBelow = 18;
    static constexpr int kZoomStackMargin = 14;
    static constexpr int kInboxBarAbove = 12;
    static constexpr int kStatusMargin = 12;
    static constexpr int kBarSideMargin = 12;  // between the board's edges and its bars

    BoardView(const std::shared_ptr<BoardController>& board, BoardViewContext context, QWidget* parent = nullptr);
    ~BoardView() override;

    UUID boardID() const { return boardID_; }
    std::shared_ptr<BoardController> board() const { return board_.lock(); }
    const std::shared_ptr<CanvasHUD>& hud() const { return hud_; }
    CanvasView* canvas() const { return canvas_; }
    BoardToolbar* toolbar() const { return toolbar_; }
    ZoomControl* zoomControl() const { return zoom_; }
    InboxBar* inboxBar() const { return inbox_; }
    OrganizeBar* organizeBar() const { return organize_; }
    MaterialCapsule* statusCapsule() const { return status_; }
    QLabel* statusLabel() const { return statusText_; }
    QWidget* searchPanel() const { return searchPanel_; }
    QWidget* emptyBoard() const { return emptyBoard_; }
    QWidget* guideGlow() const { return glow_; }
    QWidget* guideCard() const { return guideCard_; }
    PassThroughStack* zoomStack() const { return zoomStack_; }
    SheetPresenter* rulesSheet() const { return rulesSheet_; }
    SheetPresenter* historySheet() const { return historySheet_; }

    // Takes the toolbar content out of the window at once (the view itself may go later).
    void releaseToolbar();
    // Places every overlay at its corner, sized to its content.
    void layoutOverlays();

    // Return in the search field: selects and focuses the first match by
    // name, else by contents, else by meaning.
    static void submitSearch(BoardController& board);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildOverlays(const std::shared_ptr<BoardController>& board, const WindowPieces& pieces);
    void refreshPresence();
    // `inbox` is where the Inbox bar lies, empty when it shows nothing.
    void placeSearchPanel(const QRect& inbox);
    void fitStatus(const std::string& status);
    void observe(const std::shared_ptr<BoardController>& board);

    std::weak_ptr<BoardController> board_;
    UUID boardID_;
    std::shared_ptr<MainLoop> loop_;
    std::shared_ptr<CanvasHUD> hud_ = std::make_shared<CanvasHUD>();
    CanvasView* canvas_ = nullptr;
    QWidget* glow_ = nullptr;
    QWidget* emptyBoard_ = nullptr;
    QWidget* searchPanel_ = nullptr;
    OrganizeBar* organize_ = nullptr;
    PassThroughStack* zoomStack_ = nullptr;
    QWidget* guideCard_ = nullptr;
    ZoomControl* zoom_ = nullptr;
    InboxBar* inbox_ = nullptr;
    MaterialCapsule* status_ = nullptr;
    QLabel* statusText_ = nullptr;
    QPointer<BoardToolbar> toolbar_;
    QPointer<QToolBar> windowToolbar_;
    QAction* toolbarAction_ = nullptr;
    SheetPresenter* rulesSheet_ = nullptr;
    SheetPresenter* historySheet_ = nullptr;
    std::vector<Observation> observations_;
};

}  // namespace tesselwick

/*
 * Fills the factories and hooks of a WindowPieces, which the window calls later to build its
 * first-run views. Each lambda copies what it needs from the services, so the shared controllers
 * and the main loop live on for as long as the pieces do. The views are made with the parent they
 * are given, and the empty board and the guide card get the same kind of add-folder action.
 */
#include "Welcome/WelcomePieces.h"

#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Model/IntroController.h"
#include "Model/Workspace.h"
#include "Views/AddFolder.h"
#include "Welcome/EmptyBoardView.h"
#include "Welcome/GuideCard.h"
#include "Welcome/GuideGlow.h"
#include "Welcome/IntroReveal.h"
#include "Welcome/QtIntroWindow.h"

namespace tesselwick {

namespace {

// The action holds the board weakly, so a button that stores it doesn't keep a closed board alive.
// Without an app or settings a click does nothing.
std::function<void()> addFolderAction(const WelcomeServices& services, const std::shared_ptr<BoardController>& board) {
    AppModel* app = services.app;
    std::shared_ptr<const AppSettings> settings = services.settings;
    std::weak_ptr<BoardController> weak = board;
    return [app, settings, weak] {
        if (app && settings) addFolder(*app, *settings, weak);
    };
}

}  // namespace

void installWelcomePieces(WindowPieces& pieces, const WelcomeServices& services) {
    // The capture copies the struct; the services reference itself may be gone when the window
    // calls this.
    pieces.guideGlow = [services](const std::shared_ptr<BoardController>&, QWidget* parent) -> QWidget* {
        return new GuideGlow(services.guide, services.intro, services.loop, parent);
    };
    pieces.emptyBoard = [services](const std::shared_ptr<BoardController>& board, QWidget* parent) -> QWidget* {
        std::shared_ptr<Workspace> workspace = services.workspace;
        EmptyBoardView::Services view{services.loop, services.intro,
                                      [workspace] { return workspace && workspace->reduceMotion(); },
                                      addFolderAction(services, board)};
        return new EmptyBoardView(std::move(view), parent);
    };
    pieces.guideCard = [services](const std::shared_ptr<BoardController>& board, QWidget* parent) -> QWidget* {
        GuideCard::Services card{services.loop, services.guide, services.intro, services.shelf,
                                 addFolderAction(services, board)};
        return new GuideCard(board, std::move(card), parent);
    };
    pieces.introReveal = [intro = services.intro, loop = services.loop](QWidget* part, int index) {
        introReveal(part, index, intro, loop);
    };
    pieces.windowShown = [intro = services.intro, loop = services.loop](QWidget* window) {
        // Without an intro controller the window is not attached to at all.
        if (intro) intro->windowShown(QtIntroWindow::attach(window, loop));
    };
}

}  // namespace tesselwick

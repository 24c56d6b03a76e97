#pragma once

#include <memory>

#include "Runtime/MainLoop.h"
#include "Views/WindowPieces.h"

namespace tesselwick {

class AppModel;
class AppSettings;
class GuideController;
class IntroController;
class ShelfPort;
class Workspace;

// What the first-run views need: the app's one guide and intro controllers,
// and the services their buttons reach.
struct WelcomeServices {
    AppModel* app = nullptr;  // for adding folders; outlives the window
    std::shared_ptr<const AppSettings> settings;
    std::shared_ptr<MainLoop> loop;
    std::shared_ptr<GuideController> guide;
    std::shared_ptr<IntroController> intro;
    std::shared_ptr<Workspace> workspace;  // Reduce Motion
    std::shared_ptr<ShelfPort> shelf;
};

// Fills the window's guide glow, empty board, guide card, reveal and window hook.
void installWelcomePieces(WindowPieces& pieces, const WelcomeServices& services);

}  // namespace tesselwick

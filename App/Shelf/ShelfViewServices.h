#pragma once

#include <functional>
#include <memory>

namespace tesselwick {

class AppModel;
class MainLoop;
class ShelfController;
class ThumbnailProvider;
class Workspace;

// What the Shelf's views need from the app. The panel owning the views lives
// inside the Shelf's controller, so the views may hold it by reference.
struct ShelfViewServices {
    ShelfController* shelf = nullptr;  // required
    std::shared_ptr<MainLoop> loop;  // required: redraws once per loop turn, hover and content transitions
    // The application model once the app has made it; null before (the Shelf
    // then shows the "no board" text).
    std::function<AppModel*()> model;
    std::shared_ptr<ThumbnailProvider> thumbnails;  // required
    std::shared_ptr<Workspace> workspace;  // open, reveal, reduced motion
    // Raises and activates the main window ("Show on Board").
    std::function<void()> activateApp;
};

}  // namespace tesselwick
